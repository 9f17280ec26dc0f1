/*
 * Tests how passwords are masked in request and reply texts and how copies of exchanges are
 * written to disk. Parameter tables feed MaskPasswords an operation and a text, and expect only
 * that operation's password argument (arg1 or arg2) and the WS-Security Password element, judged
 * by its namespace, to become eight asterisks. Fixture tests send through the simulator and read
 * the copy files back: masked text in Windows-1252 with one 0x1A byte at the end, replaced on each
 * write, gathered across replies, and logged when the folder is missing. The race tests fork
 * writer processes, hold one in mid-write through a hook and two pipes, and expect one text whole
 * with mode 0640.
 */
#include "support/ServiceFixture.h"

#include "platform/Cp1252.h"
#include "service/Copies.h"
#include "service/RequestText.h"
#include "service/SendMedicamentos.h"
#include "service/TransaccionesRequests.h"
#include "LogCapture.h"
#include "common/CaseName.h"

#include <chrono>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace service;
using testsupport::ReadFile;
using testsupport::ServiceFixture;

namespace {

// The content of the first element opened exactly as `open`, up to `close`.
std::string Between(const std::string& text, const std::string& open, const std::string& close)
{
    // When `open` is absent, the marker "<absent>" is returned so that a comparison fails visibly.
    // When `close` is not found, find gives npos and the length covers the rest of the text.
    const size_t start = text.find(open);
    if (start == std::string::npos)
        return "<absent>";
    // For example, Between("<arg1>v1</arg1>", "<arg1>", "</arg") gives from = 6 and close at 8, so
    // it returns "v1".
    const size_t from = start + open.size();
    return text.substr(from, text.find(close, from) - from);
}

} // namespace

// One row per operation. passwordArg is the index of the argument that carries the account
// password for that operation.
struct MaskCase {
    const char* operation;
    int passwordArg;
};

class MaskTable : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskTable, MasksHeaderAndBodyPasswordsOnly)
{
    ServiceAccount account;
    account.cPassword = "secreta";
    account.cWssePassword = "wsclave";
    account.cWsseUsuario = "wsuser";
    account.cUsuario = "farmacia";
    // Each form is built and checked, so masking must hold whatever header BuildRequest writes for
    // it.
    const MaskCase& c = GetParam();
    for (HeaderForm form : {HeaderForm::Full, HeaderForm::Plain}) {
        RequestSpec spec;
        spec.operation = c.operation;
        spec.form = form;
        // Arguments arg0 to arg3 are built with the password at passwordArg and "v<i>" elsewhere.
        // arg10 shares the prefix "arg1" and must survive unmasked.
        for (int i = 0; i < 4; ++i)
            spec.argumentLines.push_back(
                ArgLine("arg" + std::to_string(i), i == c.passwordArg ? account.cPassword : "v" + std::to_string(i)));
        spec.argumentLines.push_back(ArgLine("arg10", "diez"));
        const std::string masked = MaskPasswords(BuildRequest(account, spec), c.operation);
        EXPECT_EQ(masked.find("secreta"), std::string::npos) << c.operation;
        EXPECT_EQ(masked.find("wsclave"), std::string::npos) << c.operation;
        EXPECT_EQ(Between(masked, "<arg" + std::to_string(c.passwordArg) + ">", "</arg"), "********");
        EXPECT_NE(masked.find("********</wsse:Password>"), std::string::npos);
        // This picks a neighbouring argument that does not hold the password: arg1, unless the
        // password is in arg1, in which case arg2.
        const int other = c.passwordArg == 1 ? 2 : 1;
        EXPECT_EQ(Between(masked, "<arg" + std::to_string(other) + ">", "</arg"), "v" + std::to_string(other));
        EXPECT_EQ(Between(masked, "<arg10>", "</arg10>"), "diez");
        EXPECT_NE(masked.find("<wsse:Username>wsuser</wsse:Username>"), std::string::npos);
    }
}

// The name generator turns each row's operation into the test name's suffix.
INSTANTIATE_TEST_SUITE_P(Operations, MaskTable,
                         testing::Values(MaskCase{"getTransaccionesNoConfirmadas", 1},
                                         MaskCase{"sendConfirmaTransacc", 1}, MaskCase{"sendAlertaTransacc", 1},
                                         MaskCase{"getTransaccionesWS", 1}, MaskCase{"getConsultaStock", 1},
                                         MaskCase{"sendMedicamentos", 2}, MaskCase{"sendCancelacTransaccParcial", 2}),
                         [](const testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.operation); });

