/*
 * Converts text between UTF-8 and Windows-1252 one code point at a time. A byte becomes a code
 * point through the 0x80..0x9F table and is its own value everywhere else, and a code point goes
 * back to a byte by the reverse lookup. UTF-8 input is decoded leniently and written out again,
 * with '?' for any character the code page cannot hold, and runs of ASCII are copied whole.
 */
#include "platform/Cp1252.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// Code points of bytes 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined,
// which map to the C1 control of the same value.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t ByteToCodePoint(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0)
        return kHigh[b - 0x80];
    return b;
}

int CodePointToByte(char32_t cp)
{
    // ASCII and 0xA0..0xFF have the same value in both encodings, so only the 0x80..0x9F block
    // needs the table search.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == cp)
            return static_cast<int>(0x80 + i);
    // Reached only for code points absent from the table: a C1 control whose byte the code page
    // leaves undefined maps back to that byte, so such bytes survive a round trip.
    if (cp >= 0x80 && cp <= 0x9F && kHigh[cp - 0x80] == 0)
        return static_cast<int>(cp);
    return -1;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; a malformed byte decodes as itself (Latin-1).
char32_t NextCodePoint(std::string_view s, size_t& i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The length comes from the lead byte's high bits; a stray continuation byte, or a lead byte
    // of 0xF8 or above, gives 0 and decodes as itself.
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return b0;
    }
    char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        // A byte that is not a continuation byte ends the sequence early: only the lead byte is
        // consumed, and the byte after it is decoded again on its own.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return b0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += len;
    return cp;
}

} // namespace

std::string Utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    AppendUtf8AsCp1252(out, utf8);
    return out;
}

void AppendUtf8AsCp1252(std::string& out, std::string_view utf8)
{
    for (size_t i = 0; i < utf8.size();) {
        // ASCII runs are the same in both encodings: copy them whole.
        size_t ascii = i;
        // Tests eight bytes at a time; any byte with its high bit set stops the word scan, and the
        // byte loop below then finds exactly where the run ends.
        for (std::uint64_t word = 0; ascii + sizeof word <= utf8.size(); ascii += sizeof word) {
            std::memcpy(&word, utf8.data() + ascii, sizeof word);
            if (word & 0x8080808080808080u)
                break;
        }
        while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80)
            ++ascii;
        if (ascii > i) {
            out.append(utf8.data() + i, ascii - i);
            i = ascii;
            continue;
        }
        // NextCodePoint moves i past the sequence. For example "é" (C3 A9) decodes to 0xE9 and is
        // written as the byte 0xE9, while U+4E2D has no byte and becomes '?'.
        const int b = CodePointToByte(NextCodePoint(utf8, i));
        out += b < 0 ? '?' : static_cast<char>(b);
    }
}

std::string Cp1252ToUtf8(std::string_view cp1252)
{
    std::string out;
    // Only an estimate: bytes above 0x7F grow to two or three UTF-8 bytes each, so the string may
    // still reallocate.
    out.reserve(cp1252.size() + cp1252.size() / 4);
    for (unsigned char b : cp1252)
        AppendUtf8(out, ByteToCodePoint(b));
    return out;
}

} // namespace platform
