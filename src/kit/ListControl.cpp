#include "kit/ListControl.h"

#include "kit/Busy.h"
#include "kit/ListAccessible.h"
#include "kit/ListArrayModel.h"
#include "kit/ListTableModel.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>

namespace kit {

namespace {

constexpr int kSelectorWidth = 14;

QColor dividerColour(ListDivider style)
{
    switch (style) {
    case ListDivider::Solid:
        return Qt::black;
    case ListDivider::Dark:
        return QColor(128, 128, 128);
    case ListDivider::Dotted:
    case ListDivider::LightGrey:
        return QColor(192, 192, 192);
    case ListDivider::None:
        break;
    }
    return {};
}

QPen dividerPen(ListDivider style)
{
    QPen pen(dividerColour(style));
    pen.setWidth(0);
    if (style == ListDivider::Dotted)
        pen.setStyle(Qt::DotLine);
    return pen;
}

ListColours over(ListColours base, const ListColours& top)
{
    if (top.text.isValid())
        base.text = top.text;
    if (top.back.isValid())
        base.back = top.back;
    return base;
}

} // namespace

// Column headers: the list's colours and font, centred lines, flat or in the 2007 gradient.
class ListHeaderView : public QHeaderView {
public:
    explicit ListHeaderView(ListControl* list) : QHeaderView(Qt::Horizontal, list), list_(list) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!rect.isValid() || !list_->model_)
            return;
        ListColours colours = list_->headerColours_;
        if (logicalIndex < list_->model_->columns().size())
            colours = over(colours, list_->model_->column(logicalIndex).headerColours);
        painter->save();
        if (list_->look2007_) {
            QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
            gradient.setColorAt(0, colours.back.lighter(108));
            gradient.setColorAt(1, colours.back.darker(108));
            painter->fillRect(rect, gradient);
        } else {
            painter->fillRect(rect, colours.back);
        }
        painter->setPen(QColor(160, 160, 160));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->setPen(colours.text);
        QFont font = list_->headerFontSet_ ? list_->headerFont_ : list_->font();
        if (logicalIndex < list_->model_->columns().size() && list_->model_->column(logicalIndex).headerFont)
            font = *list_->model_->column(logicalIndex).headerFont;
        painter->setFont(font);
        painter->drawText(rect.adjusted(2, 1, -2, -1), int(list_->headerAlignment_),
                          model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString());
        painter->restore();
    }

private:
    ListControl* list_;
};

ListControl::ListControl(QWidget* parent) : QAbstractScrollArea(parent)
{
    header_ = new ListHeaderView(this);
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
    connect(header_, &QHeaderView::sectionResized, this, [this] {
        updateScrollBars();
        viewport()->update();
    });
    connect(header_, &QHeaderView::sectionMoved, this, [this] { viewport()->update(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fetchIfShort(); });
    updateGeometries();
    InstallListAccessibility();
}

ListControl::~ListControl()
{
    for (const auto& c : modelConnections_)
        disconnect(c);
    model_ = nullptr;
}

bool ListControl::isEditing() const
{
    return editor_ != nullptr;
}

QLineEdit* ListControl::editor() const
{
    return editor_;
}

// ---------------------------------------------------------------- binding

void ListControl::setModel(ListModel* model)
{
    if (editor_)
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
        modelConnections_ << connect(model, &QAbstractItemModel::rowsRemoved, this,
                                     [this](const QModelIndex&, int first, int last) {
                                         if (row_ > last)
                                             row_ -= last - first + 1;
                                         else if (row_ >= first && editor_)
                                             abandonEdit();
                                         rowsChanged();
                                     });
        for (int i = 0; i < model->columns().size(); ++i)
            header_->resizeSection(i, model->column(i).width);
        if (qobject_cast<ListTableModel*>(model))
            placeholder_ = false;
    }
    row_ = rowCount() > 0 ? 0 : -1;
    column_ = columnCount() > 0 ? 0 : -1;
    updateGeometries();
    stretchColumns();
    fetchIfShort();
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
    if (editor_)
        abandonEdit();
    rowsChanged();
}