TEST(MaskPasswords, EmptyPasswordsAreMaskedToo)
{
    ServiceAccount account;
    // The account is default-constructed. Whatever its passwords hold, both the arg1 element and
    // the header's Password element still become asterisks.
    const std::string masked =
        MaskPasswords(RequestSendAlertaTransacc(account, "77"), "sendAlertaTransacc");
    EXPECT_NE(masked.find("<arg1>********</arg1>"), std::string::npos);
    EXPECT_NE(masked.find(">********</wsse:Password>"), std::string::npos);
}

class CopiesTest : public ServiceFixture {};

// The request copy is the masked request converted to Windows-1252, followed by exactly one 0x1A
// byte.
TEST_F(CopiesTest, RequestCopyIsTheMaskedTextInWindows1252WithTheEndByte)
{
    copies.requestCopy = "ConfirmaTransacciones_Req.xml";
    copies.replyCopy = "ConfirmaTransacciones_Res.xml";
    const std::string cXml = RequestSendConfirmaTransacc(account, "14/12/2026", "123");
    const Reply reply = Send(kOpSendConfirmaTransacc, cXml);
    // Only a send failure stops the test, because any reply from the service still produces both
    // copies.
    ASSERT_NE(reply.outcome, Outcome::SendFailure) << reply.detail;

    const std::string request = ReadFile(folder.Path() / "ConfirmaTransacciones_Req.xml");
    ASSERT_FALSE(request.empty());
    EXPECT_EQ(request.back(), '\x1A');
    // The end byte must appear only at the last position, never inside the text.
    EXPECT_EQ(request.find('\x1A'), request.size() - 1);
    std::string expected = platform::Utf8ToCp1252(MaskPasswords(cXml, kOpSendConfirmaTransacc));
    EXPECT_EQ(request, expected + '\x1A');
    EXPECT_NE(request.find("Contrase\xF1" "a"), std::string::npos); // ñ as one Windows-1252 byte
    EXPECT_NE(request.find("<arg1>********</arg1>"), std::string::npos);
    // "clave" and "wspass" are the fixture's two passwords, so neither may appear anywhere in the
    // copy.
    EXPECT_EQ(request.find("clave"), std::string::npos);
    EXPECT_EQ(request.find("wspass"), std::string::npos);
    EXPECT_NE(request.find("</soap:Envelope>\x1A"), std::string::npos); // no line break before the end byte here

    const std::string replyCopy = ReadFile(folder.Path() / "ConfirmaTransacciones_Res.xml");
    // This reply echoes no password, so its copy is its text, converted and ended.
    EXPECT_EQ(replyCopy, platform::Utf8ToCp1252(reply.text) + '\x1A');
}

// The second request has a shorter arg18. A file written over in place without being cut would
// keep the first request's tail, and the whole-content equality catches that.
TEST_F(CopiesTest, EachWriteReplacesTheFile)
{
    copies.requestCopy = "GetTransaccionesNoConfirmadas_Req.xml";
    copies.replyCopy = "GetTransaccionesNoConfirmadas_Res.xml";
    ConsultaNoConfirmadas first;
    first.arg18 = "SERIE-LARGA-NUMERO-1";
    Send(kOpGetTransaccionesNoConfirmadas, RequestGetTransaccionesNoConfirmadas(account, first));
    ConsultaNoConfirmadas second;
    second.arg18 = "S2";
    const std::string cXml = RequestGetTransaccionesNoConfirmadas(account, second);
    const Reply reply = Send(kOpGetTransaccionesNoConfirmadas, cXml);
    EXPECT_EQ(ReadFile(folder.Path() / copies.requestCopy),
              platform::Utf8ToCp1252(MaskPasswords(cXml, kOpGetTransaccionesNoConfirmadas)) + '\x1A');
    EXPECT_EQ(ReadFile(folder.Path() / copies.replyCopy), platform::Utf8ToCp1252(reply.text) + '\x1A');
}

// With `gathered` set, each reply's text is appended to it in order, followed by gatherSuffix.
// WriteCopy then stores the joined text with the same conversion and end byte.
TEST_F(CopiesTest, GatheringCallersJoinTheReplies)
{
    std::string gathered;
    copies.gathered = &gathered;
    copies.gatherSuffix = "\r\n";
    const Reply a = Send(kOpSendAlertaTransacc, RequestSendAlertaTransacc(account, "1"));
    const Reply b = Send(kOpSendAlertaTransacc, RequestSendAlertaTransacc(account, "2"));
    EXPECT_EQ(gathered, a.text + "\r\n" + b.text + "\r\n");
    // WriteCopy returns true once the file is written.
    ASSERT_TRUE(WriteCopy(folder.Path(), "ProcesaTransacciones_Res.xml", gathered));
    EXPECT_EQ(ReadFile(folder.Path() / "ProcesaTransacciones_Res.xml"), platform::Utf8ToCp1252(gathered) + '\x1A');
}

