/*
 * Draws a ListModel's rows itself on a scroll area, with a QHeaderView over the columns and an
 * optional record selector strip at the left. It keeps the current cell in row_ and column_, moves
 * it on keys and clicks, and announces moves with currentRowChanged and currentCellChanged. In
 * table mode it also fetches rows as the view needs them and moves the table's source to the
 * current record. Every value change, from the cell editor or a check toggle, goes through
 * storeValue, where the commit hook and the model's setData may refuse it. The vertical scroll bar
 * counts rows and the horizontal one counts pixels.
 */
#include "kit/ListControl.h"

#include "kit/Busy.h"
#include "kit/ListAccessible.h"
#include "kit/ListCellEditor.h"
#include "kit/ListPainter.h"
#include "kit/ListArrayModel.h"
#include "kit/ListTableModel.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace kit {

ListControl::ListControl(QWidget* parent) : QAbstractScrollArea(parent)
{
    // The editor is created before any model is set, since setModel and the other model handlers
    // call abandonEdit.
    header_ = NewListHeader(this);
    cellEditor_ = new ListCellEditor(*this);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setSectionsClickable(false);
    header_->setHighlightSections(false);
    header_->setMinimumSectionSize(4);
    corner_ = new QWidget(this);
    corner_->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A column resized by the user changes the content width, so the horizontal range and the
    // drawing are redone.
    connect(header_, &QHeaderView::sectionResized, this, [this] {
        updateScrollBars();
        viewport()->update();
    });
    connect(header_, &QHeaderView::sectionMoved, this, [this] { viewport()->update(); });
    // Scrolling down in table mode may show rows not yet fetched.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fetchIfShort(); });
    updateGeometries();
    InstallListAccessibility();
}

ListControl::~ListControl()
{
    // The model may outlive the control; dropping its connections keeps its later signals from
    // reaching a control being destroyed.
    for (const auto& c : modelConnections_)
        disconnect(c);
    model_ = nullptr;
}

bool ListControl::isEditing() const
{
    return cellEditor_->IsOpen();
}

QLineEdit* ListControl::editor() const
{
    return cellEditor_->Edit();
}

// ---------------------------------------------------------------- binding

void ListControl::setModel(ListModel* model)
{
    // The open edit belongs to the previous model's cell, so it is dropped, not stored.
    abandonEdit();
    for (const auto& c : modelConnections_)
        disconnect(c);
    modelConnections_.clear();
    model_ = model;
    header_->setModel(model);
    if (model) {
        modelConnections_ << connect(model, &QAbstractItemModel::modelReset, this, &ListControl::modelReset)
                          << connect(model, &QAbstractItemModel::layoutChanged, this, &ListControl::rowsChanged)
                          << connect(model, &QAbstractItemModel::rowsInserted, this, &ListControl::rowsChanged)
                          << connect(model, &QAbstractItemModel::dataChanged, this, [this] { viewport()->update(); })
                          << connect(model, &QAbstractItemModel::destroyed, this, [this] { setModel(nullptr); });
        // Keeps the current row on the same data. For example, with row_ at 10 and rows 3 to 5
        // removed, row_ becomes 7. A removed current row abandons its edit. row_ is shifted before
        // rowsChanged, so rowsChanged compares against the shifted row and announces no change for
        // a mere shift.
        modelConnections_ << connect(model, &QAbstractItemModel::rowsRemoved, this,
                                     [this](const QModelIndex&, int first, int last) {
                                         if (row_ > last)
                                             row_ -= last - first + 1;
                                         else if (row_ >= first)
                                             abandonEdit();
                                         rowsChanged();
                                     });
        // Header sections start at the widths the column definitions give.
        for (int i = 0; i < model->columns().size(); ++i)
            header_->resizeSection(i, model->column(i).width);
        if (qobject_cast<ListTableModel*>(model))
            placeholder_ = false;
    }
    // A new model starts on its first cell, or on none when it has no rows or columns.
    row_ = rowCount() > 0 ? 0 : -1;
    column_ = columnCount() > 0 ? 0 : -1;
    updateGeometries();
    stretchColumns();
    fetchIfShort();
    // The table's source follows the first row, since setCurrent is not called here.
    if (ListTableModel* table = tableModel(); table && row_ >= 0)
        table->source().moveTo(table->recordAt(row_));
    viewport()->update();
}

