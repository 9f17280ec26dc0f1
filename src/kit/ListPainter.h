#pragma once
// How a list control draws: its rows in sight, the placeholder row, the dividers, the marquee, the
// record selector, and its column headers.
#include "kit/ListColumn.h"

class QHeaderView;
class QPainter;
class QRect;

namespace kit {

class ListControl;

inline constexpr int kListSelectorWidth = 14;

// The valid colours of `top` over `base`.
ListColours ListColoursOver(ListColours base, const ListColours& top);

// The column headers of a list: its colours and font, centred lines, flat or in the 2007 gradient.
QHeaderView* NewListHeader(ListControl* list);

class ListPainter {
public:
    ListPainter(const ListControl& list, QPainter& painter) : list_(list), p_(painter) {}
    // The rows in sight that meet `clip`, on the list's background.
    void Paint(const QRect& clip);

private:
    void PaintRow(int row, int y, const QRect& clip);
    void PaintPlaceholder(int y);
    void PaintDividers(const QRect& rect);
    void PaintDividersBelow(int fromY);
    void PaintSelector(int firstRow, int lastRow);

    const ListControl& list_;
    QPainter& p_;
};

} // namespace kit
