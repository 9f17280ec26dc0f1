/*
 * Checks the conversion between UTF-8 and Windows code page 1252 in both directions: a round trip
 * of Spanish text with typographic characters, the question mark for a character CP1252 lacks,
 * every single byte decoded and encoded back, malformed UTF-8 passed through byte by byte, and
 * non-ASCII text found at any offset.
 */
#include "platform/Cp1252.h"

#include <gtest/gtest.h>

using platform::Cp1252ToUtf8;
using platform::Utf8ToCp1252;

TEST(Cp1252, RoundTripsSpanishText)
{
    const std::string text = "Recepción de envío: Ñandú, €10 “ok”";
    const std::string ansi = Utf8ToCp1252(text);
    // In CP1252 each character is one byte, so ó, the eighth character of "Recepción", sits at
    // index 7; in UTF-8 it would take two bytes.
    EXPECT_EQ(ansi.find('\xF3'), 7u); // ó
    EXPECT_NE(ansi.find('\x80'), std::string::npos); // €
    EXPECT_EQ(Cp1252ToUtf8(ansi), text);
}

TEST(Cp1252, UnmappableBecomesQuestionMark)
{
    // The three bytes between a and b form one character with no CP1252 byte, so they become a
    // single question mark.
    EXPECT_EQ(Utf8ToCp1252("a\xE4\xB8\xAD" "b"), "a?b");
}

TEST(Cp1252, EveryByteDecodesAndEncodesBack)
{
    // Every one of the 256 bytes must survive a decode to UTF-8 and an encode back unchanged.
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one) << b;
    }
}

TEST(Cp1252, MalformedSequencesBesideAsciiDecodeByteByByte)
{
    struct Case {
        const char* utf8;
        const char* cp1252;
    };
    const Case cases[] = {
        {"a\xC3" "b", "a\xC3" "b"},        // lead byte followed by ASCII: the byte itself
        {"x\xE2\x82" "y", "x\xE2?y"},      // cut three-byte sequence: 0xE2 itself, 0x82 has no byte
        {"end\xC3", "end\xC3"},             // lead byte at the end of the text
        {"\xC3\xB1" "abc\xC3\xB1", "\xF1" "abc\xF1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(Cp1252, NonAsciiIsFoundAtAnyOffsetOfALongText)
{
    for (size_t offset = 0; offset < 20; ++offset) {
        // Offsets 0 to 19 shift both non-ASCII characters through twenty start positions, with
        // nine b's always between them.
        const std::string utf8 = std::string(offset, 'a') + "ñ" + std::string(9, 'b') + "€";
        EXPECT_EQ(Utf8ToCp1252(utf8), std::string(offset, 'a') + "\xF1" + std::string(9, 'b') + "\x80") << offset;
    }
}
