#pragma once
// The list control as the desktop's accessibility interface sees it, as Qt's own item views show
// themselves: a table whose children are its column headers and its cells, each with its text, its
// place and whether it is the current one.

namespace kit {

// Makes every ListControl answer accessibility queries as a table (installed once; later calls do
// nothing). The list control's constructor calls it.
void InstallListAccessibility();

} // namespace kit
