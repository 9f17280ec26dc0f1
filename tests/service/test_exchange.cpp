/*
 * Tests how a service reply is sorted into one of three outcomes (Answer, ErrorReply, SendFailure)
 * and how a request travels over the wire. SortReply is first checked directly on a table of reply
 * texts. The fixture's Send and Exchange are then run against the simulator `sim`, which can
 * script a fault for a numbered call of an operation and records every request it receives, so
 * each test sends first and inspects `sim.Requests()` afterwards. The remaining tests cover
 * unreachable addresses and released objects: both must end as a SendFailure that carries detail
 * and writes no request copy.
 */
#include "support/ServiceFixture.h"

#include "platform/XmlDocument.h"
#include "service/RequestText.h"
#include "service/SendMedicamentos.h"
#include "service/XmlGet.h"
#include "common/CaseName.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace service;
using testsupport::ServiceFixture;

namespace {

// Builds a getConsultaStock envelope with the Full header, the stock blank layout and no final CR
// LF. Only arg0 to arg3, arg9 (page "1") and arg10 (offset "100") are written, so arg4 to arg8
// never appear in this body.
std::string StockRequest(const ServiceAccount& account, const std::string& gtin)
{
    RequestSpec spec;
    spec.operation = "getConsultaStock";
    spec.form = HeaderForm::Full;
    spec.blanks = kBlanksStock;
    spec.finalCrLf = false;
    spec.argumentLines = {
        ArgLine("arg0", account.cUsuario, "<!-- Usuario-->"),
        ArgLine("arg1", account.cPassword, "<!-- Contraseña-->"),
        ArgLine("arg2", gtin, "<!-- Gtin del medicamento -->"),
        ArgLine("arg3", testsupport::kGlnFarmacia, "<!-- Gln -->"),
        ArgLine("arg9", "1", "<!-- Pagina -->"),
        ArgLine("arg10", "100", "<!-- Offset -->"),
    };
    return BuildRequest(account, spec);
}

// Gives each outcome a printable name, so a mismatch in EXPECT_STREQ shows words rather than enum
// values. "?" is returned for any value the switch does not list.
const char* Name(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Answer: return "Answer";
    case Outcome::ErrorReply: return "ErrorReply";
    case Outcome::SendFailure: return "SendFailure";
    }
    return "?";
}

} // namespace

// ---- sorting of reply texts ----

struct SortCase {
    const char* name;
    const char* reply;
    Outcome outcome;
    // Expected error text of the sorted reply; the rows use "" where no error text is expected.
    const char* errorText;
};

class SortTable : public testing::TestWithParam<SortCase> {};

// Each row checks four things: the outcome, the error text, that `reply.text` holds the input
// unchanged whatever the outcome, and that a SendFailure always carries a non-empty detail.
TEST_P(SortTable, SortsTheReply)
{
    const SortCase& c = GetParam();
    const Reply reply = SortReply(c.reply);
    EXPECT_STREQ(Name(reply.outcome), Name(c.outcome)) << c.name;
    EXPECT_EQ(reply.errorText, c.errorText) << c.name;
    EXPECT_EQ(reply.text, c.reply) << c.name;
    if (reply.outcome == Outcome::SendFailure) {
        EXPECT_FALSE(reply.detail.empty()) << c.name;
    }
}

TEST(SortReply, ARefusedTextKeepsTheParsersReason)
{
    // The inner `<b>` is never closed, so the text is not well-formed XML and the parser refuses
    // it.
    const Reply reply = SortReply("<a><b></a>");
    EXPECT_EQ(reply.outcome, Outcome::SendFailure);
    // An rfind at position 0 returning 0 is a starts-with test: the detail must begin with the
    // fixed prefix.
    EXPECT_EQ(reply.detail.rfind("la respuesta no es XML: ", 0), 0u) << reply.detail;
    // Being longer than the prefix proves the parser's own reason was appended after it.
    EXPECT_GT(reply.detail.size(), std::string("la respuesta no es XML: ").size()) << reply.detail;
}