// A missing folder makes both copies fail, but the exchange still goes on. The simulator receives
// exactly one request, and the outcome comes from the service alone.
TEST_F(CopiesTest, AnUnwritableFolderIsSkippedAndTheExchangeGoesOn)
{
    LogCapture log;
    copies.folder = folder.Path() / "no-such-folder";
    copies.requestCopy = "GetStock_Req.xml";
    copies.replyCopy = "GetStock_Res.xml";
    const Reply reply = Send(kOpSendAlertaTransacc, RequestSendAlertaTransacc(account, "1"));
    EXPECT_EQ(reply.outcome, Outcome::ErrorReply); // unknown transaction: the service refuses
    EXPECT_EQ(sim.Requests().size(), 1u);
    // WriteCopy reports the failure by returning false.
    EXPECT_FALSE(WriteCopy(copies.folder, "GetStock_Req.xml", "x"));
    // Each copy the exchange could not write is logged with its cause.
    const QString where = QString::fromStdString((copies.folder / "GetStock_").string());
    for (const char* copy : {"Req.xml not written: create: No such file or directory",
                             "Res.xml not written: create: No such file or directory"})
        EXPECT_TRUE(log.Has({where + copy})) << log.Lines().join('\n').toStdString();
}

// An empty text still yields a file holding the single end byte.
TEST(WriteCopy, EmptyTextIsJustTheEndByte)
{
    testsupport::TempFolder folder;
    ASSERT_TRUE(WriteCopy(folder.Path(), "SendVentas_Res.xml", ""));
    EXPECT_EQ(ReadFile(folder.Path() / "SendVentas_Res.xml"), std::string("\x1A"));
    // No temporary file is left beside it.
    int files = 0;
    // Exactly one entry may remain in the folder: the copy itself.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++files;
    EXPECT_EQ(files, 1);
}

// ---- the password elements of a text ----

std::string Wsse()
{
    // Returning a std::string lets the case tables join the namespace with string literals by
    // operator+.
    return kWsseNs;
}

// name labels the case, operation selects which argument is the password, and masked is the exact
// expected output of MaskPasswords on text.
struct ElementCase {
    const char* name;
    const char* operation;
    std::string text;
    std::string masked;
};

class PasswordElements : public testing::TestWithParam<ElementCase> {};

TEST_P(PasswordElements, OnlyTheirContentsAreMasked)
{
    const ElementCase& c = GetParam();
    EXPECT_EQ(MaskPasswords(c.text, c.operation), c.masked);
}

