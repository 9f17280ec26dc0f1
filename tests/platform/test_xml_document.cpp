/*
 * Tests XmlDocument's loading and serialising against reference output from
 * testsupport::LibraryXml. The tests cover which texts load, what Xml() and ParseError report
 * after a failure, and how blanks, comments, encodings and entities are handled. They also check
 * that the output equals the library's byte for byte. A parameterised suite covers load outcomes
 * by named case, and fixed texts cover request-shaped and escaping-heavy documents. RandomDocument
 * draws 400 seeded documents, each also checked after a cut at a random point.
 */
#include "platform/AutomationObject.h"
#include "platform/XmlDocument.h"

#include "platform/support/LibraryXml.h"
#include "common/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

using platform::XmlDocument;

// One named text together with whether LoadXml must accept it. The name labels failure messages
// and the generated test instances.
struct LoadCase {
    const char* name;
    const char* text;
    bool loads;
};

class XmlLoad : public testing::TestWithParam<LoadCase> {};

TEST_P(XmlLoad, LoadsOnlyWellFormedNamespaceCorrectText)
{
    XmlDocument doc;
    EXPECT_EQ(doc.LoadXml(GetParam().text), GetParam().loads) << GetParam().name;
    // A failed load must leave no document behind and must give a non-empty reason.
    if (!GetParam().loads) {
        EXPECT_EQ(doc.Xml(), "") << GetParam().name;
        EXPECT_FALSE(doc.ParseError().empty()) << GetParam().name;
    }
}

// Ill-formed, namespace-incorrect and malformed UTF-8 texts must all fail. A DOCTYPE declaring an
// external entity still loads, and a later test checks that its content is not read in.
INSTANTIATE_TEST_SUITE_P(
    Texts, XmlLoad,
    testing::Values(LoadCase{"plain", "<a><b>x</b></a>", true},
                    LoadCase{"namespaced with comment", "<p:a xmlns:p=\"urn:x\"><b>1</b><!-- Contraseña --></p:a>", true},
                    LoadCase{"empty", "", false},
                    LoadCase{"unclosed", "<a><b>x</a>", false},
                    LoadCase{"raw less-than in text", "<a>1<2</a>", false},
                    LoadCase{"empty namespace for a prefix", "<p:a xmlns:p=\"\"/>", false},
                    LoadCase{"undeclared prefix", "<p:a/>", false},
                    LoadCase{"cut in the closing tag", "<a>x</a", false},
                    LoadCase{"cut in a comment after the root", "<a/><!-- c", false},
                    LoadCase{"blanks only", " \r\n ", false},
                    LoadCase{"malformed UTF-8", "<a>\xF1</a>", false},
                    LoadCase{"cut UTF-8 sequence", "<a>\xC3</a>", false},
                    LoadCase{"external entity is not fetched", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><a>&e;</a>",
                             true}),
    casos::PorNombre());

TEST(XmlDocument, SerialisesAsUtf8WithoutDeclarationKeepingComments)
{
    XmlDocument doc;
    // The input has CRLF breaks between elements, an escaped ampersand, and a comment with
    // non-ASCII text.
    ASSERT_TRUE(doc.LoadXml("<ns1:op xmlns:ns1=\"urn:x\">\r\n<arg0>Peñ&amp;a</arg0><!-- Contraseña -->\r\n<arg1></arg1>\r\n</ns1:op>"));
    const std::string xml = doc.Xml();
    // No XML declaration is written, the comment stays in place, the namespace declaration is
    // kept, and the output loads again.
    EXPECT_EQ(xml.find("<?xml"), std::string::npos);
    EXPECT_NE(xml.find("<arg0>Peñ&amp;a</arg0><!-- Contraseña -->"), std::string::npos) << xml;
    EXPECT_NE(xml.find("xmlns:ns1=\"urn:x\""), std::string::npos);
    XmlDocument again;
    EXPECT_TRUE(again.LoadXml(xml));
}

TEST(XmlDocument, DropsBlankNodesBetweenElementsButKeepsBlankValues)
{
    XmlDocument doc;
    // Whitespace-only text between elements is dropped, but the three spaces that form an
    // element's whole content are kept.
    ASSERT_TRUE(doc.LoadXml("<op>\r\n<arg0>   </arg0>\r\n<arg1>a b</arg1>\r\n</op>\r\n"));
    const std::string xml = doc.Xml();
    EXPECT_NE(xml.find("<op><arg0>   </arg0><arg1>a b</arg1></op>"), std::string::npos) << xml;
}

TEST(XmlDocument, ExternalEntitiesAreNotExpanded)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>"));
    // 'root:' would appear only if the referenced file's contents had been substituted for the
    // entity.
    EXPECT_EQ(doc.Xml().find("root:"), std::string::npos);
}