// A reply of several megabytes is read in pieces: a fault text across their seams comes whole, and a
// reply cut in the middle is still refused.
TEST(SortReply, LargeRepliesReadInPieces)
{
    // 3 * 1024 * 1024 + 17 = 3145745 bytes of 'x' go into a single faultstring.
    const std::string texto(3 * 1024 * 1024 + 17, 'x');
    const std::string sobre = "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body><S:Fault>"
                              "<faultstring>" + texto + "</faultstring></S:Fault></S:Body></S:Envelope>";
    const Reply reply = SortReply(sobre);
    EXPECT_EQ(reply.outcome, Outcome::ErrorReply);
    EXPECT_EQ(reply.errorText, texto);
    EXPECT_EQ(reply.text, sobre);
    // Removing the last 20 characters drops "</S:Envelope>" (13) and the last 7 characters of
    // "</S:Body>", so the text ends in "</S:Fault></". That cut envelope must be refused, not read
    // as a fault.
    EXPECT_EQ(SortReply(sobre.substr(0, sobre.size() - 20)).outcome, Outcome::SendFailure);
}

// Opening tag of a SOAP 1.1 envelope; adjacent string literals join it to the text that follows.
#define ENV "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">"

INSTANTIATE_TEST_SUITE_P(
    Replies, SortTable,
    testing::Values(
        SortCase{"empty", "", Outcome::SendFailure, ""},
        SortCase{"blanks only", " \r\n\t", Outcome::SendFailure, ""},
        SortCase{"html page", "<html><body><h1>Bad Gateway</h1></body></html>", Outcome::SendFailure, ""},
        SortCase{"not xml", "Service Unavailable", Outcome::SendFailure, ""},
        SortCase{"truncated envelope", ENV "<S:Body><r>", Outcome::SendFailure, ""},
        SortCase{"envelope cut in its closing tag", ENV "<S:Body/></S:Envelope", Outcome::SendFailure, ""},
        SortCase{"envelope without body", ENV "<S:Header/></S:Envelope>", Outcome::SendFailure, ""},
        SortCase{"soap 1.2 envelope",
                 "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/></e:Envelope>",
                 Outcome::SendFailure, ""},
        SortCase{"envelope without namespace", "<Envelope><Body/></Envelope>", Outcome::SendFailure, ""},
        SortCase{"fault", ENV "<S:Body><S:Fault><faultcode>S:Server</faultcode><faultstring>Caido &amp; mal</faultstring>"
                              "</S:Fault></S:Body></S:Envelope>",
                 Outcome::ErrorReply, "Caido & mal"},
        SortCase{"fault whose declaration names Latin-1, text already decoded to UTF-8",
                 "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" ENV "<S:Body><S:Fault><faultcode>S:Server</faultcode>"
                 "<faultstring>Contraseña inválida</faultstring></S:Fault></S:Body></S:Envelope>",
                 Outcome::ErrorReply, "Contraseña inválida"},
        SortCase{"fault without faultstring", ENV "<S:Body><S:Fault><faultcode>S:Server</faultcode></S:Fault></S:Body></S:Envelope>",
                 Outcome::ErrorReply, ""},
        SortCase{"d_error", ENV "<S:Body><r><_d_error> No ha informado</_d_error></r></S:Body></S:Envelope>",
                 Outcome::ErrorReply, " No ha informado"},
        SortCase{"blank d_error is an answer", ENV "<S:Body><r><_d_error> \r\n</_d_error><resultado>true</resultado></r>"
                                               "</S:Body></S:Envelope>",
                 Outcome::Answer, ""},
        SortCase{"empty body is an answer", ENV "<S:Body/></S:Envelope>", Outcome::Answer, ""},
        SortCase{"fault after another child of the body",
                 ENV "<S:Header/><S:Body><x/><S:Fault><faultstring>tarde</faultstring></S:Fault></S:Body></S:Envelope>",
                 Outcome::ErrorReply, "tarde"},
        SortCase{"faultstring text in parts",
                 ENV "<S:Body><S:Fault><faultstring>a<![CDATA[<b>]]><i>c</i>&#100;</faultstring>"
                     "<faultstring>otra</faultstring></S:Fault></S:Body></S:Envelope>",
                 Outcome::ErrorReply, "a<b>cd"},
        SortCase{"fault of a second body is not read",
                 ENV "<S:Body><r/></S:Body><S:Body><S:Fault><faultstring>x</faultstring></S:Fault></S:Body></S:Envelope>",
                 Outcome::Answer, ""},
        SortCase{"fault deeper in the body is not a fault",
                 ENV "<S:Body><r><S:Fault><faultstring>x</faultstring></S:Fault></r></S:Body></S:Envelope>",
                 Outcome::Answer, ""},
        SortCase{"answer", ENV "<S:Body><r><resultado>false</resultado></r></S:Body></S:Envelope>", Outcome::Answer, ""}),
    casos::PorNombre());