// The masking acts on elements, not values. The element is chosen by operation, any prefix is
// allowed, and the header Password must be in the WS-Security namespace as declared in scope.
// Comments, CDATA and instructions hide tags, while unclosed ones do not. A nested element of the
// same name is masked through its outer close. An element left open is masked to the end of the
// text, while a tag cut off by the end is left alone. Unclosed quotes and stray '<' do not stop
// later elements from being masked.
INSTANTIATE_TEST_SUITE_P(
    Texts, PasswordElements,
    testing::Values(
        ElementCase{"argument and header", "getTransaccionesWS",
                    "<wsse:Password Type=\"t#PasswordText\">2026</wsse:Password>\r\n"
                    "<arg1>2026</arg1><arg10>2026</arg10>",
                    "<wsse:Password Type=\"t#PasswordText\">********</wsse:Password>\r\n"
                    "<arg1>********</arg1><arg10>2026</arg10>"},
        ElementCase{"arg2 for the sale, arg1 kept", "sendMedicamentos", "<arg1>farmacia</arg1><arg2>1</arg2>",
                    "<arg1>farmacia</arg1><arg2>********</arg2>"},
        ElementCase{"arg2 for the cancellation", "sendCancelacTransaccParcial", "<arg0>1</arg0><arg2>1</arg2>",
                    "<arg0>1</arg0><arg2>********</arg2>"},
        ElementCase{"the password's text elsewhere is kept", "getTransaccionesWS",
                    "<f>16/09/2026</f><s>SN190517</s><arg1>9051</arg1><t>T-99051</t>",
                    "<f>16/09/2026</f><s>SN190517</s><arg1>********</arg1><t>T-99051</t>"},
        ElementCase{"every echo", "sendAlertaTransacc", "<r><arg1>a</arg1><x/><arg1>b</arg1></r>",
                    "<r><arg1>********</arg1><x/><arg1>********</arg1></r>"},
        ElementCase{"empty element", "sendAlertaTransacc", "<arg1></arg1><arg1/>", "<arg1>********</arg1><arg1/>"},
        ElementCase{"blanks and attributes in the tags", "sendAlertaTransacc",
                    "<arg1 a='x>y' >p</arg1 ><wsse:Password\n>q</wsse:Password>",
                    "<arg1 a='x>y' >********</arg1 ><wsse:Password\n>********</wsse:Password>"},
        ElementCase{"a tag inside a comment, CDATA or instruction is none", "sendAlertaTransacc",
                    "<!-- <arg1>a</arg1> --><![CDATA[<arg1>b</arg1>]]><?p <arg1>c</arg1>?><arg1>d</arg1>",
                    "<!-- <arg1>a</arg1> --><![CDATA[<arg1>b</arg1>]]><?p <arg1>c</arg1>?><arg1>********</arg1>"},
        ElementCase{"a closing tag inside the content's comment", "sendAlertaTransacc",
                    "<arg1>a<!-- </arg1> -->b</arg1>c", "<arg1>********</arg1>c"},
        ElementCase{"nested element of the same name", "sendAlertaTransacc", "<arg1><arg1>a</arg1>b</arg1>c",
                    "<arg1>********</arg1>c"},
        ElementCase{"a longer name is another element", "sendAlertaTransacc",
                    "<arg11>b</arg11><wsse:PasswordX>c</wsse:PasswordX><ns:arg10>d</ns:arg10>",
                    "<arg11>b</arg11><wsse:PasswordX>c</wsse:PasswordX><ns:arg10>d</ns:arg10>"},
        ElementCase{"the argument under any prefix", "sendMedicamentos",
                    "<ns2:arg1>farmacia</ns2:arg1><ns2:arg2>0</ns2:arg2>",
                    "<ns2:arg1>farmacia</ns2:arg1><ns2:arg2>********</ns2:arg2>"},
        ElementCase{"the header's password in the default namespace", "sendAlertaTransacc",
                    "<Password xmlns=\"" + Wsse() + "\">SECRET</Password>",
                    "<Password xmlns=\"" + Wsse() + "\">********</Password>"},
        ElementCase{"the header's password under another prefix", "sendAlertaTransacc",
                    "<S:Envelope xmlns:w='" + Wsse() + "'><w:Password>SECRET</w:Password>"
                    "<w:Password >SECRET</w:Password ></S:Envelope>",
                    "<S:Envelope xmlns:w='" + Wsse() + "'><w:Password>********</w:Password>"
                    "<w:Password >********</w:Password ></S:Envelope>"},
        ElementCase{"a default namespace in scope from an outer element", "sendAlertaTransacc",
                    "<Security xmlns=\"" + Wsse() + "\"><Token><Password>s</Password></Token>"
                    "<Password xmlns=\"\">k</Password></Security>",
                    "<Security xmlns=\"" + Wsse() + "\"><Token><Password>********</Password></Token>"
                    "<Password xmlns=\"\">k</Password></Security>"},
        ElementCase{"Password of another namespace is another element", "sendAlertaTransacc",
                    "<Password>a</Password><o:Password xmlns:o=\"urn:o\">b</o:Password>"
                    "<wsse:Password xmlns:wsse=\"urn:o\">c</wsse:Password><w:Password>d</w:Password>",
                    "<Password>a</Password><o:Password xmlns:o=\"urn:o\">b</o:Password>"
                    "<wsse:Password xmlns:wsse=\"urn:o\">c</wsse:Password><w:Password>d</w:Password>"},
        ElementCase{"a declaration lasts until its element closes", "sendAlertaTransacc",
                    "<a xmlns:w=\"" + Wsse() + "\"><a></a><b xmlns:w=\"urn:o\"><w:Password>k</w:Password></b>"
                    "<w:Password>s</w:Password><c xmlns:w=\"urn:o\"/><w:Password>s</w:Password></a>"
                    "<w:Password>k</w:Password>",
                    "<a xmlns:w=\"" + Wsse() + "\"><a></a><b xmlns:w=\"urn:o\"><w:Password>k</w:Password></b>"
                    "<w:Password>********</w:Password><c xmlns:w=\"urn:o\"/><w:Password>********</w:Password></a>"
                    "<w:Password>k</w:Password>"},
        ElementCase{"closing tags of an HTML page do not end a scope", "sendAlertaTransacc",
                    "<S:Envelope xmlns:w=\"" + Wsse() + "\"></p></div><br><w:Password>s</w:Password>",
                    "<S:Envelope xmlns:w=\"" + Wsse() + "\"></p></div><br><w:Password>********</w:Password>"},
        ElementCase{"after an HTML page with a quote left open", "sendAlertaTransacc",
                    "<html><p class=\"x>Error 500</p></html>\r\n<r><arg1>SECRET</arg1></r>",
                    "<html><p class=\"x>Error 500</p></html>\r\n<r><arg1>********</arg1></r>"},
        ElementCase{"after a quote left open with no > before the next tag", "sendAlertaTransacc",
                    "<p class='x</p><arg1>SECRET</arg1>", "<p class='x</p><arg1>********</arg1>"},
        ElementCase{"a quote left open in the password element's tag", "sendAlertaTransacc",
                    "<arg1 a=\"x>SECRET</arg1>", "<arg1 a=\"x>********</arg1>"},
        ElementCase{"after a stray <", "sendAlertaTransacc", "<<arg1>SECRET</arg1>< arg1>1 < 2<3</arg1>",
                    "<<arg1>********</arg1>< arg1>1 < 2<3</arg1>"},
        ElementCase{"after a comment, CDATA or instruction that never closes", "sendMedicamentos",
                    "<!-- <arg2>a</arg2><![CDATA[<arg2>b</arg2><?p <arg2>c</arg2><!x",
                    "<!-- <arg2>********</arg2><![CDATA[<arg2>********</arg2><?p <arg2>********</arg2><!x"},
        ElementCase{"an element left open runs to the end", "sendAlertaTransacc", "<r><arg1>20",
                    "<r><arg1>********"},
        ElementCase{"a tag cut off by the end is none", "sendAlertaTransacc", "<r><arg1", "<r><arg1"},
        ElementCase{"no element at all", "sendAlertaTransacc", "Servidor con Problemas 2026",
                    "Servidor con Problemas 2026"}),
    casos::PorNombre());

