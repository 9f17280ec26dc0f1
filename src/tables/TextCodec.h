#pragma once
// Text of table fields in the table's code page.
#include <QByteArray>
#include <QString>

namespace tables {

// Windows code page of a header code-page byte; 1252 when unmarked or unknown.
int CodePageOfMark(unsigned char mark);
// The mark written for a code page (0x03 for 1252).
unsigned char MarkOfCodePage(int codePage);

// Whether texts of the code page convert as that code page (the others convert as 1252).
bool CodePageAvailable(int codePage);

QString DecodeText(int codePage, const char* bytes, int size);
QByteArray EncodeText(int codePage, const QString& text);

} // namespace tables