// ---- the three outcomes against the simulator ----

struct ReplyKindCase {
    const char* name;
    // Scripted for the first getConsultaStock call only.
    tracesim::Fault fault;
    Outcome outcome;
    const char* errorText; // nullptr: not checked
};

class ReplyKinds : public ServiceFixture, public testing::WithParamInterface<ReplyKindCase> {};

// After each kind of fault, a second Send through the same fixture objects must again get an
// Answer. This shows that a dropped connection or a time-out does not leave the client unusable.
TEST_P(ReplyKinds, EndInTheirOutcome)
{
    const ReplyKindCase& c = GetParam();
    // An idle limit of 1000 ms sits between the two delay rows: 100 ms still answers, and 3000 ms
    // must fail.
    account.limits.idle = std::chrono::milliseconds(1000);
    sim.ScriptFault("getConsultaStock", 1, c.fault);
    const Reply reply = Send("getConsultaStock", StockRequest(account, testsupport::kGtin));
    EXPECT_STREQ(Name(reply.outcome), Name(c.outcome)) << c.name << " / " << reply.detail;
    if (c.errorText) {
        EXPECT_EQ(reply.errorText, c.errorText) << c.name;
    }
    // Every fault row, including the dropped connection, still counts as exactly one request
    // received by the simulator.
    ASSERT_EQ(sim.Requests().size(), 1u);

    // The same objects carry on with the next request of the operation.
    const Reply next = Send("getConsultaStock", StockRequest(account, testsupport::kGtin));
    EXPECT_EQ(next.outcome, Outcome::Answer) << c.name << " / " << next.detail;
}

namespace {
// Defaults: text "x", status 0 and no delay. Each value is copied as-is into the fault.
tracesim::Fault MakeFault(tracesim::FaultKind kind, std::string text = "x", int status = 0, int delayMs = 0)
{
    tracesim::Fault fault;
    fault.kind = kind;
    fault.text = std::move(text);
    fault.httpStatus = status;
    fault.delay = std::chrono::milliseconds(delayMs);
    return fault;
}
} // namespace

// The HTTP status alone does not decide the outcome. A SOAP fault is an ErrorReply under both 500
// and 200, and an HTML page or empty body is a SendFailure under either. The expected d_error text
// is the escaped form of the scripted text, not the scripted text itself.
INSTANTIATE_TEST_SUITE_P(
    Simulator, ReplyKinds,
    testing::Values(
        ReplyKindCase{"soap fault in http 500", MakeFault(tracesim::FaultKind::SoapFault, "Servidor caido"),
                      Outcome::ErrorReply, "Servidor caido"},
        ReplyKindCase{"soap fault in http 200", MakeFault(tracesim::FaultKind::SoapFault, "Falla", 200),
                      Outcome::ErrorReply, "Falla"},
        ReplyKindCase{"d_error", MakeFault(tracesim::FaultKind::DError, "Servicio <no> disponible"), Outcome::ErrorReply,
                      "Servicio &lt;no&gt; disponible"},
        ReplyKindCase{"html page in http 500", MakeFault(tracesim::FaultKind::Html, "Error 500"), Outcome::SendFailure,
                      ""},
        ReplyKindCase{"html page in http 200", MakeFault(tracesim::FaultKind::Html, "Mantenimiento", 200),
                      Outcome::SendFailure, ""},
        ReplyKindCase{"empty body", MakeFault(tracesim::FaultKind::Empty), Outcome::SendFailure, ""},
        ReplyKindCase{"empty body in http 500", MakeFault(tracesim::FaultKind::Empty, "", 500), Outcome::SendFailure,
                      ""},
        ReplyKindCase{"dropped connection", MakeFault(tracesim::FaultKind::Drop), Outcome::SendFailure, ""},
        ReplyKindCase{"short delay", MakeFault(tracesim::FaultKind::Delay, "", 0, 100), Outcome::Answer, ""},
        ReplyKindCase{"delay past the idle time-out", MakeFault(tracesim::FaultKind::Delay, "", 0, 3000),
                      Outcome::SendFailure, ""}),
    casos::PorNombre());

