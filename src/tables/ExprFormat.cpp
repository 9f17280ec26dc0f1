/*
 * Formats and parses field values for expression evaluation. FoxStr writes a number into a fixed
 * width, dropping decimals until it fits, by way of a 15-digit decimal form and a rounding step;
 * FoxVal and NumberOfField turn field text or binary codings into doubles. Dates travel as Julian
 * day numbers, with 0 standing for an empty date in each conversion. CaseMap builds a byte table
 * for the upper or lower case of a single-byte code page, and CountOf clamps a count argument.
 */
#include "tables/ExprFormat.h"

#include "tables/TextCodec.h"

#include <QDate>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tables {
namespace {

constexpr int kMaxStrLength = 255;
constexpr int kMaxStrDecimals = 18;
constexpr int kSignificantDigits = 15;
constexpr int64_t kFirstJulian = 1721426; // 0001-01-01
constexpr int64_t kLastJulian = 5373484;  // 9999-12-31

// A finite non-negative number as 15 significant decimal digits: 0.d1d2...d15 times 10^point.
struct Decimal {
    char digits[kSignificantDigits];
    int point;
};

// to_chars writes d.dddddddddddddde+XX: buf[0] is the first digit, buf[2..15] the other fourteen,
// and the exponent starts at buf[17]. The point is that exponent plus 1, since Decimal reads as
// 0.d1d2 times a power of ten.
Decimal ToDecimal(double magnitude)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                                   kSignificantDigits - 1); // d.dddddddddddddde+XX
    *res.ptr = '\0';
    Decimal d;
    d.digits[0] = buf[0];
    std::memcpy(d.digits + 1, buf + 2, kSignificantDigits - 1);
    d.point = std::atoi(buf + kSignificantDigits + 2) + 1;
    return d;
}

// The magnitude rounded to `places` decimals, written as digits[.digits] into out; returns its size.
// out holds at least 400 bytes (309 integer digits, 18 decimals).
int RenderRounded(const Decimal& d, int places, char* out, bool& nonZero)
{
    char units[400]; // the rounded magnitude in units of 10^-places, leading zeros allowed
    // For 123.456, digits 123456 and point 3, places 1 keeps 4 digits, 1234. The fifth digit, 5,
    // rounds this up to 1235, written as 123.5.
    const int kept = d.point + places;
    int n = 0;
    if (kept >= 0) {
        for (; n < kept; ++n)
            units[n] = n < kSignificantDigits ? d.digits[n] : '0';
        if (kept < kSignificantDigits && d.digits[kept] >= '5') {
            int i = n - 1;
            for (; i >= 0 && units[i] == '9'; --i)
                units[i] = '0';
            if (i >= 0) {
                ++units[i];
            } else {
                // All kept digits were 9 and carried over, so a leading 1 is added: 9.99 at one
                // place becomes 100 units, written 10.0.
                std::memmove(units + 1, units, size_t(n));
                units[0] = '1';
                ++n;
            }
        }
    }
    // At least one integer digit.
    const int pad = std::max(0, places + 1 - n);
    std::memmove(units + pad, units, size_t(n));
    std::memset(units, '0', size_t(pad));
    n += pad;
    int first = 0;
    while (first < n - places - 1 && units[first] == '0')
        ++first;
    nonZero = false;
    for (int i = first; i < n; ++i)
        nonZero = nonZero || units[i] != '0';
    int size = 0;
    for (int i = first; i < n - places; ++i)
        out[size++] = units[i];
    if (places > 0) {
        out[size++] = '.';
        for (int i = n - places; i < n; ++i)
            out[size++] = units[i];
    }
    return size;
}

double ParseNumber(const char* p, const char* end)
{
    // from_chars accepts neither leading spaces nor a plus sign, so both are handled here first.
    while (p < end && *p == ' ')
        ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    const bool startsNumber = p < end && ((*p >= '0' && *p <= '9') ||
                                          (*p == '.' && p + 1 < end && p[1] >= '0' && p[1] <= '9'));
    // Text that does not start with a digit, or a point followed by a digit, reads as 0, as do a
    // lone sign and blanks.
    if (!startsNumber)
        return 0;
    double v = 0;
    const auto res = std::from_chars(p, end, v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range)
        v = std::strtod(std::string(p, res.ptr).c_str(), nullptr); // the infinity or zero it stands for
    else if (res.ec != std::errc())
        v = 0;
    return negative ? -v : v;
}

uint32_t Le32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

bool MultiByteCodePage(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

} // namespace

