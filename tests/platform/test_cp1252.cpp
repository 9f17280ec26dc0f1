#include "platform/Cp1252.h"

#include <gtest/gtest.h>

using platform::Cp1252ToUtf8;
using platform::Utf8ToCp1252;

TEST(Cp1252, RoundTripsSpanishText)
{
    const std::string text = "Recepción de envío: Ñandú, €10 “ok”";
    const std::string ansi = Utf8ToCp1252(text);
    EXPECT_EQ(ansi.find('\xF3'), 7u); // ó
    EXPECT_NE(ansi.find('\x80'), std::string::npos); // €
    EXPECT_EQ(Cp1252ToUtf8(ansi), text);
}

TEST(Cp1252, UnmappableBecomesQuestionMark)
{
    EXPECT_EQ(Utf8ToCp1252("a\xE4\xB8\xAD" "b"), "a?b");
}

TEST(Cp1252, EveryByteDecodesAndEncodesBack)
{
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one) << b;
    }
}