class ExchangeTest : public ServiceFixture {};

// A dropped connection yields no reply bytes at all, so `text` stays empty while `detail` explains
// the failure.
TEST_F(ExchangeTest, SendFailureKeepsTheTransportsDetail)
{
    sim.ScriptFault("getConsultaStock", 1, MakeFault(tracesim::FaultKind::Drop));
    const Reply reply = Send("getConsultaStock", StockRequest(account, testsupport::kGtin));
    ASSERT_EQ(reply.outcome, Outcome::SendFailure);
    EXPECT_FALSE(reply.detail.empty());
    EXPECT_TRUE(reply.text.empty());
}

// Checks the bytes and headers the simulator actually received for one stock request.
TEST_F(ExchangeTest, SendsTheHeadersAndTheSerialisedBody)
{
    const std::string cXml = StockRequest(account, testsupport::kGtin);
    const Reply reply = Send("getConsultaStock", cXml);
    EXPECT_EQ(reply.outcome, Outcome::Answer) << reply.detail;

    const auto requests = sim.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const tracesim::RecordedRequest& r = requests[0];
    platform::XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(cXml));
    // The body sent is what XmlDocument writes after loading the built text, not the built text
    // itself. Any change to that load-and-write path shows up here.
    EXPECT_EQ(r.body, doc.Xml());
    // Comments must survive that round trip.
    EXPECT_NE(r.body.find("<!-- Contraseña-->"), std::string::npos); // comments go out with the body
    EXPECT_EQ(r.contentType, "text/xml;charset=UTF-8");
    // SOAPAction is the account URL followed by "/" and the operation name.
    EXPECT_EQ(r.soapAction, account.cUrl + "/getConsultaStock");
    ASSERT_EQ(r.headers.count("Connection"), 1u);
    EXPECT_EQ(r.headers.find("Connection")->second, "Keep-Alive");
    ASSERT_EQ(r.headers.count("Content-Length"), 1u);
    // Content-Length must equal the byte size of the body as received.
    EXPECT_EQ(r.headers.find("Content-Length")->second, std::to_string(r.body.size()));
    EXPECT_EQ(r.args.at("arg2"), testsupport::kGtin);
    EXPECT_EQ(r.wsseUsername, "wsuser");
}

// The simulator sees the client's port. One port across all five requests means a single
// kept-alive connection was reused.
TEST_F(ExchangeTest, ABatchKeepsOneConnection)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(Send("getConsultaStock", StockRequest(account, testsupport::kGtin)).outcome, Outcome::Answer);
    const auto requests = sim.Requests();
    ASSERT_EQ(requests.size(), 5u);
    for (const auto& r : requests)
        EXPECT_EQ(r.remotePort, requests[0].remotePort);
}

// Runs the simulator under the path "/ws/service", so the account URL the fixture builds from it
// ends in "/service".
class EndpointTest : public ServiceFixture {
protected:
    EndpointTest() : ServiceFixture(Options()) {}
    static tracesim::Options Options()
    {
        tracesim::Options options;
        options.path = "/ws/service";
        return options;
    }
};

// The outcome of this Send is ignored; only the recorded request matters. Its SOAPAction is built
// from the URL plus the operation, while the HTTP path stays the URL's own path.
TEST_F(EndpointTest, SoapActionIsTheEndpointFollowedByTheOperation)
{
    ASSERT_TRUE(account.cUrl.ends_with("/service"));
    RegistroMedicamento r;
    Send("sendMedicamentos", RequestSendMedicamentos(account, r, HeaderForm::Plain, kBlanksSales));
    const auto requests = sim.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].soapAction, account.cUrl + "/sendMedicamentos");
    EXPECT_EQ(requests[0].path, "/ws/service");
}

