// The exchange under a hostile world: requests that do not load are never posted, replies are
// bounded in size and time, the no-data limit runs only once connected, and the copies are
// written safely with their password elements masked.
#include "support/ServiceFixture.h"

#include "platform/Cp1252.h"
#include "service/Copies.h"
#include "service/RequestText.h"
#include "service/SendMedicamentos.h"
#include "common/CaseName.h"

#include <fstream>
#include <functional>
#include <sys/stat.h>

using namespace service;
using testsupport::ReadFile;
using testsupport::ServiceFixture;

namespace {

// A minimal sale record: the serial, the GTIN and event 111, in the sales screen's form.
std::string SaleRequest(const ServiceAccount& account, const std::string& serial)
{
    RegistroMedicamento r;
    r.numero_serial = serial;
    r.gtin = testsupport::kGtin;
    r.id_evento = "111";
    return RequestSendMedicamentos(account, r, HeaderForm::Plain, kBlanksSales);
}

// The fault's text defaults to "x" and its delay to zero, for the kinds that use neither.
tracesim::Fault MakeFault(tracesim::FaultKind kind, int delayMs = 0, std::string text = "x")
{
    tracesim::Fault fault;
    fault.kind = kind;
    fault.delay = std::chrono::milliseconds(delayMs);
    fault.text = std::move(text);
    return fault;
}

} // namespace

// ---- a request that does not load as XML ----

struct NotLoadingCase {
    const char* name;
    // Each case spoils one input: the serial, the WS-Security password or the namespace setting.
    // The cause is a fragment that the failure's detail must contain.
    std::string serial;        // numero_serial
    std::string wssePassword;
    std::string nameSpace;
    const char* cause;         // part of the detail
};

class NotLoading : public ServiceFixture, public testing::WithParamInterface<NotLoadingCase> {};

TEST_P(NotLoading, IsNeverPostedNorCopiedAndNamesTheCause)
{
    const NotLoadingCase& c = GetParam();
    // The request is checked as XML before any connection. A failure gives SendFailure with
    // requestRefused set, and neither the simulator nor the request copy sees it.
    account.cWssePassword = c.wssePassword;
    account.cNamespace = c.nameSpace;
    copies.requestCopy = "SendVentas_Req.xml";
    const Reply reply = Send(kOpSendMedicamentos, SaleRequest(account, c.serial));
    EXPECT_EQ(reply.outcome, Outcome::SendFailure);
    EXPECT_TRUE(reply.requestRefused);
    EXPECT_NE(reply.detail.find(c.cause), std::string::npos) << reply.detail;
    EXPECT_TRUE(sim.Requests().empty());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / copies.requestCopy));
}

// The NUL case builds its password with an explicit length of 7, so the NUL survives into the
// string. An empty namespace makes the request fail to load.
INSTANTIATE_TEST_SUITE_P(
    Requests, NotLoading,
    testing::Values(
        NotLoadingCase{"control character in the serial", "AB\x1D" "12", "wspass", "urn:x",
                       "U+001D no admitido por XML en <numero_serial>"},
        NotLoadingCase{"NUL in a setting", "S1", std::string("ws\0pass", 7), "urn:x",
                       "U+0000 no admitido por XML en <wsse:Password>"},
        NotLoadingCase{"bytes that are not UTF-8", "S\xF1", "wspass", "urn:x", "no es UTF-8 en <numero_serial>"},
        NotLoadingCase{"non-character", "S\xEF\xBF\xBF", "wspass", "urn:x", "U+FFFF no admitido"},
        NotLoadingCase{"no namespace setting", "S1", "wspass", "", "la solicitud no es XML v\xC3\xA1lido: "}),
    casos::PorNombre());

TEST_F(ServiceFixture, TabsLineBreaksAndAccentsStillLoadAndGoOut)
{
    // Tab, CR LF and an accented letter are valid XML text, so the request is not refused and
    // reaches the simulator.
    const Reply reply = Send(kOpSendMedicamentos, SaleRequest(account, "A\tB\r\nÑ"));
    EXPECT_FALSE(reply.requestRefused) << reply.detail;
    EXPECT_EQ(sim.Requests().size(), 1u);
}

// ---- limits of a reply ----

struct LimitCase {
    const char* name;
    tracesim::Fault fault;
    platform::HttpLimits limits;
    // A null detail means the reply must not end in a SendFailure.
    const char* detail; // part of the failure's detail; nullptr: an answer is expected
};

class ReplyLimits : public ServiceFixture, public testing::WithParamInterface<LimitCase> {};

// The fault is scripted on the first sale only. The sale that follows on the same fixture objects
// must then go through normally, so a limit failure must leave the objects usable.
TEST_P(ReplyLimits, EndInASendFailureAndTheObjectsCarryOn)
{
    const LimitCase& c = GetParam();
    account.limits = c.limits;
    sim.ScriptFault(kOpSendMedicamentos, 1, c.fault);
    const Reply reply = Send(kOpSendMedicamentos, SaleRequest(account, "S1"));
    if (!c.detail) {
        EXPECT_NE(reply.outcome, Outcome::SendFailure) << reply.detail;
    } else {
        EXPECT_EQ(reply.outcome, Outcome::SendFailure);
        EXPECT_NE(reply.detail.find(c.detail), std::string::npos) << reply.detail;
    }
    EXPECT_EQ(sim.Requests().size(), 1u);
    const Reply next = Send(kOpSendMedicamentos, SaleRequest(account, "S2"));
    EXPECT_NE(next.outcome, Outcome::SendFailure) << c.name << " / " << next.detail;
}