ListArrayModel* ListControl::arrayModel() const
{
    return qobject_cast<ListArrayModel*>(model_);
}

ListTableModel* ListControl::tableModel() const
{
    return qobject_cast<ListTableModel*>(model_);
}

int ListControl::rowCount() const
{
    return model_ ? model_->rowCount() : 0;
}

int ListControl::columnCount() const
{
    return model_ ? model_->columnCount() : 0;
}

void ListControl::modelReset()
{
    abandonEdit();
    rowsChanged();
}

void ListControl::rowsChanged()
{
    const int rows = rowCount();
    const int oldRow = row_;
    // Clamps the current row into the remaining rows; for example, row 7 with 5 rows left becomes
    // 4. With no rows it becomes -1.
    row_ = rows == 0 ? -1 : std::clamp(row_, 0, rows - 1);
    if (column_ < 0 && columnCount() > 0)
        column_ = 0;
    updateScrollBars();
    viewport()->update();
    // Assistive tools are told the whole table changed, so they reread its cells.
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent change(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&change);
    }
    if (row_ != oldRow)
        emit currentRowChanged(row_);
}

// ---------------------------------------------------------------- position

void ListControl::setCurrent(int row, int column)
{
    const int rows = rowCount();
    if (rows == 0 || columnCount() == 0)
        return;
    row = std::clamp(row, 0, rows - 1);
    // A negative column keeps the current one, or the first when there is none; any other column
    // is clamped.
    column = column < 0 ? std::max(column_, 0) : std::clamp(column, 0, columnCount() - 1);
    // An open edit on another cell is stored before moving.
    if (isEditing() && !cellEditor_->IsOn(row, column))
        commitEdit();
    const bool rowMoved = row != row_;
    const bool cellMoved = rowMoved || column != column_;
    row_ = row;
    column_ = column;
    // Scrolled into sight before the signals, so their handlers see the new cell on screen.
    ensureVisible(row, column);
    if (rowMoved) {
        if (ListTableModel* table = tableModel())
            table->source().moveTo(table->recordAt(row));
        emit currentRowChanged(row);
    }
    if (cellMoved)
        emit currentCellChanged(row, column);
    viewport()->update();
}

qint64 ListControl::currentRecord() const
{
    ListTableModel* table = tableModel();
    // 0 stands for no record: not table mode, or no current row.
    return table && row_ >= 0 ? table->recordAt(row_) : 0;
}

bool ListControl::goToRecord(qint64 recno)
{
    ListTableModel* table = tableModel();
    if (!table)
        return false;
    const int row = table->rowOfRecord(recno);
    if (row < 0)
        return false;
    setCurrent(row);
    return true;
}

void ListControl::goTop()
{
    if (rowCount() == 0)
        return;
    setCurrent(0);
    // The source is moved even when the list was already on row 0, where setCurrent moves nothing.
    if (ListTableModel* table = tableModel())
        table->source().moveTo(table->recordAt(0));
}

void ListControl::goBottom()
{
    // All rows are fetched first, so the last row is the table's last, not the last fetched.
    if (ListTableModel* table = tableModel())
        table->fetchAll();
    if (rowCount() > 0)
        setCurrent(rowCount() - 1);
}

void ListControl::refresh()
{
    ListTableModel* table = tableModel();
    if (!table) {
        rowsChanged();
        return;
    }
    // The current record and column are saved before refresh, so the list can return to the same
    // record at its new row.
    const qint64 recno = currentRecord();
    const int column = column_;
    table->refresh();
    fetchIfShort();
    const int row = recno > 0 ? table->rowOfRecord(recno, true) : (rowCount() > 0 ? 0 : -1);
    if (row >= 0) {
        row_ = -1; // the rows are new: announce the current one even at the same place
        setCurrent(row, column);
    }
}