// Calls Exchange directly with altered copies of the account. A wrong WS-Security header password
// and a wrong body password each yield an ErrorReply, and their texts differ.
TEST_F(ExchangeTest, AuthenticationFailuresAreErrorReplies)
{
    ServiceAccount wrongHeader = account;
    wrongHeader.cWssePassword = "otra";
    Reply reply = Exchange(objects, wrongHeader, "getConsultaStock", StockRequest(wrongHeader, testsupport::kGtin), copies);
    EXPECT_EQ(reply.outcome, Outcome::ErrorReply);
    EXPECT_EQ(reply.errorText, "The security token could not be authenticated or authorized");

    ServiceAccount wrongBody = account;
    wrongBody.cPassword = "otra";
    reply = Exchange(objects, wrongBody, "getConsultaStock", StockRequest(wrongBody, testsupport::kGtin), copies);
    EXPECT_EQ(reply.outcome, Outcome::ErrorReply);
    EXPECT_EQ(reply.errorText, "Usuario o contraseña incorrectos");
}

// ---- addresses that cannot be reached ----

namespace {

// A loopback port bound but not listening: connections to it are refused.
class ClosedPort {
public:
    // Binding to port 0 on loopback lets the kernel choose a free port, which getsockname then
    // reads back. Because listen is never called, connections to that port are refused. The port
    // stays taken by this socket until the destructor closes it.
    ClosedPort()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~ClosedPort() { ::close(fd_); }
    int Port() const { return port_; }

private:
    // Socket kept open for the object's lifetime so the port is not handed out again.
    int fd_ = -1;
    int port_ = 0;
};

} // namespace

struct AddressCase {
    const char* name;
    std::string url; // "{closed}" stands for a closed loopback port
};

class Unreachable : public ServiceFixture, public testing::WithParamInterface<AddressCase> {};

// Each address must fail quickly with detail, and nothing must reach the simulator.
TEST_P(Unreachable, IsASendFailureWithDetail)
{
    ClosedPort closed;
    std::string url = GetParam().url;
    if (const auto at = url.find("{closed}"); at != std::string::npos)
        url.replace(at, 8, std::to_string(closed.Port()));
    account.cUrl = url;
    // A request copy is asked for, so these failures run with copy writing enabled.
    copies.requestCopy = "Prueba_Req.xml";
    const auto started = std::chrono::steady_clock::now();
    const Reply reply = Send("getConsultaStock", StockRequest(account, testsupport::kGtin));
    EXPECT_EQ(reply.outcome, Outcome::SendFailure) << GetParam().name;
    EXPECT_FALSE(reply.detail.empty()) << GetParam().name;
    // The 3-second bound keeps a refused connection or an unresolvable name from hanging on a long
    // time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << GetParam().name;
    EXPECT_TRUE(sim.Requests().empty());
}

// The ".invalid" names are reserved and never resolve. The last three rows fail before any
// connection is tried: an empty address, a missing ':' after the scheme, and a scheme other than
// http/https.
INSTANTIATE_TEST_SUITE_P(
    Addresses, Unreachable,
    testing::Values(AddressCase{"closed loopback port", "http://127.0.0.1:{closed}/service"},
                    AddressCase{"reserved unresolvable name", "http://nonexistent.invalid/service"},
                    AddressCase{"reserved name with port", "https://ws.nonexistent.invalid:8443/service"},
                    AddressCase{"empty address", ""},
                    AddressCase{"malformed address", "http//127.0.0.1/service"},
                    AddressCase{"other scheme", "ftp://127.0.0.1/service"}),
    casos::PorNombre());

// An empty URL fails before sending, so no copy file appears in the test folder even though one
// was requested.
TEST_F(ExchangeTest, FailureBeforeTheSendWritesNoRequestCopy)
{
    account.cUrl = "";
    copies.requestCopy = "Prueba_Req.xml";
    EXPECT_EQ(Send("getConsultaStock", StockRequest(account, testsupport::kGtin)).outcome, Outcome::SendFailure);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Prueba_Req.xml"));
}

TEST_F(ExchangeTest, ObjectsNotCreatedIsASendFailure)
{
    // With the objects released, Send must report a SendFailure instead of using them.
    objects.Release();
    EXPECT_EQ(Send("getConsultaStock", StockRequest(account, testsupport::kGtin)).outcome, Outcome::SendFailure);
}