TEST(XmlDocument, ANewLoadReplacesTheOldDocument)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<a/>"));
    // A failed load discards the earlier good document instead of keeping it.
    EXPECT_FALSE(doc.LoadXml("<broken"));
    EXPECT_EQ(doc.Xml(), "");
}

TEST(XmlDocument, IsMadeByItsProgId)
{
    std::uint32_t error = 0;
    // Creation by the ProgId string through ObjectFactory must yield a usable XmlDocument.
    auto doc = platform::ObjectFactory::CreateAs<XmlDocument>("MSXML2.DOMDocument", error);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->LoadXml("<a/>"));
}

TEST(XmlDocument, ReadsTheTextAsUtf8WhateverItsDeclarationSays)
{
    XmlDocument doc;
    // The declaration names ISO-8859-1, but the bytes are read as UTF-8. The output also drops the
    // declaration and ends in a newline.
    ASSERT_TRUE(doc.LoadXml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Peña</a>"));
    EXPECT_EQ(doc.Xml(), "<a>Peña</a>\n");
    ASSERT_TRUE(doc.LoadXml("\xEF\xBB\xBF<a>Peña</a>")); // a byte-order mark is skipped
    EXPECT_EQ(doc.Xml(), "<a>Peña</a>\n");
}

TEST(XmlDocument, SerialisesExactlyAsTheXmlLibrary)
{
    // Each text is loaded and its Xml() compared with LibraryXml's output for the same text. The
    // later entries hold a DOCTYPE, CDATA, a processing instruction, an escaped namespace URI and
    // a declaration.
    const char* const texts[] = {
        // the shapes of the service requests
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n<soap:Header>\r\n"
        "<wsse:Security soap:mustUnderstand=\"1\" xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/"
        "oasis-200401-wss-wssecurity-secext-1.0.xsd\"> \r\n<wsse:UsernameToken wsu:Id=\"UsernameToken-2\" "
        "xmlns:wsu=\"urn:wsu\">\r\n<wsse:Username>u&amp;s&lt;e&gt;r</wsse:Username>\r\n"
        "<wsse:Password Type=\"urn:x#PasswordText\">p\"w'</wsse:Password>\r\n</wsse:UsernameToken>\r\n"
        "</wsse:Security>\r\n</soap:Header>\r\n<soap:Body>\r\n<ns1:op xmlns:ns1=\"urn:ns\">   \r\n"
        "<arg0>farmacia</arg0> <!-- Usuario -->\r\n<arg1>Peña €</arg1><!-- Contraseña -->\r\n<arg2>\r\n"
        "<f_operacion>14/12/2026</f_operacion><!-- Fecha -->\r\n</arg2>\r\n<arg3></arg3>\r\n<arg4>  </arg4>\r\n"
        "</ns1:op>\r\n</soap:Body>\r\n</soap:Envelope>",
        // escaping in text and attributes
        "<a b=\"&lt;&gt;&amp;&quot;&#10;&#13;&#9;ñ'\" c='\"'>x&#13;y\r\nz&gt;&lt;&amp;\"'\ttab</a>",
        // prefixes, default namespace, xml: attributes, nested empty elements
        "<p:a xmlns:p=\"urn:p\" xmlns=\"urn:d\" xml:lang=\"es\"><b p:c=\"1\"><c/></b><d></d></p:a>",
        // a default namespace undeclared below the root
        "<a xmlns=\"urn:d\"><b xmlns=\"\">x</b></a>",
        // top-level comments and blanks around them
        "<!-- antes --><a>1</a><!-- después -->",
        // what the direct writer leaves to the library
        "<!DOCTYPE a [<!ENTITY e \"ee\">]><a>&e;</a>",
        "<a><![CDATA[x<y]]><?pi data?></a>",
        "<a xmlns:q=\"urn:a&amp;b\"/>",
        "<?xml version=\"1.0\"?>\r\n<a/>",
    };
    // One XmlDocument is reused for every text, so each load must fully replace the previous one.
    XmlDocument doc;
    for (const char* text : texts) {
        ASSERT_TRUE(doc.LoadXml(text)) << text << ": " << doc.ParseError();
        const std::optional<std::string> expected = testsupport::LibraryXml(text);
        ASSERT_TRUE(expected.has_value()) << text;
        EXPECT_EQ(doc.Xml(), *expected) << text;
    }
}

namespace {

// Documents drawn at random from the pieces that matter to reading and writing: prefixed and
// default namespaces, attributes, escaped and raw characters, comments, blanks between
// elements, and now and then what the direct writer leaves to the library.
class RandomDocument {
public:
    // A fixed seed makes the sequence of drawn documents repeatable.
    explicit RandomDocument(unsigned seed) : rng_(seed) {}

    // Around one root element, it may add a declaration, a leading comment, a trailing comment and
    // a trailing line break, with chances of 1 in 4, 1 in 3, 1 in 3 and 1 in 2.
    std::string Next()
    {
        std::string text;
        if (Pick(4) == 0)
            text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
        if (Pick(3) == 0)
            text += "<!-- antes -->\r\n";
        std::vector<std::string> scope;
        Element(text, 0, scope);
        if (Pick(3) == 0)
            text += "\r\n<!-- después -->";
        if (Pick(2) == 0)
            text += "\r\n";
        return text;
    }

    // Uniform over 0 to n-1, so n must be at least 1. It is public so the test can draw cut
    // positions from the same generator.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

private:
    // Joins zero to four pieces drawn from plain, escaped and raw characters, including a bare CR
    // and a raw '>'. Raw double quotes are added only outside attributes, since attribute values
    // are wrapped in double quotes.
    std::string Characters(bool attribute)
    {
        static const char* const common[] = {"a", "Peña", "€", " ", "\r\n", "\t", "&amp;", "&lt;", "&gt;", ">", "'",
                                              "&#13;", "&#10;", "&#9;", "&quot;", "&#x20AC;", "]]&gt;", "\r"};
        std::string text;
        for (int n = Pick(5); n > 0; --n) {
            text += common[Pick(int(std::size(common)))];
            if (!attribute && Pick(8) == 0)
                text += '"';
        }
        return text;
    }

    // scope is taken by value, so prefixes declared here reach this element's children but not its
    // siblings or parent.
    void Element(std::string& text, int depth, std::vector<std::string> scope)
    {
        std::string declarations;
        for (const char* prefix : {"p", "q"})
            if (Pick(3) == 0) {
                declarations += std::string(" xmlns:") + prefix + "=\"urn:" + prefix + "\"";
                scope.push_back(prefix);
            }
        if (Pick(4) == 0)
            declarations += " xmlns=\"urn:d\"";
        // When any prefix is in scope, the name takes one half the time. The root is always
        // 'root', and children are arg0 to arg2.
        const std::string name = (!scope.empty() && Pick(2) ? scope[size_t(Pick(int(scope.size())))] + ":" : "")
            + (depth == 0 ? "root" : "arg" + std::to_string(Pick(3)));
        text += '<' + name + declarations;
        const char* const attributes[] = {"x", "y", "xml:lang", "p:z"};
        for (const char* attribute : attributes) {
            const bool prefixed = attribute == std::string("p:z");
            // Each attribute is added with a 1-in-3 chance, each at most once. p:z is skipped
            // unless prefix p is in scope, which keeps the document namespace-correct.
            if (Pick(3) != 0 || (prefixed && std::find(scope.begin(), scope.end(), "p") == scope.end()))
                continue;
            text += std::string(" ") + attribute + "=\"" + Characters(true) + '"';
        }
        // One element in five is written as an empty-element tag.
        if (Pick(5) == 0) {
            text += "/>";
            return;
        }
        text += '>';
        // Zero to four children: nested elements (depth capped at 3), character data, blanks,
        // comments, CDATA sections or processing instructions.
        for (int n = Pick(5); n > 0; --n) {
            switch (Pick(12)) {
            case 0: case 1: case 2: case 3:
                if (depth < 3)
                    Element(text, depth + 1, scope);
                break;
            case 4: case 5: case 6: text += Characters(false); break;
            case 7: case 8: text += "\r\n  "; break;
            case 9: text += "<!-- Contraseña -->"; break;
            case 10: text += "<![CDATA[x<y]]>"; break;
            default: text += "<?pi data?>"; break;
            }
        }
        text += "</" + name + '>';
    }

    std::mt19937 rng_;
};

} // namespace

TEST(XmlDocument, ReadsAndWritesRandomDocumentsAsTheXmlLibrary)
{
    RandomDocument random(20261214);
    XmlDocument doc;
    int written = 0;
    for (int i = 0; i < 400; ++i) {
        const std::string text = random.Next();
        const std::optional<std::string> expected = testsupport::LibraryXml(text);
        // LoadXml must succeed exactly when the library produces output for the same text.
        ASSERT_EQ(doc.LoadXml(text), expected.has_value()) << text << ": " << doc.ParseError();
        if (expected) {
            EXPECT_EQ(doc.Xml(), *expected) << text;
            ++written;
        }
        // A text cut anywhere loads (and reads) exactly as the library reads it.
        const std::string cut = text.substr(0, size_t(random.Pick(int(text.size()))));
        const std::optional<std::string> cutExpected = testsupport::LibraryXml(cut);
        ASSERT_EQ(doc.LoadXml(cut), cutExpected.has_value()) << cut;
        // After a failed load Xml() must be empty, matching value_or("").
        EXPECT_EQ(doc.Xml(), cutExpected.value_or("")) << cut;
    }
    EXPECT_GT(written, 300); // the drawn texts are mostly well-formed, so the writer is exercised
}
