/*
 * Draws a list control by hand. Paint fills the clip with the list's background, then PaintRow
 * paints each row in sight from the top of the viewport: for each visible column it fills the cell
 * and draws its check box or text, its dividers and any marquee outline. After the rows come the
 * dividers below the last row and the record selector strip. Colours are layered with
 * ListColoursOver: row colours, then a column's colour rule, then the selection colours. The
 * header view uses the same layering for the list's header colours, with per-column overrides.
 */
#include "kit/ListPainter.h"

#include "kit/ListControl.h"
#include "kit/ListModel.h"

#include <QHeaderView>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace kit {

namespace {

// Gives an invalid colour for None; Dotted shares the light grey of LightGrey and differs only in
// pen style.
QColor DividerColour(ListDivider style)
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

QPen DividerPen(ListDivider style)
{
    QPen pen(DividerColour(style));
    // Width 0 is Qt's cosmetic pen: one device pixel thick whatever the painter's transform.
    pen.setWidth(0);
    if (style == ListDivider::Dotted)
        pen.setStyle(Qt::DotLine);
    return pen;
}

} // namespace

// Only the colours set in top replace those of base, so a column rule that sets just a background
// keeps the row's text colour.
ListColours ListColoursOver(ListColours base, const ListColours& top)
{
    if (top.text.isValid())
        base.text = top.text;
    if (top.back.isValid())
        base.back = top.back;
    return base;
}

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
            colours = ListColoursOver(colours, list_->model_->column(logicalIndex).headerColours);
        // The painter is saved and restored around the section so pen, font and fill do not carry
        // into the next section.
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
        // Font priority: the column's header font, else the list's header font when set, else the
        // list's own font.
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

QHeaderView* NewListHeader(ListControl* list)
{
    return new ListHeaderView(list);
}

void ListPainter::Paint(const QRect& clip)
{
    p_.fillRect(clip, list_.std_.back);
    if (!list_.model_)
        return;
    const int height = list_.rowHeight();
    const int first = list_.firstRowInSight();
    // Paints one row more than whole rows fit, so a partly shown bottom row is drawn. With rows 20
    // high, a viewport 205 high and first row 10, rows 10 to 20 are painted.
    const int last = std::min(list_.rowCount() - 1, first + list_.viewport()->height() / height);
    int y = 0;
    // An empty list with a placeholder shows one blank row of cells and dividers; the row loop
    // then draws nothing, as last is -1.
    if (list_.rowCount() == 0 && list_.placeholder_) {
        PaintPlaceholder(0);
        y = height;
    }
    for (int row = first; row <= last; ++row, y += height)
        PaintRow(row, y, clip);
    if (list_.colDividerComplete_)
        PaintDividersBelow(y);
    PaintSelector(first, last);
}

