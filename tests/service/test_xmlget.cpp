/*
 * Tests for the plain-text readers that callers use on service replies. XmlGet returns, without
 * decoding, the text between the first exact "<tag>" and the next "</tag>". SecondDError,
 * ResultadoIsTrue and IsBlank are checked against small literal replies. ListSlices splits a reply
 * into views by its list elements, and ListReader must read in one pass exactly what XmlGet reads
 * slice by slice. That equivalence is checked with a table of sparse and malformed replies, with
 * random replies and with tag names that force the slice fallback.
 */
#include "service/XmlGet.h"
#include "common/CaseName.h"

#include <gtest/gtest.h>
#include <random>
#include <span>
#include <string>
#include <vector>
#include <utility>

using service::IsBlank;
using service::ListSlices;
using service::ResultadoIsTrue;
using service::SecondDError;
using service::XmlGet;

// Each case gives the tag as passed, the raw reply and the exact expected content.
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

// The tag name is trimmed of blanks, tabs and line breaks, but matching needs an exact "<tag>".
// Attributes, prefixes, a different case or a self-closing form therefore count as absent, and
// absent gives an empty string. A nested element with the same name ends at the first close.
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

// The search for the second _d_error starts after the first closing tag. A reply with a single
// _d_error, or none, gives empty.
TEST(XmlGet, SecondDErrorIsTheOneAfterTheFirstClosingTag)
{
    EXPECT_EQ(SecondDError("<e><_d_error>uno</_d_error></e><e><_d_error>dos</_d_error></e>"), "dos");
    EXPECT_EQ(SecondDError("<e><_d_error>uno</_d_error></e>"), "");
    EXPECT_EQ(SecondDError("<resultado>true</resultado>"), "");
}

// Only a content that starts with "true" counts, so a leading blank fails and "trueish" passes.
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
// Only an rvalue string is rejected. Lvalue strings and string_view are accepted, because their
// storage outlives the slices.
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

// With cycleWhenNone set, a reply without any list element gives one slice that is the whole
// reply.
TEST(ListWalk, NoListGivesNoCycleOrOneWholeReplyCycle)
{
    const std::string reply = "<return><_d_error>mal</_d_error></return>";
    EXPECT_TRUE(ListSlices(reply).empty());
    const auto once = ListSlices(reply, true);
    ASSERT_EQ(once.size(), 1u);
    EXPECT_EQ(once[0], reply);
}

// The third list has no closing tag, so the walk stops after the second.
TEST(ListWalk, UnclosedListEndsTheWalk)
{
    const auto slices = ListSlices("<list><a>1</a></list><list><a>2</a><list><a>3</a>");
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_EQ(XmlGet("a", slices[1]), "2");
}

// The one-pass reader against the walk read element by element with XmlGet on each slice.
namespace {

using service::ListReader;

using Rows = std::vector<std::vector<std::string>>;

// The reference reading: one row per slice, with each field read by XmlGet within that slice.
Rows BySlices(const std::string& reply, std::span<const std::string_view> tags, bool cycleWhenNone)
{
    Rows rows;
    for (std::string_view slice : ListSlices(reply, cycleWhenNone)) {
        std::vector<std::string>& row = rows.emplace_back();
        for (std::string_view tag : tags)
            row.push_back(XmlGet(tag, slice));
    }
    return rows;
}

// The reading under test. Next advances to the following element and returns false at the end, and
// Field(i) is the value of the i-th tag for the current element.
Rows OnePass(const std::string& reply, std::span<const std::string_view> tags, bool cycleWhenNone)
{
    Rows rows;
    ListReader reader(reply, tags, cycleWhenNone);
    while (reader.Next()) {
        std::vector<std::string>& row = rows.emplace_back();
        for (size_t i = 0; i < tags.size(); ++i)
            row.emplace_back(reader.Field(i));
    }
    return rows;
}

struct ListCase {
    const char* name;
    const char* reply;
    Rows expected; // fields a, b, c of each element
};

class ListReaderTable : public testing::TestWithParam<ListCase> {};

constexpr std::string_view kAbc[] = {"a", "b", "c"};

} // namespace

TEST_P(ListReaderTable, ReadsWhatTheWalkReads)
{
    const ListCase& c = GetParam();
    EXPECT_EQ(OnePass(c.reply, kAbc, false), c.expected) << c.name;
    EXPECT_EQ(BySlices(c.reply, kAbc, false), c.expected) << c.name;
}

