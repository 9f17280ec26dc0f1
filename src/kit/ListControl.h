#pragma once
// The list control: a grid of rows and columns over a ListArrayModel (array mode) or a
// ListTableModel (table mode). It draws only the rows in sight, so a list over a million rows costs
// no more memory than one over ten.
//
// Behaviour screens rely on:
// - space bar on a check cell toggles it; a check column with toggleOnClick also toggles on a click;
// - Enter, a double click or a typed key on an editable cell opens its in-place editor (the typed key
//   is its first character); Esc abandons the edit; leaving the editor any other way stores the text, through
//   the commit hook, which may refuse (the cell then keeps its value);
// - a double click on any other cell runs the double-click action, when one is set;
// - an empty list shows one blank placeholder row (no current row);
// - while its screen is busy (kit::BusyScreen) or the busy probe answers true, clicks, keys and
//   edits are not acted on; the list repaints.
//
// A screen's list, array mode:
//     enum Col { Confirmar, Alertar, IdTransaccion, ... };
//     auto* model = new kit::ListArrayModel(columns, dialog);     // columns[Confirmar] = ListColumn::check(...)
//     model->setBlankRow();
//     auto* list = new kit::ListControl;                          // put in place of control 4002
//     list->setModel(model);
//     kit::SetXBrw(*list);
//     kit::SetScreenListLook(*list);
//     list->setFont(app.oFontList);
//     list->setDoubleClickAction([&](int row, int col) { ... list->toggleCheck(row, col); });
//     connect(list, &kit::ListControl::cellChanged, ...);         // the user's toggles and edits
// Table mode: ListTableSource source(table); ListTableModel model(source, columns); list->setModel(&model);
// after changing rows through the table, list->refresh().
#include "kit/ListColumn.h"

#include <QAbstractScrollArea>
#include <functional>

class QHeaderView;
class QLineEdit;

namespace kit {

class ListCellEditor;
class ListModel;
class ListArrayModel;
class ListTableModel;

// How the current row and cell are marked.
enum class ListMarquee {
    None = 0,
    DottedCell = 1,       // a dotted frame around the current cell
    SolidCell = 2,        // a solid frame around the current cell
    HighlightCell = 3,    // the current cell in the selection colours
    HighlightRowCell = 4, // the current row in the selection colours, the current cell framed in it
    HighlightRow = 5,     // the current row in the selection colours
};

// Line style of column and row dividers.
enum class ListDivider {
    None = 0,
    Solid = 1,     // black
    Dotted = 2,
    Dark = 3,      // dark grey
    LightGrey = 4, // light grey
};

class ListControl : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ListControl(QWidget* parent = nullptr);
    ~ListControl() override;

    // Binding. The model is not owned. A table model turns the placeholder row off.
    void setModel(ListModel* model);
    ListModel* model() const { return model_; }
    ListArrayModel* arrayModel() const;
    ListTableModel* tableModel() const;
    int rowCount() const;
    int columnCount() const;

    // Position. Rows and columns count from 0; -1 when the list is empty.
    int currentRow() const { return row_; }
    int currentColumn() const { return column_; }
    void setCurrent(int row, int column = -1); // clamped; column -1 keeps the column
    qint64 currentRecord() const;              // table mode: record number of the current row, else 0
    bool goToRecord(qint64 recno);             // table mode; false when that row is not shown
    void goTop();
    void goBottom();
    // Re-reads the rows. Table mode: the table again (count, deleted rows, filter, values); the current
    // record stays current, or the next shown one when it is gone (the last row when none follows).
    void refresh();

    // Editing.
    bool openEditor(const QString& typed = {}); // on the current cell; false when not editable or busy
    bool isEditing() const;
    QLineEdit* editor() const;
    void abandonEdit();
    bool commitEdit();                          // stores the editor's text; false when refused
    bool toggleCheck(int row, int column);      // the user's toggle of a check cell; false when refused

    // Hooks.
    using CommitHook = std::function<bool(int row, int column, const QVariant& value)>;
    void setCommitHook(CommitHook hook) { commitHook_ = std::move(hook); }
    // Double clicks on cells without an editor (check cells, read-only text).
    void setDoubleClickAction(std::function<void(int row, int column)> action) { doubleClick_ = std::move(action); }
    void setBusyProbe(std::function<bool()> probe) { busyProbe_ = std::move(probe); }
    bool isBusy() const; // the screen's BusyScreen, or the probe

