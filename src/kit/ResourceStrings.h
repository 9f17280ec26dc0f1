#pragma once
// Numbered strings of a resource library: the file "strings.txt" under its root, one "id=text" a line
// (UTF-8; "\t" and "\r\n" escapes are not used, the text runs to the end of the line).
#include <QString>

namespace kit {

// The string `id` of the library registered under `root`; empty when absent.
QString ResourceString(int id, const QString& root);
// The same without its "&" hot-key markers.
QString ResourceStringPlain(int id, const QString& root);

} // namespace kit