void ListControl::rowsChanged()
{
    const int rows = rowCount();
    const int oldRow = row_;
    row_ = rows == 0 ? -1 : std::clamp(row_, 0, rows - 1);
    if (column_ < 0 && columnCount() > 0)
        column_ = 0;
    updateScrollBars();
    viewport()->update();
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
    column = column < 0 ? std::max(column_, 0) : std::clamp(column, 0, columnCount() - 1);
    if (editor_ && (row != editRow_ || column != editColumn_))
        commitEdit();
    const bool rowMoved = row != row_;
    const bool cellMoved = rowMoved || column != column_;
    row_ = row;
    column_ = column;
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
    if (ListTableModel* table = tableModel())
        table->source().moveTo(table->recordAt(0));
}

void ListControl::goBottom()
{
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
    return rowHeight_ > 0 ? rowHeight_ : fontMetrics().height() + 4;
}

int ListControl::headerHeight() const
{
    if (headerHeight_ > 0)
        return headerHeight_;
    int lines = 1;
    if (model_)
        for (const ListColumn& def : model_->columns())
            lines = std::max<int>(lines, def.header.count(QLatin1Char('\n')) + 1);
    const QFontMetrics metrics(headerFontSet_ ? headerFont_ : font());
    return metrics.lineSpacing() * lines + 6;
}

int ListControl::selectorWidth() const
{
    return recordSelector_ ? kSelectorWidth : 0;
}

int ListControl::firstRowInSight() const
{
    return verticalScrollBar()->value();
}

int ListControl::rowsInSight() const
{
    return std::max(0, viewport()->height() / rowHeight());
}

int ListControl::columnX(int column) const
{
    return selectorWidth() + header_->sectionPosition(column) - horizontalScrollBar()->value();
}

void ListControl::updateGeometries()
{
    const int top = headerHeight();
    setViewportMargins(0, top, 0, 0);
    const QRect area = contentsRect();
    header_->setGeometry(area.left() + selectorWidth(), area.top(), std::max(0, area.width() - selectorWidth()), top);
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
    v->setRange(0, std::max(0, rows - inSight));
    v->setPageStep(inSight);
    v->setSingleStep(1);
    const int contentWidth = header_->length() + selectorWidth();
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, contentWidth - viewport()->width()));
    h->setPageStep(viewport()->width());
    h->setSingleStep(20);
}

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
    updateGeometries();
    stretchColumns();
    fetchIfShort();
    if (editor_ && editRow_ >= 0)
        editor_->setGeometry(cellRect(editRow_, editColumn_));
}

void ListControl::scrollContentsBy(int, int)
{
    header_->setOffset(horizontalScrollBar()->value());
    if (editor_)
        editor_->setGeometry(cellRect(editRow_, editColumn_));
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
    const QRect rect(columnX(column), (row - firstRowInSight()) * rowHeight(), header_->sectionSize(column), rowHeight());
    return rect.intersects(viewport()->rect()) ? rect : QRect();
}

bool ListControl::cellAt(const QPoint& point, int* row, int* column) const
{
    if (!model_ || point.x() < selectorWidth() || point.y() < 0)
        return false;
    const int r = firstRowInSight() + point.y() / rowHeight();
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
    return ListCellText(model_->data(model_->index(row, column), Qt::EditRole), model_->column(column), european_);
}

// ---------------------------------------------------------------- painting

ListColours ListControl::rowColours(int row) const
{
    return rowColours_ ? over(std_, rowColours_(row + 1)) : std_;
}

void ListControl::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), std_.back);
    if (!model_)
        return;
    const int height = rowHeight();
    const int first = firstRowInSight();
    const int last = std::min(rowCount() - 1, first + viewport()->height() / height);
    int y = 0;
    if (rowCount() == 0 && placeholder_) {
        paintPlaceholder(p, 0);
        y = height;
    }
    for (int row = first; row <= last; ++row, y += height)
        paintRow(p, row, y, event->rect());
    if (colDividerComplete_)
        paintDividersBelow(p, y);
    paintSelector(p, first, last);
}