namespace {
// The connect limit is fixed at 5 s. The default reply cap is 64 << 20 = 67108864 bytes.
platform::HttpLimits Limits(int idleMs, int totalMs, size_t maxReply = size_t(64) << 20)
{
    platform::HttpLimits limits;
    limits.connect = std::chrono::milliseconds(5000);
    limits.idle = std::chrono::milliseconds(idleMs);
    limits.total = std::chrono::milliseconds(totalMs);
    limits.maxReply = maxReply;
    return limits;
}
} // namespace

// In the trickle case a byte every 50 ms stays under the 3000 ms no-data limit, so only the 700 ms
// total ends it. The endless body trips the 1048576-byte cap. A 4000-character error text exceeds
// the 2048-byte cap. A 1500 ms silence exceeds the 200 ms no-data limit. A 50 ms delay passes all
// limits.
INSTANTIATE_TEST_SUITE_P(
    Simulator, ReplyLimits,
    testing::Values(
        LimitCase{"a trickle that each byte keeps alive", MakeFault(tracesim::FaultKind::Trickle, 50),
                  Limits(3000, 700), "timed out"},
        LimitCase{"an endless body", MakeFault(tracesim::FaultKind::Endless), Limits(2000, 20000, 1 << 20),
                  "Reply larger than 1048576 bytes"},
        LimitCase{"an announced body over the cap", MakeFault(tracesim::FaultKind::DError, 0, std::string(4000, 'e')),
                  Limits(2000, 20000, 2048), "Reply larger than 2048 bytes"},
        LimitCase{"no data", MakeFault(tracesim::FaultKind::Delay, 1500), Limits(200, 20000), "no data for 200 ms"},
        LimitCase{"a reply within every limit", MakeFault(tracesim::FaultKind::Delay, 50), Limits(2000, 20000, 8192),
                  nullptr}),
    casos::PorNombre());

TEST_F(ServiceFixture, TheWholeExchangeLimitCoversAReplyThatKeepsComing)
{
    // A byte every 20 ms keeps the 3000 ms no-data limit from firing. The total limit of 600 ms is
    // the one that must end the exchange.
    account.limits = Limits(3000, 600);
    sim.ScriptFault(kOpSendMedicamentos, 1, MakeFault(tracesim::FaultKind::Trickle, 20));
    const auto start = std::chrono::steady_clock::now();
    const Reply reply = Send(kOpSendMedicamentos, SaleRequest(account, "S1"));
    EXPECT_EQ(reply.outcome, Outcome::SendFailure);
    // Bytes kept coming faster than the no-data limit: only the whole-exchange limit ended it.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600));
    EXPECT_EQ(reply.detail.find("no data"), std::string::npos) << reply.detail;
}

// ---- copies ----

class Copies : public ServiceFixture {};

