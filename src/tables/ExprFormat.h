#pragma once
// FoxPro's conversions between field bytes, numbers, dates and texts, as index expressions use them.
#include "tables/ExprNode.h"

#include <QByteArray>
#include <array>
#include <cstdint>

namespace tables {

// Longest text an expression builds; a longer result is cut there.
inline constexpr int kMaxExprText = 65535;

// STR(value, length, decimals): right-aligned, rounded half away from zero, fewer decimals when the
// number needs the room, asterisks when its integer part does not fit.
QByteArray FoxStr(double value, int length, int decimals);
// VAL(): the number the text starts with after blanks (sign, digits, point, exponent), 0 when none.
double FoxVal(const char* text, int size);

// A field's value; garbage reads as 0, as a blank date or as false.
double NumberOfField(FieldCoding coding, const char* p, int width);
int64_t JulianOfField(const char* p); // 0: blank

QByteArray Dtos(int64_t julian);  // YYYYMMDD, 8 blanks when blank
QByteArray Dtoc(int64_t julian);  // MM/DD/YY (SET DATE AMERICAN, century off), "  /  /  " when blank
// The date `days` away (whole days toward zero); blank stays blank, and so does a date past 1-9999.
int64_t MoveDate(int64_t julian, double days);

// The byte each byte of the code page becomes in upper (or lower) case; letters with no one-byte
// counterpart stay, and so do all but a-z in code pages of two-byte letters or with no converter here.
std::array<char, 256> CaseMap(int codePage, bool upper);

// A count argument (length, position) as an int, clamped to [-1, kMaxExprText + 1]; NaN is 0.
int CountOf(double value);

} // namespace tables