// A request built with the passwords, masked, is the same request built with eight asterisks for
// them: every other byte stays, whatever values hold the passwords' digits.
TEST(MaskPasswords, RequestsKeepEveryByteButThePasswordElements)
{
    // "0001" also appears in the namespace and the serial numbers, and "2026" appears in dates.
    // Only the password elements may change.
    for (const std::string password : {"1", "2026", "0001"}) {
        SCOPED_TRACE(password);
        ServiceAccount account;
        account.cUsuario = "farmacia1";
        account.cWsseUsuario = "ws2026";
        account.cNamespace = "urn:traza:0001";
        // The copy is taken before the passwords are set, so the two accounts differ only in their
        // passwords.
        ServiceAccount masked = account;
        account.cPassword = account.cWssePassword = password;
        masked.cPassword = masked.cWssePassword = "********";

        ConsultaNoConfirmadas query;
        query.arg2 = "1000001";
        query.arg9 = "14/12/2026";
        query.arg18 = "SN20260001";
        RegistroMedicamento sale;
        sale.numero_serial = "SN20260001";
        sale.f_evento = "16/09/2026";
        sale.n_factura = "A000100020261";
        // Both calls build the same five requests from the same query and sale, so the outputs
        // differ only where the passwords go.
        const auto requests = [&](const ServiceAccount& a) {
            return std::vector<std::pair<std::string, std::string>>{
                {kOpGetTransaccionesNoConfirmadas, RequestGetTransaccionesNoConfirmadas(a, query)},
                {kOpSendConfirmaTransacc, RequestSendConfirmaTransacc(a, "14/12/2026", "1000001")},
                {kOpSendAlertaTransacc, RequestSendAlertaTransacc(a, "20260001")},
                {kOpSendMedicamentos, RequestSendMedicamentos(a, sale, HeaderForm::Full, kNoBlanks)},
                {kOpSendMedicamentos, RequestSendMedicamentos(a, sale, HeaderForm::Plain, kBlanksSales)},
            };
        };
        const auto sent = requests(account);
        const auto expected = requests(masked);
        for (size_t i = 0; i < sent.size(); ++i) {
            // Checking first that the password really sits as an argument's content keeps the
            // equality from passing on a request without it.
            ASSERT_NE(sent[i].second.find(password + "</arg"), std::string::npos) << sent[i].first;
            EXPECT_EQ(MaskPasswords(sent[i].second, sent[i].first), expected[i].second) << sent[i].first;
        }
    }
}

// ---- echoes in the reply copy ----

struct EchoCase {
    const char* name;
    std::string echo;   // put into the answer's <return>
    std::string masked; // the same as the copy keeps it
};

// Combines the service fixture with a parameter, so each echo row runs a full exchange against the
// simulator.
class ReplyEchoes : public ServiceFixture, public testing::WithParamInterface<EchoCase> {};