void ListControl::ensureVisible(int row, int column)
{
    const int first = firstRowInSight();
    const int inSight = std::max(1, rowsInSight());
    // The scroll value is the first row in sight. For example, with 20 rows in sight from row 10,
    // row 35 sets it to 16, making row 35 the last in sight.
    if (row < first)
        verticalScrollBar()->setValue(row);
    else if (row >= first + inSight)
        verticalScrollBar()->setValue(row - inSight + 1);
    if (column >= 0 && column < columnCount()) {
        const int left = header_->sectionPosition(column);
        const int right = left + header_->sectionSize(column);
        const int width = viewport()->width() - selectorWidth();
        QScrollBar* bar = horizontalScrollBar();
        if (left < bar->value())
            bar->setValue(left);
        else if (right > bar->value() + width)
            bar->setValue(std::min(left, right - width));
    }
}

// ---------------------------------------------------------------- geometry

int ListControl::rowHeight() const
{
    // A zero or negative set height means one line of the list's font plus 4 pixels.
    return rowHeight_ > 0 ? rowHeight_ : fontMetrics().height() + 4;
}

int ListControl::headerHeight() const
{
    if (headerHeight_ > 0)
        return headerHeight_;
    // Tall enough for every column's title lines in that column's own header font.
    const QFont listFont = headerFontSet_ ? headerFont_ : font();
    // For example, a two-line title with a line spacing of 15 needs 15 × 2 + 6 = 36 pixels.
    int height = QFontMetrics(listFont).lineSpacing() + 6;
    if (model_)
        for (const ListColumn& def : model_->columns()) {
            const int lines = int(def.header.count(QLatin1Char('\n'))) + 1;
            const QFontMetrics metrics(def.headerFont ? *def.headerFont : listFont);
            height = std::max(height, metrics.lineSpacing() * lines + 6);
        }
    return height;
}

int ListControl::selectorWidth() const
{
    return recordSelector_ ? kListSelectorWidth : 0;
}

int ListControl::firstRowInSight() const
{
    return verticalScrollBar()->value();
}

int ListControl::rowsInSight() const
{
    return std::max(0, viewport()->height() / rowHeight());
}

// Viewport x of a column's left edge: past the selector, at the column's place in visual order,
// minus the horizontal scroll.
int ListControl::columnX(int column) const
{
    return selectorWidth() + header_->sectionPosition(column) - horizontalScrollBar()->value();
}

void ListControl::updateGeometries()
{
    const int top = headerHeight();
    // The header sits in the viewport's top margin, so row 0 is drawn at viewport y 0.
    setViewportMargins(0, top, 0, 0);
    const QRect area = contentsRect();
    header_->setGeometry(area.left() + selectorWidth(), area.top(), std::max(0, area.width() - selectorWidth()), top);
    // The corner box covers the selector strip beside the header, coloured as the header's
    // background.
    corner_->setGeometry(area.left(), area.top(), selectorWidth(), top);
    corner_->setVisible(recordSelector_);
    QPalette palette = corner_->palette();
    palette.setColor(QPalette::Window, headerColours_.back);
    corner_->setPalette(palette);
    header_->setOffset(horizontalScrollBar()->value());
    updateScrollBars();
}

void ListControl::updateScrollBars()
{
    const int rows = rowCount();
    const int inSight = std::max(1, rowsInSight());
    QScrollBar* v = verticalScrollBar();
    // For example, 100 rows with 20 in sight give a range of 0 to 80, so the last row ends at the
    // bottom edge.
    v->setRange(0, std::max(0, rows - inSight));
    v->setPageStep(inSight);
    v->setSingleStep(1);
    const int contentWidth = header_->length() + selectorWidth();
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, contentWidth - viewport()->width()));
    h->setPageStep(viewport()->width());
    h->setSingleStep(20);
}