// Links to a victim file are planted under both copy names. The copies must replace the links
// instead of writing through them.
TEST_F(Copies, AreReadableByOwnerAndGroupOnlyAndReplaceAPlantedLink)
{
    const std::filesystem::path victim = folder.Path() / "victim.txt";
    { std::ofstream(victim) << "keep"; }
    std::filesystem::create_symlink(victim, folder.Path() / "SendVentas_Req.xml");
    std::filesystem::create_symlink(victim, folder.Path() / "SendVentas_Res.xml");
    copies.requestCopy = "SendVentas_Req.xml";
    copies.replyCopy = "SendVentas_Res.xml";
    // With umask 0, a mode of 0640 proves the writer sets the permissions itself.
    const mode_t old = ::umask(0);
    const Reply reply = Send(kOpSendMedicamentos, SaleRequest(account, "S1"));
    ::umask(old);
    ASSERT_NE(reply.outcome, Outcome::SendFailure) << reply.detail;

    EXPECT_EQ(ReadFile(victim), "keep");
    for (const char* name : {"SendVentas_Req.xml", "SendVentas_Res.xml"}) {
        const std::filesystem::path copy = folder.Path() / name;
        EXPECT_FALSE(std::filesystem::is_symlink(copy)) << name;
        struct stat st {};
        ASSERT_EQ(::stat(copy.c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0640u) << name;
        // Each copy ends with a single 0x1A byte.
        EXPECT_EQ(ReadFile(copy).back(), '\x1A') << name;
    }
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++files;
    // The folder should hold only the victim and the two copies.
    EXPECT_EQ(files, 3); // no temporary file left beside them
}

TEST_F(Copies, AReplyKeepsEveryByteButTheContentsOfThePasswordElementsItEchoes)
{
    // The password contains &, < and >, so its echo appears entity-encoded.
    account.cPassword = "cl&ve<1>";
    std::string gathered;
    copies.replyCopy = "SendVentasBri_Res.xml";
    copies.gathered = &gathered;
    // A service that echoes the request's password elements, and the password in a text of its own.
    const std::string echo = "<eco><wsse:Password Type=\"t\">wspass</wsse:Password><arg1>farmacia</arg1>"
                             "<arg2>cl&amp;ve&lt;1&gt;</arg2></eco><nota>clave cl&amp;ve&lt;1&gt; 2026</nota>";
    sim.ScriptFault(kOpSendMedicamentos, 0, MakeFault(tracesim::FaultKind::Extra, 0, echo));
    const Reply reply = Send(kOpSendMedicamentos, SaleRequest(account, "S1"));
    ASSERT_NE(reply.outcome, Outcome::SendFailure) << reply.detail;
    // reply.text is left unmasked; only the copy and the gathered text are masked.
    const size_t at = reply.text.find(echo);
    ASSERT_NE(at, std::string::npos); // the sorting still sees the reply as received

    // Only the contents of the echoed wsse:Password and arg2 become eight asterisks. The user in
    // arg1 and the password inside free text stay as they are. The file copy is CP1252 plus 0x1A,
    // while the gathered text stays UTF-8 with no marker.
    std::string expected = reply.text;
    expected.replace(at, echo.size(),
                     "<eco><wsse:Password Type=\"t\">********</wsse:Password><arg1>farmacia</arg1>"
                     "<arg2>********</arg2></eco><nota>clave cl&amp;ve&lt;1&gt; 2026</nota>");
    EXPECT_EQ(ReadFile(folder.Path() / copies.replyCopy), platform::Utf8ToCp1252(expected) + '\x1A');
    EXPECT_EQ(gathered, expected);
}

// Between two requests of one set of objects, whatever happens to the copy's name, the second request's
// copy is written under it, whole, and through nothing else.
TEST_F(Copies, EachRequestIsCopiedUnderTheNameWhateverTookItsPlaceSinceTheLast)
{
    // Each case disturbs the copy between the second and third requests. victimAfter gives the
    // expected start of the victim's text after the third request; null means the victim is not
    // checked.
    const std::filesystem::path victim = folder.Path() / "victim.txt";
    const std::filesystem::path other = folder.Path() / "other.xml";
    std::filesystem::path copy; // the case's own copy
    struct Case {
        const char* name;
        std::function<void()> between;
        const char* victimAfter; // the victim file's text after the second request; null: no victim
    } cases[] = {
        {"nothing", [] {}, nullptr},
        {"removed", [&] { std::filesystem::remove(copy); }, nullptr},
        {"a planted link",
         [&] {
             std::filesystem::remove(copy);
             std::filesystem::create_symlink(victim, copy);
         },
         "keep"},
        {"a second link to it",
         [&] {
             std::filesystem::remove(victim);
             std::filesystem::create_hard_link(copy, victim);
         },
         "first"},
        {"another file renamed over it",
         [&] {
             { std::ofstream(other) << std::string(5000, '~'); }
             std::filesystem::rename(other, copy);
         },
         nullptr},
        {"cut by someone", [&] { std::filesystem::resize_file(copy, 10); }, nullptr},
    };
    // The counter is shared by all cases and grows by 3 per case. Worked case: the first case
    // writes Req0.xml with LONGSERIAL1, LONGSERIAL2 and S3, and the second case writes Req3.xml.
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        copies.requestCopy = "Req" + std::to_string(serial) + ".xml";
        copy = folder.Path() / copies.requestCopy;
        { std::ofstream(victim) << "keep"; }
        for (int request = 0; request < 2; ++request) { // the first makes the file, the second keeps it open
            const std::string first = "LONGSERIAL" + std::to_string(++serial);
            ASSERT_NE(Send(kOpSendMedicamentos, SaleRequest(account, first)).outcome, Outcome::SendFailure);
            ASSERT_NE(ReadFile(copy).find(first), std::string::npos);
        }
        { std::fstream(copy, std::ios::in | std::ios::out) << "first"; } // its start, in place
        c.between();
        const std::string second = "S" + std::to_string(++serial);
        ASSERT_NE(Send(kOpSendMedicamentos, SaleRequest(account, second)).outcome, Outcome::SendFailure);

        EXPECT_FALSE(std::filesystem::is_symlink(copy));
        const std::string text = ReadFile(copy);
        EXPECT_NE(text.find("<numero_serial>" + second + "</numero_serial>"), std::string::npos) << text;
        // Leftovers from the longer serials or from the 5000-byte file would show that the old
        // content was not fully replaced. The single 0x1A at the very end shows the copy is whole.
        EXPECT_EQ(text.find("LONGSERIAL"), std::string::npos) << text;
        EXPECT_EQ(text.find("~~~~"), std::string::npos);
        EXPECT_EQ(text.find('\x1A'), text.size() - 1);
        if (c.victimAfter)
            EXPECT_EQ(ReadFile(victim).substr(0, 5), c.victimAfter);
    }
}