void ListControl::paintRow(QPainter& p, int row, int y, const QRect& clip)
{
    const int height = rowHeight();
    const bool current = row == row_;
    const ListColours selection = hasFocus() ? selFocus_ : sel_;
    const bool rowMarked = current && (marquee_ == ListMarquee::HighlightRow || marquee_ == ListMarquee::HighlightRowCell);
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int column = header_->logicalIndex(visual);
        if (header_->isSectionHidden(column))
            continue;
        const QRect rect(columnX(column), y, header_->sectionSize(column), height);
        if (!rect.intersects(clip))
            continue;
        const ListColumn& def = model_->column(column);
        ListColours colours = rowColours(row);
        if (def.colours)
            colours = over(colours, def.colours(row));
        const bool cellCurrent = current && column == column_;
        if (rowMarked || (cellCurrent && marquee_ == ListMarquee::HighlightCell))
            colours = selection;
        p.fillRect(rect, colours.back);
        const QModelIndex index = model_->index(row, column);
        if (def.kind == ListCellKind::Check) {
            QStyleOptionButton box;
            const int side = std::min(13, height - 2);
            box.rect = QRect(0, 0, side, side);
            box.rect.moveCenter(rect.center());
            box.state = QStyle::State_Enabled
                        | (model_->data(index, Qt::EditRole).toBool() ? QStyle::State_On : QStyle::State_Off);
            box.palette = palette();
            style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, this);
        } else {
            p.setPen(colours.text);
            p.setFont(def.font ? *def.font : font());
            const auto alignment = Qt::Alignment(model_->data(index, Qt::TextAlignmentRole).toInt());
            p.drawText(rect.adjusted(2, 0, -2, 0), int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                       cellText(row, column));
        }
        if (colDivider_ != ListDivider::None) {
            p.setPen(dividerPen(colDivider_));
            p.drawLine(rect.topRight(), rect.bottomRight());
        }
        if (rowDivider_ != ListDivider::None) {
            p.setPen(dividerPen(rowDivider_));
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
        }
        if (cellCurrent && marquee_ != ListMarquee::None && marquee_ != ListMarquee::HighlightCell
            && marquee_ != ListMarquee::HighlightRow) {
            QPen pen(marquee_ == ListMarquee::SolidCell ? QColor(Qt::black) : colours.text);
            pen.setWidth(marquee_ == ListMarquee::SolidCell ? 2 : 1);
            if (marquee_ != ListMarquee::SolidCell)
                pen.setStyle(Qt::DotLine);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect.adjusted(1, 1, -2, -2));
        }
    }
}

void ListControl::paintPlaceholder(QPainter& p, int y)
{
    const ListColours colours = rowColours(0);
    for (int column = 0; column < columnCount(); ++column) {
        const QRect rect(columnX(column), y, header_->sectionSize(column), rowHeight());
        p.fillRect(rect, colours.back);
        if (colDivider_ != ListDivider::None) {
            p.setPen(dividerPen(colDivider_));
            p.drawLine(rect.topRight(), rect.bottomRight());
        }
        if (rowDivider_ != ListDivider::None) {
            p.setPen(dividerPen(rowDivider_));
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
        }
    }
}

void ListControl::paintDividersBelow(QPainter& p, int fromY)
{
    if (colDivider_ == ListDivider::None || fromY >= viewport()->height())
        return;
    p.setPen(dividerPen(colDivider_));
    for (int column = 0; column < columnCount(); ++column) {
        if (header_->isSectionHidden(column))
            continue;
        const int x = columnX(column) + header_->sectionSize(column) - 1;
        p.drawLine(x, fromY, x, viewport()->height());
    }
}

void ListControl::paintSelector(QPainter& p, int firstRow, int lastRow)
{
    if (!recordSelector_)
        return;
    const QRect strip(0, 0, kSelectorWidth, viewport()->height());
    p.fillRect(strip, headerColours_.back);
    p.setPen(QColor(160, 160, 160));
    p.drawLine(strip.topRight(), strip.bottomRight());
    if (row_ < firstRow || row_ > lastRow)
        return;
    const int y = (row_ - firstRow) * rowHeight() + rowHeight() / 2;
    const QPoint arrow[3] = {QPoint(4, y - 4), QPoint(9, y), QPoint(4, y + 4)};
    p.setPen(Qt::NoPen);
    p.setBrush(headerColours_.text);
    p.drawPolygon(arrow, 3);
}

// ---------------------------------------------------------------- input

bool ListControl::isBusy() const
{
    return IsBusy(this) || (busyProbe_ && busyProbe_());
}

