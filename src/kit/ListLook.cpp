/*
 * Applies the program's list look to a ListControl in two layers. SetXBrw sets the common
 * baseline, and SetScreenListLook then overrides part of it. SetScreenListLook must run after
 * SetXBrw, because SetXBrw also sets the marquee, complete column dividers, the 2007 look and the
 * horizontal scroll bar and would overwrite the screen values.
 */
#include "kit/ListLook.h"

#include "kit/Controls.h"
#include "kit/ListControl.h"

namespace kit {

bool SetXBrw(ListControl& list)
{
    list.setEuropeanNumbers(true);
    list.setHeaderAlignment(Qt::AlignCenter);
    list.setRecordSelector(true);
    list.setVScroll(true);
    list.setHScroll(false);
    list.setFastEdit(false);
    list.setMarquee(ListMarquee::HighlightRowCell);
    list.setStretchCol(-2);
    list.setColDividers(ListDivider::LightGrey);
    list.setRowDividers(ListDivider::LightGrey);
    list.setColDividerComplete(true);
    list.setSelColours({Qt::black, QColor(230, 230, 230)});
    list.setStdColours({Qt::black, Qt::white});
    list.setSelFocusColours({Qt::white, QColor(0, 0, 128)});
    list.setLook2007(true);
    list.setAllowColSwapping(true);
    list.setAllowCopy(true);
    // Every setter here returns nothing, so the result is always true.
    return true;
}

void SetScreenListLook(ListControl& list, bool hScroll)
{
    list.setMarquee(ListMarquee::SolidCell);
    list.setColDividerComplete(false);
    list.setLook2007(false);
    list.setHScroll(hScroll);
    // Positions count from 1, so the first row (position 1) is white and the second gets
    // kListEvenRowBackground.
    list.setRowColours([](int position) {
        return position % 2 == 1 ? ListColours{Qt::black, Qt::white} : ListColours{Qt::black, kListEvenRowBackground};
    });
    list.setHeaderColours({Qt::black, Qt::white});
}

} // namespace kit