// The fixture's passwords are "clave" (arg1 of the alert) and "wspass" (the header's).
TEST_P(ReplyEchoes, TheReplyCopyHoldsNoPassword)
{
    const EchoCase& c = GetParam();
    copies.replyCopy = "ProcesaTransacciones_Res.xml";
    // The simulator is scripted to answer the alert with c.echo as content, as if the service had
    // echoed a password back.
    tracesim::Fault echo;
    echo.kind = tracesim::FaultKind::Content;
    echo.text = c.echo;
    sim.ScriptFault(kOpSendAlertaTransacc, 1, echo);
    const Reply reply = Send(kOpSendAlertaTransacc, RequestSendAlertaTransacc(account, "1"));
    // Where the echo lands in the received text locates the one span the copy is allowed to differ
    // in.
    const size_t at = reply.text.find(c.echo);
    ASSERT_NE(at, std::string::npos) << reply.text;

    const std::string copy = ReadFile(folder.Path() / copies.replyCopy);
    EXPECT_EQ(copy.find("clave"), std::string::npos) << copy;
    EXPECT_EQ(copy.find("wspass"), std::string::npos) << copy;
    // The expected copy is the reply with only the echo replaced by its masked form. Every other
    // byte must match.
    std::string expected = reply.text;
    expected.replace(at, c.echo.size(), c.masked);
    EXPECT_EQ(copy, platform::Utf8ToCp1252(expected) + '\x1A');
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyEchoes,
    testing::Values(
        EchoCase{"default namespace", "<Password xmlns=\"" + Wsse() + "\">wspass</Password>",
                 "<Password xmlns=\"" + Wsse() + "\">********</Password>"},
        EchoCase{"another prefix", "<w:Password xmlns:w=\"" + Wsse() + "\">wspass</w:Password>",
                 "<w:Password xmlns:w=\"" + Wsse() + "\">********</w:Password>"},
        EchoCase{"prefixed argument", "<ns2:arg1>clave</ns2:arg1>", "<ns2:arg1>********</ns2:arg1>"},
        EchoCase{"after an HTML page with a quote left open",
                 "<html><body><p class=\"x>Error</p></body></html><arg1>clave</arg1>",
                 "<html><body><p class=\"x>Error</p></body></html><arg1>********</arg1>"},
        EchoCase{"after a stray <", "<<arg1>clave</arg1>", "<<arg1>********</arg1>"}),
    casos::PorNombre());

// ---- the note in place of a reply past the gathering bound ----

struct NoteCase {
    const char* name;
    std::string content; // the answer's <return>
};

class GatherNotes : public ServiceFixture, public testing::WithParamInterface<NoteCase> {};

// Past gatherLimit, the gathered text holds one note in place of the reply, giving the reply's
// size and the bound.
TEST_P(GatherNotes, TheNoteGivesTheSizeOfTheReplyAsReceived)
{
    std::string gathered;
    copies.gathered = &gathered;
    // A limit of 100 bytes is below the size of any reply the simulator sends here.
    copies.gatherLimit = 100; // below any reply
    tracesim::Fault answer;
    answer.kind = tracesim::FaultKind::Content;
    answer.text = GetParam().content;
    sim.ScriptFault(kOpSendAlertaTransacc, 1, answer);
    const Reply reply = Send(kOpSendAlertaTransacc, RequestSendAlertaTransacc(account, "1"));
    ASSERT_NE(reply.text.find(GetParam().content), std::string::npos) << reply.text;

    unsigned long noted = 0;
    unsigned long limit = 0;
    int end = 0;
    // %n stores how many characters were consumed. Two conversions, plus an end equal to the size,
    // mean the note is the whole gathered text.
    ASSERT_EQ(std::sscanf(gathered.c_str(),
                          "<!-- respuesta de %lu bytes no copiada: las respuestas copiadas no pasan de %lu bytes -->%n",
                          &noted, &limit, &end),
              2)
        << gathered;
    EXPECT_EQ(size_t(end), gathered.size()) << gathered;
    // The size is that of the reply as received, not as masked. In the long case, the 21-byte
    // password masked to 8 asterisks would be 13 bytes shorter, and in the short case 7 bytes
    // longer.
    EXPECT_EQ(noted, reply.text.size());
    EXPECT_EQ(limit, 100u);
}

INSTANTIATE_TEST_SUITE_P(Replies, GatherNotes,
                         testing::Values(NoteCase{"no echo", "<resultado>true</resultado>"},
                                         NoteCase{"a short password echoed", "<arg1>0</arg1>"},
                                         NoteCase{"a long password echoed", "<arg1>clave-larga-de-prueba</arg1>"}),
                         casos::PorNombre());

// ---- copies written at once ----

