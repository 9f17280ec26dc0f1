// The back-office table's place and the dates of its tidy.
#include "mxtraza/MxTraza.h"

#include <gtest/gtest.h>

namespace {

using namespace mxtraza;

TEST(MxTrazaPlace, IsTheMeldorixFolderOfTheDrive)
{
    EXPECT_EQ(MxTrazaPath("/srv/c"), "/srv/c/meldorix/mxtraza");
    // Trailing slashes on the drive are dropped, and a root of / gives no doubled slash.
    EXPECT_EQ(MxTrazaPath("/srv/c//"), "/srv/c/meldorix/mxtraza");
    EXPECT_EQ(MxTrazaPath("/"), "/meldorix/mxtraza");
}

TEST(CleanDate, ReadsTwoDigitYearsFrom1970)
{
    // Two-digit years below 70 read as 20xx, and 70 and above as 19xx.
    EXPECT_EQ(ParseCleanDate("05/03/69"), QDate(2069, 3, 5));
    EXPECT_EQ(ParseCleanDate("05/03/70"), QDate(1970, 3, 5));
    EXPECT_EQ(ParseCleanDate(" 14/12/26 "), QDate(2026, 12, 14));
    EXPECT_EQ(ParseCleanDate("14/12/2026"), QDate(2026, 12, 14));
    // Empty text and dashes in place of slashes give an invalid date.
    EXPECT_FALSE(ParseCleanDate("").isValid());
    EXPECT_FALSE(ParseCleanDate("14-12-26").isValid());
    EXPECT_EQ(FormatCleanDate(QDate(2026, 1, 5)), "05/01/26");
}

} // namespace