// stretchCol_ -1 stretches nothing, -2 stretches the widest column, and any other column number
// stretches that column. The chosen column gets its defined width plus the unused viewport width.
// For example, a viewport of 800 with no selector and columns totalling 600 adds 200. Widths come
// from the definitions, not the current sections, so repeated calls do not accumulate.
void ListControl::stretchColumns()
{
    if (!model_ || stretchCol_ == -1)
        return;
    int widest = stretchCol_ >= 0 && stretchCol_ < columnCount() ? stretchCol_ : -1;
    int total = 0;
    for (int i = 0; i < columnCount(); ++i) {
        total += model_->column(i).width;
        if (stretchCol_ == -2 && (widest < 0 || model_->column(i).width > model_->column(widest).width))
            widest = i;
    }
    if (widest < 0)
        return;
    const int room = viewport()->width() - selectorWidth() - total;
    header_->resizeSection(widest, model_->column(widest).width + std::max(0, room));
}

void ListControl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Geometry comes first, since the stretch and the fetch use the new viewport size.
    updateGeometries();
    stretchColumns();
    fetchIfShort();
    cellEditor_->Place();
}

// The deltas are ignored: every row is drawn from the scroll values, so the whole viewport is
// repainted.
void ListControl::scrollContentsBy(int, int)
{
    header_->setOffset(horizontalScrollBar()->value());
    cellEditor_->Place();
    viewport()->update();
}

void ListControl::fetchIfShort()
{
    ListTableModel* table = tableModel();
    if (!table)
        return;
    // Find rows until the list is filled below the last row in sight (bounded: each fetch scans
    // further into the table and stops at its end).
    while (table->canFetchMore({}) && firstRowInSight() + rowsInSight() + 1 >= table->rowCount())
        table->fetchMore({});
}

QRect ListControl::cellRect(int row, int column) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    // Rows above the first in sight get negative y. A rectangle outside the viewport comes back
    // empty, which is what the editor is placed with.
    const QRect rect(columnX(column), (row - firstRowInSight()) * rowHeight(), header_->sectionSize(column), rowHeight());
    return rect.intersects(viewport()->rect()) ? rect : QRect();
}

bool ListControl::cellAt(const QPoint& point, int* row, int* column) const
{
    if (!model_ || point.x() < selectorWidth() || point.y() < 0)
        return false;
    const int r = firstRowInSight() + point.y() / rowHeight();
    // logicalIndexAt maps the x of a moved column back to its model column.
    const int c = header_->logicalIndexAt(point.x() - selectorWidth());
    if (r >= rowCount() || c < 0)
        return false;
    *row = r;
    *column = c;
    return true;
}

QString ListControl::cellText(int row, int column) const
{
    if (!model_ || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    // The clipboard text uses the same formatting as the cell, with the list's number format.
    return ListCellText(model_->data(model_->index(row, column), Qt::EditRole), model_->column(column), european_);
}

// ---------------------------------------------------------------- painting

ListColours ListControl::rowColours(int row) const
{
    // The row-colour callback receives 1-based row numbers, and its colours are laid over the
    // standard ones.
    return rowColours_ ? ListColoursOver(std_, rowColours_(row + 1)) : std_;
}

void ListControl::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    ListPainter(*this, p).Paint(event->rect());
}

// ---------------------------------------------------------------- input

bool ListControl::isBusy() const
{
    return IsBusy(this) || (busyProbe_ && busyProbe_());
}