QByteArray FoxStr(double value, int length, int decimals)
{
    length = std::min(length, kMaxStrLength);
    if (length <= 0)
        return {};
    if (!std::isfinite(value))
        return QByteArray(length, '*');
    const Decimal d = ToDecimal(std::fabs(value));
    char out[400];
    // Decimals are dropped one at a time until the text fits. Width 5 with 2 decimals turns
    // 123.456 from 123.46 (6 bytes) into 123.5.
    for (int places = std::clamp(decimals, 0, kMaxStrDecimals); places >= 0; --places) {
        bool nonZero = false;
        const int size = RenderRounded(d, places, out + 1, nonZero);
        // A minus sign is written only when the rounded digits are not all zero, so -0.004 at two
        // places gives 0.00.
        const bool sign = value < 0 && nonZero;
        if (size + int(sign) > length)
            continue;
        QByteArray text(length - size - int(sign), ' ');
        if (sign)
            text += '-';
        text.append(out + 1, size);
        return text;
    }
    return QByteArray(length, '*');
}

double FoxVal(const char* text, int size) { return ParseNumber(text, text + size); }

double NumberOfField(FieldCoding coding, const char* p, int width)
{
    switch (coding) {
    case FieldCoding::NumberText: {
        char buf[256];
        // At most 256 bytes are copied, so a wider field is read only by its first 256 bytes, with
        // commas read as decimal points.
        const int n = std::clamp(width, 0, int(sizeof buf));
        std::memcpy(buf, p, size_t(n));
        std::replace(buf, buf + n, ',', '.');
        return ParseNumber(buf, buf + n);
    }
    case FieldCoding::Int32:
        return double(int32_t(Le32(p)));
    case FieldCoding::Double: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case FieldCoding::Currency:
        return double(int64_t(uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32)) / 10000.0;
    default:
        return 0;
    }
}

int64_t JulianOfField(const char* p)
{
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return 0;
        v[i] = p[i] - '0';
    }
    const int year = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    const int month = v[4] * 10 + v[5];
    const int day = v[6] * 10 + v[7];
    // Blanks, non-digits, year 0 and impossible days all give 0, the empty date.
    if (year < 1 || !QDate::isValid(year, month, day))
        return 0;
    return QDate(year, month, day).toJulianDay();
}


QByteArray Dtos(int64_t julian)
{
    if (julian == 0)
        return QByteArray(8, ' ');
    int y, m, d;
    QDate::fromJulianDay(julian).getDate(&y, &m, &d);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return QByteArray(buf, 8);
}

QByteArray Dtoc(int64_t julian)
{
    if (julian == 0)
        return QByteArrayLiteral("  /  /  ");
    int y, m, d;
    QDate::fromJulianDay(julian).getDate(&y, &m, &d);
    char buf[40];
    // Month, day and the last two year digits, each two wide, with slashes; 0 gives the blank
    // pattern above.
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", m, d, y % 100);
    return QByteArray(buf, 8);
}

int64_t MoveDate(int64_t julian, double days)
{
    // The day count is bounded before conversion to int64 so that huge or non-finite values give
    // the empty date. It is truncated toward zero, so adding 1.9 moves one day.
    if (julian == 0 || !std::isfinite(days) || std::fabs(days) > double(kLastJulian))
        return 0;
    const int64_t moved = julian + int64_t(days);
    return moved >= kFirstJulian && moved <= kLastJulian ? moved : 0;
}

std::array<char, 256> CaseMap(int codePage, bool upper)
{
    std::array<char, 256> map;
    for (int b = 0; b < 256; ++b)
        map[size_t(b)] = char(b);
    for (char c = 'a'; c <= 'z'; ++c) {
        const char u = char(c - 'a' + 'A');
        // ASCII letters are always mapped; every other byte maps to itself unless the loop below
        // changes it.
        map[size_t(upper ? c : u)] = upper ? u : c;
    }
    // Multi-byte code pages and unavailable code pages keep the plain ASCII map.
    if (MultiByteCodePage(codePage) || !CodePageAvailable(codePage))
        return map;
    for (int b = 0x80; b < 256; ++b) {
        const char byte = char(b);
        const QString one = DecodeText(codePage, &byte, 1);
        if (one.size() != 1)
            continue;
        const QChar changed = upper ? one[0].toUpper() : one[0].toLower();
        if (changed == one[0])
            continue;
        const QByteArray back = EncodeText(codePage, QString(changed));
        // A byte is remapped only when its case partner encodes to one byte that decodes back to
        // the same character.
        if (back.size() == 1 && DecodeText(codePage, back.constData(), 1) == QString(changed))
            map[size_t(b)] = back[0];
    }
    return map;
}

int CountOf(double value)
{
    if (std::isnan(value))
        return 0;
    // NaN gives 0; other values are clamped to -1 through kMaxExprText + 1, then truncated toward
    // zero.
    return int(std::clamp(value, -1.0, double(kMaxExprText + 1)));
}

} // namespace tables
