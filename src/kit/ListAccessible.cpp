/*
 * Installs an accessibility factory that gives ListControl a table interface for screen readers.
 * ListAccessible exposes the column headers and then the cells as its children. It creates a
 * ListCellAccessible on first request, registers it with QAccessible and caches its id under a
 * row-and-column key, dropping all cached ids on a model change and on destruction. Selection
 * means the current cell only. Cells read their text and geometry from the list on every call and
 * hold a QPointer, so they turn invalid when the list is gone.
 */
#include "kit/ListAccessible.h"

#include "kit/ListControl.h"
#include "kit/ListModel.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QPointer>

namespace kit {

namespace {

QString HeaderText(const ListControl& list, int column)
{
    // Gives an empty text when the list has no model.
    return list.model() ? list.model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

// A column header (row -1) or a cell of a list.
class ListCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    ListCellAccessible(ListControl* list, int row, int column) : list_(list), row_(row), column_(column) {}

    bool isValid() const override
    {
        // Only the upper bounds are compared, so a header cell (row -1) stays valid while its
        // column exists.
        return list_ && row_ < list_->rowCount() && column_ < list_->columnCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!list_ || (t != QAccessible::Name && t != QAccessible::Value))
            return {};
        return row_ < 0 ? HeaderText(*list_, column_) : list_->cellText(row_, column_);
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!list_)
            return {};
        if (row_ < 0) {
            const QHeaderView* header = list_->header();
            const QRect section(header->sectionViewportPosition(column_), 0, header->sectionSize(column_),
                                header->height());
            return QRect(header->viewport()->mapToGlobal(section.topLeft()), section.size());
        }
        const QRect cell = list_->cellRect(row_, column_);
        // An empty cell rectangle yields an empty QRect, which state() reports as invisible.
        return cell.isEmpty() ? QRect() : QRect(list_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::Role role() const override
    {
        return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }

    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!list_)
            return st;
        st.invisible = rect().isEmpty();
        if (row_ >= 0) {
            st.selectable = true;
            st.focusable = true;
            st.selected = isSelected();
            st.focused = st.selected && list_->hasFocus();
        }
        return st;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Header cells expose no table-cell interface, only their role and text.
        return type == QAccessible::TableCellInterface && row_ >= 0 ? static_cast<QAccessibleTableCellInterface*>(this)
                                                                    : nullptr;
    }

    // Table cell.
    bool isSelected() const override
    {
        // Only the list's current cell counts as selected, so at most one cell is.
        return list_ && row_ >= 0 && row_ == list_->currentRow() && column_ == list_->currentColumn();
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        QAccessibleInterface* table = parent();
        QAccessibleTableInterface* cells = table ? table->tableInterface() : nullptr;
        // The header cells are the table's first columnCount children, so child(column_) is this
        // column's header.
        return cells && cells->columnCount() > column_ ? QList<QAccessibleInterface*>{table->child(column_)}
                                                       : QList<QAccessibleInterface*>{};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<ListControl> list_;
    int row_;
    int column_;
};

// The list: children are the column headers first, then the cells row by row.
class ListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ListAccessible(ListControl* list) : QAccessibleWidget(list, QAccessible::Table) {}
    ~ListAccessible() override { Forget(); }

    // One header row plus each data row: 3 rows of 4 columns give (3+1)*4 = 16 children.
    int childCount() const override { return (rowCount() + 1) * columnCount(); }

    QAccessibleInterface* child(int index) const override
    {
        const int columns = columnCount();
        if (index < 0 || columns == 0 || index >= childCount())
            return nullptr;
        // Indices 0 to columns-1 map to row -1, the headers. With 4 columns, index 9 is row 1,
        // column 1.
        return Cell(index / columns - 1, index % columns);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // A linear search over the cached cells; a cell that was never created cannot be the child
        // passed in.
        for (auto it = cells_.cbegin(); it != cells_.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return Index(it.key());
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        ListControl* list = List();
        const QPoint inViewport = list->viewport()->mapFromGlobal(QPoint(x, y));
        int row = -1;
        int column = -1;
        // The cell viewport is tried first, then the header viewport; a point in neither gives
        // null.
        if (list->viewport()->rect().contains(inViewport) && list->cellAt(inViewport, &row, &column))
            return Cell(row, column);
        const QPoint inHeader = list->header()->viewport()->mapFromGlobal(QPoint(x, y));
        if (list->header()->viewport()->rect().contains(inHeader)) {
            const int section = list->header()->logicalIndexAt(inHeader.x());
            if (section >= 0)
                return Cell(-1, section);
        }
        return nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Table.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        return Cell(row, column);
    }
    int columnCount() const override { return List()->columnCount(); }
    int rowCount() const override { return List()->rowCount(); }
    QString columnDescription(int column) const override { return HeaderText(*List(), column); }
    QString rowDescription(int) const override { return {}; }
    int selectedCellCount() const override { return List()->currentRow() >= 0 ? 1 : 0; }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QAccessibleInterface* current = cellAt(List()->currentRow(), List()->currentColumn());
        return current ? QList<QAccessibleInterface*>{current} : QList<QAccessibleInterface*>{};
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return selectedCellCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        return List()->currentRow() >= 0 ? QList<int>{List()->currentRow()} : QList<int>{};
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return row >= 0 && row == List()->currentRow(); }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override { Forget(); }

private:
    static constexpr qint64 kColumnsPerRow = 1 << 16;

    ListControl* List() const { return static_cast<ListControl*>(widget()); }
    // The row is shifted by one so that headers (row -1) get non-negative keys. Keys stay distinct
    // while the column is below 65536. Example: row 2, column 3 gives 3*65536+3.
    static qint64 Key(int row, int column) { return (static_cast<qint64>(row) + 1) * kColumnsPerRow + column; }
    int Index(qint64 key) const
    {
        // Undoes the shift into a child index: the key 3*65536+3 with 4 columns gives 3*4+3 = 15,
        // which child(15) maps back to row 2, column 3.
        return static_cast<int>(key / kColumnsPerRow) * columnCount() + static_cast<int>(key % kColumnsPerRow);
    }

    QAccessibleInterface* Cell(int row, int column) const
    {
        const qint64 key = Key(row, column);
        if (const auto it = cells_.constFind(key); it != cells_.cend())
            return QAccessible::accessibleInterface(it.value());
        auto* cell = new ListCellAccessible(List(), row, column);
        // QAccessible owns a registered interface, so only its id is cached, and the interface is
        // looked up from that id when reused.
        cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }

    void Forget()
    {
        // Deleting by id removes the cells from QAccessible's registry, so cells for old rows and
        // columns are not handed out after a model change.
        for (const QAccessible::Id id : std::as_const(cells_))
            QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    // mutable because cells are created on first request from const lookups.
    mutable QHash<qint64, QAccessible::Id> cells_;
};

QAccessibleInterface* ListFactory(const QString& className, QObject* object)
{
    // Matches the class name that Qt passes to the factory, then confirms it with qobject_cast.
    if (className == QLatin1String("kit::ListControl") && object && object->isWidgetType())
        if (auto* list = qobject_cast<ListControl*>(object))
            return new ListAccessible(list);
    return nullptr;
}

} // namespace

void InstallListAccessibility()
{
    // The static initialiser installs the factory once per process, however often this function is
    // called.
    static const bool installed = [] {
        QAccessible::installFactory(ListFactory);
        return true;
    }();
    (void)installed;
}

} // namespace kit