    // Look.
    void setMarquee(ListMarquee style);
    ListMarquee marquee() const { return marquee_; }
    void setRowColours(std::function<ListColours(int position)> colours); // position counts from 1
    void setStdColours(ListColours colours);        // rows without a row-colour rule
    void setSelColours(ListColours colours);        // current row while the list lacks the focus
    void setSelFocusColours(ListColours colours);   // current row while the list has the focus
    void setHeaderColours(ListColours colours);     // every header without colours of its own
    void setHeaderFont(const QFont& font);
    void setHeaderAlignment(Qt::Alignment alignment);
    void setHeaderHeight(int pixels);
    void setRowHeight(int pixels);
    void setRecordSelector(bool on);
    void setVScroll(bool on);
    void setHScroll(bool on);
    void setFastEdit(bool on) { fastEdit_ = on; } // the look's value; typing opens an editor either way
    void setColDividers(ListDivider style);
    void setRowDividers(ListDivider style);
    void setColDividerComplete(bool on);           // column lines run below the last row to the bottom
    void setStretchCol(int column);                // -2: widen the widest column to fill; -1: none
    void setLook2007(bool on);
    void setAllowColSwapping(bool on);
    void setAllowCopy(bool on) { allowCopy_ = on; }
    void setEuropeanNumbers(bool on);
    void setPlaceholderRow(bool on);

    ListColours rowColours(int row) const; // the colours a row gets by position, before the marquee
    ListColours stdColours() const { return std_; }
    ListColours selColours() const { return sel_; }
    ListColours selFocusColours() const { return selFocus_; }
    Qt::Alignment headerAlignment() const { return headerAlignment_; }
    ListDivider colDividers() const { return colDivider_; }
    ListDivider rowDividers() const { return rowDivider_; }
    bool fastEdit() const { return fastEdit_; }
    bool look2007() const { return look2007_; }
    bool colDividerComplete() const { return colDividerComplete_; }
    bool recordSelector() const { return recordSelector_; }
    bool hScroll() const;
    bool vScroll() const;
    bool allowCopy() const { return allowCopy_; }
    bool europeanNumbers() const { return european_; }
    bool placeholderRow() const { return placeholder_; }
    int stretchCol() const { return stretchCol_; }
    int headerHeight() const;
    int rowHeight() const;
    QHeaderView* header() const { return header_; }

    // Geometry for tests and screens: a cell's rectangle in viewport coordinates (empty when not in
    // sight), the cell under a viewport point.
    QRect cellRect(int row, int column) const;
    bool cellAt(const QPoint& point, int* row, int* column) const;
    QString cellText(int row, int column) const; // as drawn

signals:
    void currentRowChanged(int row);
    void currentCellChanged(int row, int column);
    void cellChanged(int row, int column); // a toggle or an edit of the user was stored
    void editRefused(int row, int column); // the commit hook or the table refused a toggle or edit

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class ListHeaderView;
    friend class ListPainter;
    friend class ListCellEditor;
    void updateGeometries();
    void updateScrollBars();
    void ensureVisible(int row, int column);
    void fetchIfShort();
    void copyCell();
    bool storeValue(int row, int column, const QVariant& value);
    void stretchColumns();
    int columnX(int column) const;           // content x of a column's left edge
    int selectorWidth() const;
    int firstRowInSight() const;
    int rowsInSight() const;
    void modelReset();
    void rowsChanged();

    ListModel* model_ = nullptr;
    ListCellEditor* cellEditor_ = nullptr; // child of the list
    QHeaderView* header_ = nullptr;
    int row_ = -1;
    int column_ = -1;
    ListMarquee marquee_ = ListMarquee::HighlightRowCell;
    std::function<ListColours(int)> rowColours_;
    ListColours std_{Qt::black, Qt::white};
    ListColours sel_{Qt::black, QColor(230, 230, 230)};
    ListColours selFocus_{Qt::white, QColor(0, 0, 128)};
    ListColours headerColours_{Qt::black, QColor(240, 240, 240)};
    Qt::Alignment headerAlignment_ = Qt::AlignCenter;
    int rowHeight_ = 0; // 0: from the font
    int headerHeight_ = 0; // 0: from the header lines
    bool recordSelector_ = false;
    bool fastEdit_ = false;
    ListDivider colDivider_ = ListDivider::LightGrey;
    ListDivider rowDivider_ = ListDivider::LightGrey;
    bool colDividerComplete_ = true;
    int stretchCol_ = -1;
    bool look2007_ = false;
    bool allowCopy_ = false;
    bool european_ = false;
    bool placeholder_ = true;
    CommitHook commitHook_;
    std::function<void(int, int)> doubleClick_;
    std::function<bool()> busyProbe_;
    QList<QMetaObject::Connection> modelConnections_;
    QWidget* corner_ = nullptr;
    QFont headerFont_;
    bool headerFontSet_ = false;
};

} // namespace kit