void ListPainter::PaintRow(int row, int y, const QRect& clip)
{
    const int height = list_.rowHeight();
    const bool current = row == list_.row_;
    const ListMarquee marquee = list_.marquee_;
    const ListColours selection = list_.hasFocus() ? list_.selFocus_ : list_.sel_;
    const bool rowMarked = current && (marquee == ListMarquee::HighlightRow || marquee == ListMarquee::HighlightRowCell);
    const QHeaderView& header = *list_.header_;
    const ListModel& model = *list_.model_;
    // Columns go in the header's visual order, so moved columns paint where the header shows them.
    for (int visual = 0; visual < header.count(); ++visual) {
        const int column = header.logicalIndex(visual);
        if (header.isSectionHidden(column))
            continue;
        const QRect rect(list_.columnX(column), y, header.sectionSize(column), height);
        if (!rect.intersects(clip))
            continue;
        const ListColumn& def = model.column(column);
        ListColours colours = list_.rowColours(row);
        if (def.colours)
            colours = ListColoursOver(colours, def.colours(row));
        const bool cellCurrent = current && column == list_.column_;
        // The selection colours replace all others for the whole current row under HighlightRow
        // and HighlightRowCell, and for the current cell alone under HighlightCell.
        if (rowMarked || (cellCurrent && marquee == ListMarquee::HighlightCell))
            colours = selection;
        p_.fillRect(rect, colours.back);
        const QModelIndex index = model.index(row, column);
        if (def.kind == ListCellKind::Check) {
            QStyleOptionButton box;
            // The box is at most 13 pixels square and shrinks to leave a pixel above and below in
            // short rows, e.g. side 10 for rows 12 high.
            const int side = std::min(13, height - 2);
            box.rect = QRect(0, 0, side, side);
            box.rect.moveCenter(rect.center());
            box.state = QStyle::State_Enabled
                        | (model.data(index, Qt::EditRole).toBool() ? QStyle::State_On : QStyle::State_Off);
            box.palette = list_.palette();
            list_.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p_, &list_);
        } else {
            p_.setPen(colours.text);
            p_.setFont(def.font ? *def.font : list_.font());
            // Horizontal alignment comes from the model's alignment role; vertical centring and a
            // single line are always added.
            const auto alignment = Qt::Alignment(model.data(index, Qt::TextAlignmentRole).toInt());
            p_.drawText(rect.adjusted(2, 0, -2, 0), int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                        list_.cellText(row, column));
        }
        PaintDividers(rect);
        // The remaining marquee kinds outline the current cell, HighlightRowCell included.
        // SolidCell draws a 2-pixel black frame; the others draw a 1-pixel dotted frame in the
        // cell's text colour, inset from the cell's edges.
        if (cellCurrent && marquee != ListMarquee::None && marquee != ListMarquee::HighlightCell
            && marquee != ListMarquee::HighlightRow) {
            QPen pen(marquee == ListMarquee::SolidCell ? QColor(Qt::black) : colours.text);
            pen.setWidth(marquee == ListMarquee::SolidCell ? 2 : 1);
            if (marquee != ListMarquee::SolidCell)
                pen.setStyle(Qt::DotLine);
            p_.setPen(pen);
            p_.setBrush(Qt::NoBrush);
            p_.drawRect(rect.adjusted(1, 1, -2, -2));
        }
    }
}

void ListPainter::PaintDividers(const QRect& rect)
{
    // Each cell draws only its right and bottom lines, so neighbouring cells do not draw the same
    // line twice.
    if (list_.colDivider_ != ListDivider::None) {
        p_.setPen(DividerPen(list_.colDivider_));
        p_.drawLine(rect.topRight(), rect.bottomRight());
    }
    if (list_.rowDivider_ != ListDivider::None) {
        p_.setPen(DividerPen(list_.rowDivider_));
        p_.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
}

void ListPainter::PaintPlaceholder(int y)
{
    // Placeholder cells take the colours of row 0 and draw no text.
    const ListColours colours = list_.rowColours(0);
    for (int column = 0; column < list_.columnCount(); ++column) {
        const QRect rect(list_.columnX(column), y, list_.header_->sectionSize(column), list_.rowHeight());
        p_.fillRect(rect, colours.back);
        PaintDividers(rect);
    }
}

void ListPainter::PaintDividersBelow(int fromY)
{
    const int bottom = list_.viewport()->height();
    // There is nothing to extend when column dividers are off or the rows already reach the bottom
    // of the viewport.
    if (list_.colDivider_ == ListDivider::None || fromY >= bottom)
        return;
    p_.setPen(DividerPen(list_.colDivider_));
    for (int column = 0; column < list_.columnCount(); ++column) {
        if (list_.header_->isSectionHidden(column))
            continue;
        const int x = list_.columnX(column) + list_.header_->sectionSize(column) - 1;
        p_.drawLine(x, fromY, x, bottom);
    }
}

void ListPainter::PaintSelector(int firstRow, int lastRow)
{
    if (!list_.recordSelector_)
        return;
    const QRect strip(0, 0, kListSelectorWidth, list_.viewport()->height());
    p_.fillRect(strip, list_.headerColours_.back);
    p_.setPen(QColor(160, 160, 160));
    p_.drawLine(strip.topRight(), strip.bottomRight());
    const int row = list_.row_;
    // The strip is drawn even when the current row is out of sight; only the arrow is left out.
    if (row < firstRow || row > lastRow)
        return;
    // The arrow is centred on the current row. With rows 20 high, first row 10 and current row 12,
    // y is 50 and the triangle points right from (4,46) and (4,54) to (9,50).
    const int y = (row - firstRow) * list_.rowHeight() + list_.rowHeight() / 2;
    const QPoint arrow[3] = {QPoint(4, y - 4), QPoint(9, y), QPoint(4, y + 4)};
    p_.setPen(Qt::NoPen);
    p_.setBrush(list_.headerColours_.text);
    p_.drawPolygon(arrow, 3);
}

} // namespace kit
