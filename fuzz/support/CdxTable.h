#pragma once
// The table the cdx target works on, made the same way by the target and by the corpus maker.
#include <QString>

namespace fuzz {

inline constexpr int kCdxRows = 8;

// Writes `path` (a .dbf): NAME C(10), AMOUNT N(8,2), WHEN D, OK L and kCdxRows rows, its header not
// yet flagging a structural index.
void MakeCdxTable(const QString& path);

} // namespace fuzz
