#include "platform/AutomationObject.h"
#include "platform/XmlDocument.h"

#include <gtest/gtest.h>

using platform::XmlDocument;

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
    if (!GetParam().loads) {
        EXPECT_EQ(doc.Xml(), "") << GetParam().name;
        EXPECT_FALSE(doc.ParseError().empty()) << GetParam().name;
    }
}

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
    [](const testing::TestParamInfo<LoadCase>& info) { return "case" + std::to_string(info.index); });

TEST(XmlDocument, SerialisesAsUtf8WithoutDeclarationKeepingComments)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<ns1:op xmlns:ns1=\"urn:x\">\r\n<arg0>Peñ&amp;a</arg0><!-- Contraseña -->\r\n<arg1></arg1>\r\n</ns1:op>"));
    const std::string xml = doc.Xml();
    EXPECT_EQ(xml.find("<?xml"), std::string::npos);
    EXPECT_NE(xml.find("<arg0>Peñ&amp;a</arg0><!-- Contraseña -->"), std::string::npos) << xml;
    EXPECT_NE(xml.find("xmlns:ns1=\"urn:x\""), std::string::npos);
    XmlDocument again;
    EXPECT_TRUE(again.LoadXml(xml));
}

TEST(XmlDocument, DropsBlankNodesBetweenElementsButKeepsBlankValues)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<op>\r\n<arg0>   </arg0>\r\n<arg1>a b</arg1>\r\n</op>\r\n"));
    const std::string xml = doc.Xml();
    EXPECT_NE(xml.find("<op><arg0>   </arg0><arg1>a b</arg1></op>"), std::string::npos) << xml;
}

TEST(XmlDocument, ExternalEntitiesAreNotExpanded)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>"));
    EXPECT_EQ(doc.Xml().find("root:"), std::string::npos);
}

TEST(XmlDocument, ANewLoadReplacesTheOldDocument)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<a/>"));
    EXPECT_FALSE(doc.LoadXml("<broken"));
    EXPECT_EQ(doc.Xml(), "");
}

TEST(XmlDocument, IsMadeByItsProgId)
{
    std::uint32_t error = 0;
    auto doc = platform::ObjectFactory::CreateAs<XmlDocument>("MSXML2.DOMDocument", error);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->LoadXml("<a/>"));
}

TEST(XmlDocument, ReadsTheTextAsUtf8WhateverItsDeclarationSays)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Peña</a>"));
    EXPECT_EQ(doc.Xml(), "<a>Peña</a>\n");
    ASSERT_TRUE(doc.LoadXml("\xEF\xBB\xBF<a>Peña</a>")); // a byte-order mark is skipped
    EXPECT_EQ(doc.Xml(), "<a>Peña</a>\n");
}
