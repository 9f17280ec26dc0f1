#pragma once
// The common look of every list of the program.
namespace kit {

class ListControl;

// Common list look: European numbers with separators, centred headers, record selector, vertical
// scroll bar only, no fast edit, current row highlighted with its cell marked, widest column
// stretched, light grey dividers to the bottom, selection colours, 2007 look, column swapping, copy.
bool SetXBrw(ListControl& list);

// What every list screen sets right after SetXBrw: solid frame on the current cell, column lines
// ending at the last row, 2007 look off, horizontal scroll bar as given, rows black on white at odd
// positions and on RGB(245,247,248) at even ones, headers black on white.
void SetScreenListLook(ListControl& list, bool hScroll = true);

} // namespace kit
