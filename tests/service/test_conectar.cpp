/*
 * Tests Conectar and the object factory behind it. The factory is told to fail the next creations
 * of a prog id with a given error code. One failure is retried and succeeds. Two failures give
 * false and one alert titled "Attention" that names the prog id and the error. An HTTP failure
 * stops before the XML object is tried. The last tests check that prog ids match regardless of
 * case and how error codes are turned into text.
 */
#include "service/Conectar.h"

#include "platform/AutomationObject.h"
#include "common/CaseName.h"

#include <gtest/gtest.h>

using namespace service;
using platform::ObjectFactory;

namespace {

struct Alerts {
    std::vector<std::pair<std::string, std::string>> shown;
    // Returns a callback that records each alert into shown, in order.
    AlertBox Box()
    {
        return [this](const std::string& text, const std::string& title) { shown.emplace_back(text, title); };
    }
};

class ConectarTest : public testing::Test {
protected:
    // Queued failures not consumed by a test are cleared here, so they cannot fail the next test's
    // creations.
    void TearDown() override { ObjectFactory::ClearFailures(); }
    Alerts alerts;
    ServiceObjects objects;
};

} // namespace

TEST_F(ConectarTest, CreatesBothObjects)
{
    EXPECT_TRUE(Conectar(objects, alerts.Box()));
    EXPECT_TRUE(objects.Ready());
    EXPECT_TRUE(alerts.shown.empty());
}

struct FailureCase {
    const char* name;
    const char* progId;
    int failures;
    std::uint32_t code;
    bool result;
    const char* message; // nullptr: no message
    bool httpMade;
    bool xmlMade;
};

class ConectarFailures : public ConectarTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(ConectarFailures, RetryOnceThenAlert)
{
    const FailureCase& c = GetParam();
    ObjectFactory::FailNext(c.progId, c.failures, c.code);
    // Each case's name is added to every failing expectation to identify the row.
    EXPECT_EQ(Conectar(objects, alerts.Box()), c.result) << c.name;
    if (c.message) {
        ASSERT_EQ(alerts.shown.size(), 1u) << c.name;
        EXPECT_EQ(alerts.shown[0].first, c.message) << c.name;
        EXPECT_EQ(alerts.shown[0].second, "Attention") << c.name;
    } else {
        EXPECT_TRUE(alerts.shown.empty()) << c.name;
    }
    // A twice-failed HTTP object leaves both pointers null; a twice-failed XML object leaves the
    // HTTP object created.
    EXPECT_EQ(objects.oHttp != nullptr, c.httpMade) << c.name;
    EXPECT_EQ(objects.oXmlDoc != nullptr, c.xmlMade) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Creation, ConectarFailures,
    testing::Values(
        FailureCase{"http fails once: second attempt works", "Microsoft.XMLHTTP", 1, platform::kRegdbEClassNotReg, true,
                    nullptr, true, true},
        FailureCase{"http fails twice: class not registered", "Microsoft.XMLHTTP", 2, platform::kRegdbEClassNotReg,
                    false, "Error en la creacion del objeto Microsoft.XMLHTTP : REGDB_E_CLASSNOTREG", false, false},
        FailureCase{"http fails twice: bad class string", "Microsoft.XMLHTTP", 2, platform::kCoEClassString, false,
                    "Error en la creacion del objeto Microsoft.XMLHTTP : CO_E_CLASSSTRING", false, false},
        FailureCase{"xml fails once", "MSXML2.DOMDocument", 1, 0x80070005u, true, nullptr, true, true},
        FailureCase{"xml fails twice: other code in hexadecimal", "MSXML2.DOMDocument", 2, 0x80070005u, false,
                    "Error en la creacion del objeto MSXML2.DOMDocument : 0x80070005", true, false}),
    casos::PorNombre());

// Two HTTP failures end Conectar before it tries the XML object, so the queued XML failure is
// still pending afterwards.
TEST_F(ConectarTest, NoXmlAttemptWhenHttpFailed)
{
    ObjectFactory::FailNext("Microsoft.XMLHTTP", 2);
    ObjectFactory::FailNext("MSXML2.DOMDocument", 1, 0x80004005u);
    EXPECT_FALSE(Conectar(objects, alerts.Box()));
    ASSERT_EQ(alerts.shown.size(), 1u);
    // The XML failure is still pending: it was never consumed.
    std::uint32_t error = 0;
    // Consuming the XML failure now, with its injected code, proves it was never reached.
    EXPECT_EQ(ObjectFactory::CreateAs<platform::XmlDocument>("MSXML2.DOMDocument", error), nullptr);
    EXPECT_EQ(error, 0x80004005u);
}

TEST(ObjectFactory, ProgIdsMatchWithoutCaseAndUnknownOnesFail)
{
    std::uint32_t error = 0;
    // A lower-case prog id still creates the object; an unknown one gives CO_E_CLASSSTRING; asking
    // for an HttpRequest from the DOMDocument prog id gives null.
    EXPECT_NE(ObjectFactory::CreateAs<platform::HttpRequest>("microsoft.xmlhttp", error), nullptr);
    EXPECT_EQ(ObjectFactory::Create("No.Such.Object", error), nullptr);
    EXPECT_EQ(platform::AutomationErrorText(error), "CO_E_CLASSSTRING");
    EXPECT_EQ(ObjectFactory::CreateAs<platform::HttpRequest>("MSXML2.DOMDocument", error), nullptr);
}

TEST(ObjectFactory, ErrorTextOfUncommonCodesIsEightLowerCaseHexDigits)
{
    // 0x1 is zero-padded to 0x00000001, and the hex digits are lower case.
    EXPECT_EQ(platform::AutomationErrorText(0x8000FFFFu), "0x8000ffff");
    EXPECT_EQ(platform::AutomationErrorText(0x1u), "0x00000001");
}
