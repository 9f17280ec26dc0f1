#include "service/XmlGet.h"
#include "common/CaseName.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>

using service::IsBlank;
using service::ListSlices;
using service::ResultadoIsTrue;
using service::SecondDError;
using service::XmlGet;

struct XmlGetCase {
    const char* name;
    const char* tag;
    const char* text;
    const char* expected;
};

class XmlGetTable : public testing::TestWithParam<XmlGetCase> {};

TEST_P(XmlGetTable, ReturnsTheFirstElementsContentUnchanged)
{
    const XmlGetCase& c = GetParam();
    EXPECT_EQ(XmlGet(c.tag, c.text), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, XmlGetTable,
    testing::Values(
        XmlGetCase{"plain", "resultado", "<r><resultado>true</resultado></r>", "true"},
        XmlGetCase{"blanks around the tag name", "  _d_error ", "<x><_d_error>mal</_d_error></x>", "mal"},
        XmlGetCase{"tab and line break around the name", "\t_d_error\r\n", "<_d_error>mal</_d_error>", "mal"},
        XmlGetCase{"leading zeros and inner blanks kept", "codigoTransaccion",
                   "<codigoTransaccion> 00123  </codigoTransaccion>", " 00123  "},
        XmlGetCase{"closing tag before opening tag", "a", "</a><a>x</a>", ""},
        XmlGetCase{"opening tag without closing tag", "a", "<b><a>x</b>", ""},
        XmlGetCase{"empty-element tag not found", "a", "<r><a/></r>", ""},
        XmlGetCase{"empty element gives empty", "a", "<r><a></a></r>", ""},
        XmlGetCase{"two occurrences: the first", "a", "<a>one</a><a>two</a>", "one"},
        XmlGetCase{"entity not decoded", "_razon_social_origen",
                   "<_razon_social_origen>DROGUERIA SUR &amp; CIA</_razon_social_origen>", "DROGUERIA SUR &amp; CIA"},
        XmlGetCase{"attributes: not found", "a", "<a x=\"1\">v</a>", ""},
        XmlGetCase{"prefixed: not found", "resultado", "<ns2:resultado>true</ns2:resultado>", ""},
        XmlGetCase{"case counts", "Resultado", "<resultado>true</resultado>", ""},
        XmlGetCase{"absent", "nada", "<r><a>x</a></r>", ""},
        XmlGetCase{"empty text", "a", "", ""},
        XmlGetCase{"nested same name: up to first close", "a", "<a>1<a>2</a>3</a>", "1<a>2"},
        XmlGetCase{"line breaks inside kept", "a", "<a>\r\nx\r\n</a>", "\r\nx\r\n"}),
    casos::PorNombre());

TEST(XmlGet, SecondDErrorIsTheOneAfterTheFirstClosingTag)
{
    EXPECT_EQ(SecondDError("<e><_d_error>uno</_d_error></e><e><_d_error>dos</_d_error></e>"), "dos");
    EXPECT_EQ(SecondDError("<e><_d_error>uno</_d_error></e>"), "");
    EXPECT_EQ(SecondDError("<resultado>true</resultado>"), "");
}

TEST(XmlGet, ResultadoMustBeginWithTrue)
{
    EXPECT_TRUE(ResultadoIsTrue("<resultado>true</resultado>"));
    EXPECT_TRUE(ResultadoIsTrue("<resultado>trueish</resultado>"));
    EXPECT_FALSE(ResultadoIsTrue("<resultado> true</resultado>"));
    EXPECT_FALSE(ResultadoIsTrue("<resultado>false</resultado>"));
    EXPECT_FALSE(ResultadoIsTrue("<otro>true</otro>"));
}

TEST(XmlGet, BlankMeansBlanksTabsAndLineBreaksOnly)
{
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank(" \t\r\n "));
    EXPECT_FALSE(IsBlank(" x "));
}

// The slices are views into the reply: walking a reply that dies at the end of the statement does not
// compile, one that is kept does.
template <class Reply>
concept Walkable = requires(Reply&& reply) { ListSlices(std::forward<Reply>(reply)); };
static_assert(!Walkable<std::string>);
static_assert(!Walkable<std::string&&>);
static_assert(Walkable<std::string&>);
static_assert(Walkable<const std::string&>);
static_assert(Walkable<std::string_view>);

TEST(ListWalk, VisitsEveryListElementInOrder)
{
    const std::string reply = "<return><cantPaginas>2</cantPaginas><list><_gtin>1</_gtin></list>"
                              "<list><_gtin>2</_gtin></list><list><_gtin>3</_gtin></list><resultado>true</resultado></return>";
    const auto slices = ListSlices(reply);
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(XmlGet("_gtin", slices[0]), "1");
    EXPECT_EQ(XmlGet("_gtin", slices[1]), "2");
    EXPECT_EQ(XmlGet("_gtin", slices[2]), "3");
}

TEST(ListWalk, AbsentFieldOfTheCurrentElementReadsTheNextOnes)
{
    // The walk reads by first occurrence in the slice, so an element missing a child sees the next
    // element's child; callers rely on the service sending every child.
    const std::string reply = "<list><a>1</a></list><list><a>2</a><b>x</b></list>";
    const auto slices = ListSlices(reply);
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_EQ(XmlGet("b", slices[0]), "x");
}

TEST(ListWalk, NoListGivesNoCycleOrOneWholeReplyCycle)
{
    const std::string reply = "<return><_d_error>mal</_d_error></return>";
    EXPECT_TRUE(ListSlices(reply).empty());
    const auto once = ListSlices(reply, true);
    ASSERT_EQ(once.size(), 1u);
    EXPECT_EQ(once[0], reply);
}

TEST(ListWalk, UnclosedListEndsTheWalk)
{
    const auto slices = ListSlices("<list><a>1</a></list><list><a>2</a><list><a>3</a>");
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_EQ(XmlGet("a", slices[1]), "2");
}