// The expected rows show that each closing </list> ends one row. Each row starts after the
// previous closing tag, and its fields are searched from that start to the end of the reply. Stray
// closings therefore add rows that repeat later values, and values found past the last list
// element still count.
INSTANTIATE_TEST_SUITE_P(
    SparseChildren, ListReaderTable,
    testing::Values(
        ListCase{"dense", "<list><a>1</a><b>2</b><c>3</c></list><list><a>4</a><b>5</b><c>6</c></list>",
                 {{"1", "2", "3"}, {"4", "5", "6"}}},
        ListCase{"missing child takes the next element's", "<list><a>1</a></list><list><a>2</a><b>x</b></list>",
                 {{"1", "x", ""}, {"2", "x", ""}}},
        ListCase{"missing child takes a value far ahead",
                 "<list><a>1</a></list><list><a>2</a></list><list><a>3</a></list><list><c>z</c></list>",
                 {{"1", "", "z"}, {"2", "", "z"}, {"3", "", "z"}, {"", "", "z"}}},
        ListCase{"value after the last list element counts",
                 "<list><a>1</a></list><list><a>2</a></list><b>tail</b>", {{"1", "tail", ""}, {"2", "tail", ""}}},
        ListCase{"closing tag before the opening one in the slice",
                 "<list><a>1</a></list></b><list><b>2</b></list>", {{"1", "", ""}, {"", "", ""}}},
        ListCase{"opening tag without closing tag", "<list><a>1</list><list><a>2</a></list>",
                 {{"1</list><list><a>2", "", ""}, {"2", "", ""}}},
        ListCase{"empty element and empty-element tag", "<list><a></a><b/><c>3</c></list>", {{"", "", "3"}}},
        ListCase{"text between elements is part of the next slice",
                 "<list><a>1</a></list><a>between</a><list><b>2</b></list>",
                 {{"1", "2", ""}, {"between", "2", ""}}},
        ListCase{"stray closing list tags", "<list><a>1</a></list></list></list></list><list><a>2</a></list>",
                 {{"1", "", ""}, {"2", "", ""}, {"2", "", ""}, {"2", "", ""}, {"2", "", ""}}},
        ListCase{"unclosed list ends the walk", "<list><a>1</a></list><list><a>2</a><list><a>3</a>",
                 {{"1", "", ""}, {"2", "", ""}}},
        ListCase{"tags with attributes or prefixes are not fields",
                 "<list><a x=\"1\">no</a><p:b>no</p:b><c>3</c></list>", {{"", "", "3"}}},
        ListCase{"nested same name up to the first close", "<list><a>1<a>2</a>3</a></list>", {{"1<a>2", "", ""}}},
        ListCase{"no list element", "<return><a>1</a></return>", {}},
        ListCase{"lone angle brackets", "<list><a><<<</a><b>>></b></list>", {{"<<<", ">>", ""}}}),
    casos::PorNombre());

TEST(ListReader, WithoutAnyListOneCycleReadsTheWholeReply)
{
    const std::string reply = "<return><a>1</a><c>3</c></return>";
    // With cycleWhenNone set, one row is read from the whole reply. Without it there are no rows.
    EXPECT_EQ(OnePass(reply, kAbc, true), (Rows{{"1", "", "3"}}));
    EXPECT_TRUE(OnePass(reply, kAbc, false).empty());
}

TEST(ListReader, TagNamesAreTrimmedAndSourcesTellSharedValues)
{
    const std::string reply = "<list><a>1</a></list><list><b>2</b></list><list><a>3</a><b>4</b></list>";
    // The tags carry blanks and a CR LF that ListReader trims before searching.
    constexpr std::string_view tags[] = {" a ", "b\r\n"};
    ListReader reader(reply, tags);
    ASSERT_TRUE(reader.Next());
    // Source(i) is the offset in the reply where the i-th field's value starts.
    const size_t firstB = reader.Source(1);
    EXPECT_EQ(reader.Field(1), "2");
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.Field(0), "3");
    // The first element has no <b>, so it takes the second element's value from the same offset.
    EXPECT_EQ(reader.Source(1), firstB) << "the same <b> gives both elements their value";
    ASSERT_TRUE(reader.Next());
    EXPECT_NE(reader.Source(1), firstB);
    // Worked offset: the value of <a> in the third element starts 3 bytes past "<a>3".
    EXPECT_EQ(reader.Source(0), reply.find("<a>3") + 3);
    EXPECT_FALSE(reader.Next());
    // Once exhausted, Next keeps returning false.
    EXPECT_FALSE(reader.Next());
}

// Replies made of random pieces, the hostile ones included, read the same both ways.
TEST(ListReader, RandomRepliesReadAsTheWalkReads)
{
    const char* pieces[] = {"<list>", "</list>", "<a>", "</a>", "<b>", "</b>", "<c>", "</c>", "x", "yz",
                            "<", ">", "</", "<a/>", "<list/>", "<b x=\"1\">", "\r\n", "&amp;"};
    // The fixed seed makes the 3000 rounds repeat exactly. Each reply is 0 to 39 random pieces,
    // and both cycle modes are compared.
    std::mt19937 random(20261215);
    for (int round = 0; round < 3000; ++round) {
        std::string reply;
        const int count = int(random() % 40);
        for (int n = 0; n < count; ++n)
            reply += pieces[random() % std::size(pieces)];
        for (bool cycle : {false, true})
            ASSERT_EQ(OnePass(reply, kAbc, cycle), BySlices(reply, kAbc, cycle)) << reply;
    }
}

// A field may bear the walk's own name: it reads the element's content like any other field.
TEST(ListReader, AFieldNamedListReadsLikeTheOthers)
{
    const std::string reply = "<?xml v<list>o\xa2><retur\xff\xff?cionl></list><n<list><list>x</list></list>";
    // The walk's own name is used as a field, and the two readings must still agree.
    constexpr std::string_view tags[] = {"list", "a"};
    EXPECT_EQ(OnePass(reply, tags, false), BySlices(reply, tags, false));
    EXPECT_EQ(OnePass(reply, tags, true).at(0).at(0), "o\xa2><retur\xff\xff?cionl>");
}

// A reply too large for 32-bit places falls back to the slice walk; the rule is the same for a
// name the scan cannot take.
TEST(ListReader, UnusualTagNamesFallBackToTheSliceWalk)
{
    const std::string reply = "<list><a>b>1</a>b></list><list><a>2</a></list>";
    // One tag contains '>' and the other is empty. Both must read exactly as the slice walk reads
    // them.
    constexpr std::string_view tags[] = {"a>b", ""};
    EXPECT_EQ(OnePass(reply, tags, false), BySlices(reply, tags, false));
}