void ListControl::keyPressEvent(QKeyEvent* event)
{
    // A busy list swallows keys instead of passing them to its parent.
    if (isBusy()) {
        event->accept();
        return;
    }
    if (!model_ || rowCount() == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const bool control = event->modifiers() & Qt::ControlModifier;
    const ListColumn& def = model_->column(std::max(column_, 0));
    switch (event->key()) {
    case Qt::Key_Up:
        setCurrent(row_ - 1);
        return;
    case Qt::Key_Down:
        // Down on the last fetched row fetches more first, so the move can go past it.
        if (row_ == rowCount() - 1 && model_->canFetchMore({}))
            model_->fetchMore({});
        setCurrent(row_ + 1);
        return;
    case Qt::Key_PageUp:
        setCurrent(row_ - std::max(1, rowsInSight()));
        return;
    case Qt::Key_PageDown:
        // Rows below the page are fetched before the move, so the clamp in setCurrent does not
        // stop at the fetched end.
        fetchIfShort();
        setCurrent(row_ + std::max(1, rowsInSight()));
        return;
    case Qt::Key_Home:
        if (control)
            goTop();
        else
            setCurrent(row_, header_->logicalIndex(0));
        return;
    case Qt::Key_End:
        if (control)
            goBottom();
        else
            setCurrent(row_, header_->logicalIndex(header_->count() - 1));
        return;
    case Qt::Key_Left:
        // Left and right step through the visual order, then map back to model columns.
        if (header_->visualIndex(column_) > 0)
            setCurrent(row_, header_->logicalIndex(header_->visualIndex(column_) - 1));
        return;
    case Qt::Key_Right:
        if (header_->visualIndex(column_) < header_->count() - 1)
            setCurrent(row_, header_->logicalIndex(header_->visualIndex(column_) + 1));
        return;
    case Qt::Key_Space:
        if (def.kind == ListCellKind::Check && !control) {
            toggleCheck(row_, column_);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (def.editable && def.kind == ListCellKind::Text) {
            openEditor();
            return;
        }
        break;
    case Qt::Key_C:
        if (control && allowCopy_) {
            copyCell();
            return;
        }
        break;
    default:
        break;
    }
    // A printable key on an editable text cell opens the editor with that key as its first text;
    // Ctrl combinations never do.
    const QString typed = event->text();
    if (def.editable && def.kind == ListCellKind::Text && !control && !typed.isEmpty() && typed.at(0).isPrint()) {
        openEditor(typed);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void ListControl::mousePressEvent(QMouseEvent* event)
{
    if (isBusy()) {
        event->accept();
        return;
    }
    // Focus is taken before the hit test, so a click below the rows still focuses the list.
    setFocus(Qt::MouseFocusReason);
    int row = -1;
    int column = -1;
    if (event->button() != Qt::LeftButton || !cellAt(event->position().toPoint(), &row, &column))
        return;
    setCurrent(row, column);
    if (model_->column(column).kind == ListCellKind::Check && model_->column(column).toggleOnClick)
        toggleCheck(row, column);
}

void ListControl::mouseReleaseEvent(QMouseEvent* event)
{
    // Accepted so the release is not passed on to the parent.
    event->accept();
}

void ListControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (isBusy()) {
        event->accept();
        return;
    }
    int row = -1;
    int column = -1;
    if (event->button() != Qt::LeftButton || !cellAt(event->position().toPoint(), &row, &column))
        return;
    setCurrent(row, column);
    const ListColumn& def = model_->column(column);
    // An editable text cell opens its editor; any other cell goes to the double-click callback.
    if (def.editable && def.kind == ListCellKind::Text)
        openEditor();
    else if (doubleClick_)
        doubleClick_(row, column);
}

void ListControl::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ListControl::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void ListControl::copyCell()
{
    if (row_ >= 0 && column_ >= 0)
        QApplication::clipboard()->setText(cellText(row_, column_));
}

// ---------------------------------------------------------------- editing

bool ListControl::openEditor(const QString& typed)
{
    // Refused while busy, without a current cell, or when an editor is already open.
    if (isBusy() || !model_ || row_ < 0 || column_ < 0 || isEditing())
        return false;
    const ListColumn& def = model_->column(column_);
    if (!def.editable || def.kind != ListCellKind::Text)
        return false;
    // The cell is scrolled into sight first, since Open places the editor at cellRect, which is
    // empty for a cell out of view.
    ensureVisible(row_, column_);
    cellEditor_->Open(typed);
    return true;
}

void ListControl::abandonEdit()
{
    cellEditor_->Abandon();
}

bool ListControl::commitEdit()
{
    return cellEditor_->Commit();
}

bool ListControl::toggleCheck(int row, int column)
{
    if (!model_ || row < 0 || row >= rowCount() || column < 0 || column >= columnCount()
        || model_->column(column).kind != ListCellKind::Check)
        return false;
    // Toggles through storeValue, so the commit hook may refuse a toggle as it does an edit.
    const bool ticked = model_->data(model_->index(row, column), Qt::EditRole).toBool();
    return storeValue(row, column, !ticked);
}

bool ListControl::storeValue(int row, int column, const QVariant& value)
{
    // A busy screen does not act on its list: the value is dropped without a word.
    if (isBusy() || !model_ || row < 0 || row >= rowCount())
        return false;
    // The hook sees the value before the model does; a refusal by either emits editRefused and
    // leaves the model as it was.
    if ((commitHook_ && !commitHook_(row, column, value)) || !model_->setData(model_->index(row, column), value)) {
        emit editRefused(row, column);
        return false;
    }
    emit cellChanged(row, column);
    return true;
}

// ---------------------------------------------------------------- look

void ListControl::setMarquee(ListMarquee style)
{
    marquee_ = style;
    viewport()->update();
}

void ListControl::setRowColours(std::function<ListColours(int)> colours)
{
    rowColours_ = std::move(colours);
    viewport()->update();
}

void ListControl::setStdColours(ListColours colours)
{
    // Layered over the current colours, so an invalid colour in the argument leaves the old one in
    // place.
    std_ = ListColoursOver(std_, colours);
    viewport()->update();
}

void ListControl::setSelColours(ListColours colours)
{
    sel_ = ListColoursOver(sel_, colours);
    viewport()->update();
}

void ListControl::setSelFocusColours(ListColours colours)
{
    selFocus_ = ListColoursOver(selFocus_, colours);
    viewport()->update();
}

void ListControl::setHeaderColours(ListColours colours)
{
    headerColours_ = ListColoursOver(headerColours_, colours);
    // updateGeometries is where the corner box takes the header's background colour.
    updateGeometries();
    header_->viewport()->update();
}

void ListControl::setHeaderFont(const QFont& font)
{
    headerFont_ = font;
    headerFontSet_ = true;
    // The header height follows its font, so the layout is recomputed.
    updateGeometries();
    header_->viewport()->update();
}

void ListControl::setHeaderAlignment(Qt::Alignment alignment)
{
    headerAlignment_ = alignment;
    header_->viewport()->update();
}

void ListControl::setHeaderHeight(int pixels)
{
    headerHeight_ = pixels;
    updateGeometries();
}

void ListControl::setRowHeight(int pixels)
{
    rowHeight_ = pixels;
    updateScrollBars();
    viewport()->update();
}

void ListControl::setRecordSelector(bool on)
{
    recordSelector_ = on;
    updateGeometries();
    stretchColumns();
    viewport()->update();
}

void ListControl::setVScroll(bool on)
{
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void ListControl::setHScroll(bool on)
{
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

bool ListControl::hScroll() const
{
    return horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

bool ListControl::vScroll() const
{
    return verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

void ListControl::setColDividers(ListDivider style)
{
    colDivider_ = style;
    viewport()->update();
}

void ListControl::setRowDividers(ListDivider style)
{
    rowDivider_ = style;
    viewport()->update();
}

void ListControl::setColDividerComplete(bool on)
{
    colDividerComplete_ = on;
    viewport()->update();
}

void ListControl::setStretchCol(int column)
{
    stretchCol_ = column;
    // Turning stretching off restores every column to its defined width, since a stretched section
    // keeps its extra width otherwise.
    if (model_ && column == -1)
        for (int i = 0; i < columnCount(); ++i)
            header_->resizeSection(i, model_->column(i).width);
    stretchColumns();
}

void ListControl::setLook2007(bool on)
{
    look2007_ = on;
    header_->viewport()->update();
}

void ListControl::setAllowColSwapping(bool on)
{
    header_->setSectionsMovable(on);
}

void ListControl::setEuropeanNumbers(bool on)
{
    european_ = on;
    viewport()->update();
}

void ListControl::setPlaceholderRow(bool on)
{
    placeholder_ = on;
    viewport()->update();
}

} // namespace kit