void ListControl::keyPressEvent(QKeyEvent* event)
{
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
        if (row_ == rowCount() - 1 && model_->canFetchMore({}))
            model_->fetchMore({});
        setCurrent(row_ + 1);
        return;
    case Qt::Key_PageUp:
        setCurrent(row_ - std::max(1, rowsInSight()));
        return;
    case Qt::Key_PageDown:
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
    const QString typed = event->text();
    if (fastEdit_ && def.editable && def.kind == ListCellKind::Text && !control && !typed.isEmpty()
        && typed.at(0).isPrint()) {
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
    if (isBusy() || !model_ || row_ < 0 || column_ < 0 || editor_)
        return false;
    const ListColumn& def = model_->column(column_);
    if (!def.editable || def.kind != ListCellKind::Text)
        return false;
    ensureVisible(row_, column_);
    editRow_ = row_;
    editColumn_ = column_;
    auto* edit = new QLineEdit(viewport());
    edit->setFrame(false);
    edit->setFont(def.font ? *def.font : font());
    edit->setMaxLength(model_->editWidth(row_, column_));
    const bool upper = def.picture.contains(QLatin1Char('!'));
    if (upper)
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
            const QString upperText = text.toUpper();
            if (upperText != text) {
                const int cursor = edit->cursorPosition();
                edit->setText(upperText);
                edit->setCursorPosition(cursor);
            }
        });
    // The editor shows the text without its trailing blanks, so there is room to type at its end.
    editOriginal_ = model_->data(model_->index(row_, column_), Qt::EditRole);
    QString current = editOriginal_.toString();
    while (current.endsWith(QLatin1Char(' ')))
        current.chop(1);
    editShown_ = current;
    if (typed.isEmpty()) {
        edit->setText(current);
        edit->selectAll();
    } else {
        edit->setText(upper ? typed.toUpper() : typed);
    }
    edit->setGeometry(cellRect(row_, column_));
    edit->installEventFilter(this);
    editor_ = edit;
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    return true;
}

void ListControl::closeEditor()
{
    QLineEdit* edit = editor_;
    if (!edit)
        return;
    closingEditor_ = true;
    editor_ = nullptr;
    edit->removeEventFilter(this);
    const bool hadFocus = edit->hasFocus();
    edit->hide();
    edit->deleteLater();
    closingEditor_ = false;
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

void ListControl::abandonEdit()
{
    closeEditor();
    editRow_ = editColumn_ = -1;
}

bool ListControl::commitEdit()
{
    if (!editor_)
        return false;
    const QString text = editor_->text();
    const int row = editRow_;
    const int column = editColumn_;
    closeEditor();
    editRow_ = editColumn_ = -1;
    // Left unchanged: the cell keeps its value as it was, trailing blanks included.
    return storeValue(row, column, text == editShown_ ? editOriginal_ : QVariant(text));
}

bool ListControl::toggleCheck(int row, int column)
{
    if (!model_ || row < 0 || row >= rowCount() || column < 0 || column >= columnCount()
        || model_->column(column).kind != ListCellKind::Check)
        return false;
    const bool ticked = model_->data(model_->index(row, column), Qt::EditRole).toBool();
    return storeValue(row, column, !ticked);
}

bool ListControl::storeValue(int row, int column, const QVariant& value)
{
    // A busy screen does not act on its list: the value is dropped without a word.
    if (isBusy() || !model_ || row < 0 || row >= rowCount())
        return false;
    if ((commitHook_ && !commitHook_(row, column, value)) || !model_->setData(model_->index(row, column), value)) {
        emit editRefused(row, column);
        return false;
    }
    emit cellChanged(row, column);
    return true;
}

bool ListControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != editor_ || closingEditor_)
        return QAbstractScrollArea::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            abandonEdit();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            commitEdit();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int step = key->key() == Qt::Key_Up ? -1 : 1;
            const int row = editRow_;
            commitEdit();
            setCurrent(row + step);
            return true;
        }
        default:
            break;
        }
    } else if (event->type() == QEvent::FocusOut) {
        commitEdit();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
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
    std_ = over(std_, colours);
    viewport()->update();
}

void ListControl::setSelColours(ListColours colours)
{
    sel_ = over(sel_, colours);
    viewport()->update();
}

void ListControl::setSelFocusColours(ListColours colours)
{
    selFocus_ = over(selFocus_, colours);
    viewport()->update();
}

void ListControl::setHeaderColours(ListColours colours)
{
    headerColours_ = over(headerColours_, colours);
    updateGeometries();
    header_->viewport()->update();
}

void ListControl::setHeaderFont(const QFont& font)
{
    headerFont_ = font;
    headerFontSet_ = true;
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