namespace {

enum class Way {
    Once,     // WriteCopy
    KeptOpen, // a CopyFiles that wrote the copy once before and writes it again on its kept file
};

// A child process that writes one copy; when held, its write stops with half of its bytes written
// until the test lets it go.
class Writer {
public:
    // Two pipes connect the processes. Through inWrite_, the child tells the parent it has reached
    // the hook, and through letGo_, the parent releases it. The child leaves with _exit and its
    // own code, skipping the parent's destructors and test teardown.
    Writer(const std::filesystem::path& folder, const std::string& name, const std::string& text, Way way, bool held)
    {
        if (::pipe(inWrite_) != 0 || ::pipe(letGo_) != 0)
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
        pid_ = ::fork();
        if (pid_ == 0)
            ::_exit(Run(folder, name, text, way, held));
        ::close(inWrite_[1]);
        ::close(letGo_[0]);
        if (pid_ < 0)
            ADD_FAILURE() << "fork: " << std::strerror(errno);
    }
    // A child still running is killed and reaped so that no process outlives the test.
    ~Writer()
    {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(inWrite_[0]);
        ::close(letGo_[1]);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    pid_t Pid() const { return pid_; }

    // Whether the child has stopped inside its write, without waiting.
    bool InWrite()
    {
        // poll has a zero timeout, so this never blocks. The single byte is read once and then
        // remembered in inWriteSeen_.
        pollfd ready{inWrite_[0], POLLIN, 0};
        char byte = 0;
        if (!inWriteSeen_ && ::poll(&ready, 1, 0) == 1 && ::read(inWrite_[0], &byte, 1) == 1)
            inWriteSeen_ = true;
        return inWriteSeen_;
    }

    // Waits until the child stops inside its write.
    void WaitInWrite()
    {
        if (inWriteSeen_)
            return;
        char byte = 0;
        // A read of 0 means the child ended without reaching its hook.
        ASSERT_EQ(::read(inWrite_[0], &byte, 1), 1) << "the writer ended without holding its write";
        inWriteSeen_ = true;
    }

    void LetGo() { ASSERT_EQ(::write(letGo_[1], "g", 1), 1); }

    bool Exited()
    {
        // WNOHANG only collects a child that has already ended. The status is kept for Finish.
        if (!reaped_ && ::waitpid(pid_, &status_, WNOHANG) == pid_)
            reaped_ = true;
        return reaped_;
    }

    // The child's exit code once it ends: 0 when its copy was written.
    int Finish()
    {
        if (!reaped_ && ::waitpid(pid_, &status_, 0) == pid_)
            reaped_ = true;
        // -1 is returned when the child could not be reaped or ended by a signal rather than by
        // exit.
        return reaped_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

private:
    // Runs in the child. Exit codes are 0 when written, 1 when the write fails, 2 when the first
    // kept-file write fails, and 3 when the hook's pipes fail.
    int Run(const std::filesystem::path& folder, const std::string& name, const std::string& text, Way way, bool held)
    {
        CopyFiles files;
        // For KeptOpen, a first write opens the kept file before the hook is set, so only the
        // second write is held.
        if (way == Way::KeptOpen && !files.Write(folder, name, text))
            return 2;
        if (held) {
            // The hook signals 'h' and then blocks until the parent writes to letGo_. The pipe
            // descriptors are the child's inherited copies.
            SetCopyWriteHookForTests([this] {
                char byte = 0;
                if (::write(inWrite_[1], "h", 1) != 1 || ::read(letGo_[0], &byte, 1) != 1)
                    ::_exit(3);
            });
        }
        const bool written = way == Way::KeptOpen ? files.Write(folder, name, text) : WriteCopy(folder, name, text);
        return written ? 0 : 1;
    }

    int inWrite_[2] = {-1, -1};
    int letGo_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool inWriteSeen_ = false;
    bool reaped_ = false;
    int status_ = 0;
};

// Whether the process waits for a lock of a file (a line "N: -> FLOCK ... WRITE pid ..." of /proc/locks).
bool WaitsForLock(pid_t pid)
{
    // A waiting lock's line has "->" as its second word and the waiter's pid as its sixth, e.g.
    // "1: -> FLOCK ADVISORY WRITE 1234 ...".
    std::istringstream locks(ReadFile("/proc/locks"));
    for (std::string line; std::getline(locks, line);) {
        std::istringstream words(line);
        std::vector<std::string> word{std::istream_iterator<std::string>(words), {}};
        if (word.size() > 5 && word[1] == "->" && word[5] == std::to_string(pid))
            return true;
    }
    return false;
}

// The bytes as runs of one byte, "300 's', 1 '\x1A'", so that a mix of two texts reads at a glance.
std::string Runs(const std::string& bytes)
{
    std::string runs;
    for (size_t at = 0; at < bytes.size();) {
        // find_first_not_of returns npos for the last run, and min clamps it to the size. For
        // example, "sss\x1A" gives "3 's', 1 '\x1A'".
        const size_t end = std::min(bytes.find_first_not_of(bytes[at], at), bytes.size());
        // The longest form, '\xFF' in quotes, takes 6 characters plus the terminator.
        char byte[8];
        std::snprintf(byte, sizeof byte, std::isprint(static_cast<unsigned char>(bytes[at])) ? "'%c'" : "'\\x%02X'",
                      static_cast<unsigned char>(bytes[at]));
        runs += (runs.empty() ? "" : ", ") + std::to_string(end - at) + " " + byte;
        at = end;
    }
    return runs;
}

// Waits until the condition holds (a test that never sees it fails at the end of the bound).
bool WaitUntil(const std::function<bool()>& condition)
{
    // The condition is polled every millisecond for up to 60 seconds, and false is returned once
    // that passes.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > bound)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

struct RaceCase {
    const char* name;
    bool copyExists;        // our own copy stands under the name before (else each writes a new file)
    std::string firstText;  // the first writer's, held half-way through its write
    Way firstWay;
    std::string secondText; // the second's, started while the first is held
    Way secondWay;
    bool secondHeld;        // the second stops in its write too (once it gets there)
    bool firstWins;         // the text expected: the first's, else the second's
};

class CopyRaces : public testing::TestWithParam<RaceCase> {};

// The file must end as exactly one writer's text plus the end byte, never a mix, and keep mode
// 0640.
TEST_P(CopyRaces, TheCopyIsOneOfTheTextsWhole)
{
    const RaceCase& c = GetParam();
    testsupport::TempFolder folder;
    const std::string name = "SendVentasBri_Req.xml";
    // With copyExists set, 1000 'v' bytes stand under the name first, so a writer that changes the
    // old file in place would leave them showing.
    if (c.copyExists) {
        ASSERT_TRUE(WriteCopy(folder.Path(), name, std::string(1000, 'v')));
    }

    // The first writer is always held and reaches the middle of its write before the second
    // starts.
    Writer first(folder.Path(), name, c.firstText, c.firstWay, true);
    first.WaitInWrite();
    Writer second(folder.Path(), name, c.secondText, c.secondWay, c.secondHeld);
    // The second either ends, stops in its own write or waits for the first's lock.
    ASSERT_TRUE(WaitUntil([&] { return second.Exited() || second.InWrite() || WaitsForLock(second.Pid()); }));
    first.LetGo();
    EXPECT_EQ(first.Finish(), 0);
    // A held second writer is released only after the first has finished, so its write ends last.
    if (c.secondHeld) {
        second.WaitInWrite();
        second.LetGo();
    }
    EXPECT_EQ(second.Finish(), 0);

    // Comparing runs shows at a glance which texts were mixed, e.g. "300 's', 3700 'L', 1 '\x1A'".
    EXPECT_EQ(Runs(ReadFile(folder.Path() / name)), Runs((c.firstWins ? c.firstText : c.secondText) + '\x1A'));
    struct stat st {};
    ASSERT_EQ(::stat((folder.Path() / name).c_str(), &st), 0);
    // The 07777 mask keeps only the permission bits and drops the file-type bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

namespace {

// Different lengths and bytes make any partial overwrite or leftover tail visible in the runs.
const std::string kLong(4000, 'L');
const std::string kShort(300, 's');

} // namespace

// Every row but the last expects the second writer's text. When there is no earlier copy, the held
// first writer's file is renamed last and wins.
INSTANTIATE_TEST_SUITE_P(
    Orders, CopyRaces,
    testing::Values(RaceCase{"a long text held, a short one written meanwhile", true, kLong, Way::Once, kShort,
                             Way::Once, false, false},
                    RaceCase{"a short text held, a long one written meanwhile", true, kShort, Way::Once, kLong,
                             Way::Once, false, false},
                    RaceCase{"both held, the second once it gets into its write", true, kLong, Way::Once, kShort,
                             Way::Once, true, false},
                    RaceCase{"a kept file held, a copy written meanwhile", true, kLong, Way::KeptOpen, kShort,
                             Way::Once, false, false},
                    RaceCase{"a copy held, a kept file written meanwhile", true, kShort, Way::Once, kLong,
                             Way::KeptOpen, false, false},
                    RaceCase{"no copy yet: the held new file is renamed last", false, kLong, Way::Once, kShort,
                             Way::Once, false, true}),
    casos::PorNombre());
