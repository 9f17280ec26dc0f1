#include "support/ServiceFixture.h"

#include "platform/Cp1252.h"
#include "service/Copies.h"
#include "service/RequestText.h"
#include "service/SendMedicamentos.h"
#include "service/TransaccionesRequests.h"
#include "LogCapture.h"

#include <sys/stat.h>

using namespace service;
using testsupport::ReadFile;
using testsupport::ServiceFixture;

namespace {

// The content of the first element opened exactly as `open`, up to `close`.
std::string Between(const std::string& text, const std::string& open, const std::string& close)
{
    const size_t start = text.find(open);
    if (start == std::string::npos)
        return "<absent>";
    const size_t from = start + open.size();
    return text.substr(from, text.find(close, from) - from);
}

} // namespace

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
    const MaskCase& c = GetParam();
    for (HeaderForm form : {HeaderForm::Full, HeaderForm::Plain}) {
        RequestSpec spec;
        spec.operation = c.operation;
        spec.form = form;
        for (int i = 0; i < 4; ++i)
            spec.argumentLines.push_back(
                ArgLine("arg" + std::to_string(i), i == c.passwordArg ? account.cPassword : "v" + std::to_string(i)));
        spec.argumentLines.push_back(ArgLine("arg10", "diez"));
        const std::string masked = MaskPasswords(BuildRequest(account, spec), c.operation);
        EXPECT_EQ(masked.find("secreta"), std::string::npos) << c.operation;
        EXPECT_EQ(masked.find("wsclave"), std::string::npos) << c.operation;
        EXPECT_EQ(Between(masked, "<arg" + std::to_string(c.passwordArg) + ">", "</arg"), "********");
        EXPECT_NE(masked.find("********</wsse:Password>"), std::string::npos);
        const int other = c.passwordArg == 1 ? 2 : 1;
        EXPECT_EQ(Between(masked, "<arg" + std::to_string(other) + ">", "</arg"), "v" + std::to_string(other));
        EXPECT_EQ(Between(masked, "<arg10>", "</arg10>"), "diez");
        EXPECT_NE(masked.find("<wsse:Username>wsuser</wsse:Username>"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, MaskTable,
                         testing::Values(MaskCase{"getTransaccionesNoConfirmadas", 1},
                                         MaskCase{"sendConfirmaTransacc", 1}, MaskCase{"sendAlertaTransacc", 1},
                                         MaskCase{"getTransaccionesWS", 1}, MaskCase{"getConsultaStock", 1},
                                         MaskCase{"sendMedicamentos", 2}, MaskCase{"sendCancelacTransaccParcial", 2}),
                         [](const testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.operation); });

TEST(MaskPasswords, EmptyPasswordsAreMaskedToo)
{
    ServiceAccount account;
    const std::string masked =
        MaskPasswords(RequestSendAlertaTransacc(account, "77"), "sendAlertaTransacc");
    EXPECT_NE(masked.find("<arg1>********</arg1>"), std::string::npos);
    EXPECT_NE(masked.find(">********</wsse:Password>"), std::string::npos);
}

class CopiesTest : public ServiceFixture {};

TEST_F(CopiesTest, RequestCopyIsTheMaskedTextInWindows1252WithTheEndByte)
{
    copies.requestCopy = "ConfirmaTransacciones_Req.xml";
    copies.replyCopy = "ConfirmaTransacciones_Res.xml";
    const std::string cXml = RequestSendConfirmaTransacc(account, "14/12/2026", "123");
    const Reply reply = Send(kOpSendConfirmaTransacc, cXml);
    ASSERT_NE(reply.outcome, Outcome::SendFailure) << reply.detail;

    const std::string request = ReadFile(folder.Path() / "ConfirmaTransacciones_Req.xml");
    ASSERT_FALSE(request.empty());
    EXPECT_EQ(request.back(), '\x1A');
    EXPECT_EQ(request.find('\x1A'), request.size() - 1);
    std::string expected = platform::Utf8ToCp1252(MaskPasswords(cXml, kOpSendConfirmaTransacc));
    EXPECT_EQ(request, expected + '\x1A');
    EXPECT_NE(request.find("Contrase\xF1" "a"), std::string::npos); // ñ as one Windows-1252 byte
    EXPECT_NE(request.find("<arg1>********</arg1>"), std::string::npos);
    EXPECT_EQ(request.find("clave"), std::string::npos);
    EXPECT_EQ(request.find("wspass"), std::string::npos);
    EXPECT_NE(request.find("</soap:Envelope>\x1A"), std::string::npos); // no line break before the end byte here

    const std::string replyCopy = ReadFile(folder.Path() / "ConfirmaTransacciones_Res.xml");
    EXPECT_EQ(replyCopy, platform::Utf8ToCp1252(reply.text) + '\x1A');
}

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

TEST_F(CopiesTest, GatheringCallersJoinTheReplies)
{
    std::string gathered;
    copies.gathered = &gathered;
    copies.gatherSuffix = "\r\n";
    const Reply a = Send(kOpSendAlertaTransacc, RequestSendAlertaTransacc(account, "1"));
    const Reply b = Send(kOpSendAlertaTransacc, RequestSendAlertaTransacc(account, "2"));
    EXPECT_EQ(gathered, a.text + "\r\n" + b.text + "\r\n");
    ASSERT_TRUE(WriteCopy(folder.Path(), "ProcesaTransacciones_Res.xml", gathered));
    EXPECT_EQ(ReadFile(folder.Path() / "ProcesaTransacciones_Res.xml"), platform::Utf8ToCp1252(gathered) + '\x1A');
}

TEST_F(CopiesTest, AnUnwritableFolderIsSkippedAndTheExchangeGoesOn)
{
    LogCapture log;
    copies.folder = folder.Path() / "no-such-folder";
    copies.requestCopy = "GetStock_Req.xml";
    copies.replyCopy = "GetStock_Res.xml";
    const Reply reply = Send(kOpSendAlertaTransacc, RequestSendAlertaTransacc(account, "1"));
    EXPECT_EQ(reply.outcome, Outcome::ErrorReply); // unknown transaction: the service refuses
    EXPECT_EQ(sim.Requests().size(), 1u);
    EXPECT_FALSE(WriteCopy(copies.folder, "GetStock_Req.xml", "x"));
    // Each copy the exchange could not write is logged with its cause.
    const QString where = QString::fromStdString((copies.folder / "GetStock_").string());
    for (const char* copy : {"Req.xml not written: create: No such file or directory",
                             "Res.xml not written: create: No such file or directory"})
        EXPECT_TRUE(log.Has({where + copy})) << log.Lines().join('\n').toStdString();
}

TEST(WriteCopy, EmptyTextIsJustTheEndByte)
{
    testsupport::TempFolder folder;
    ASSERT_TRUE(WriteCopy(folder.Path(), "SendVentas_Res.xml", ""));
    EXPECT_EQ(ReadFile(folder.Path() / "SendVentas_Res.xml"), std::string("\x1A"));
    // No temporary file is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++files;
    EXPECT_EQ(files, 1);
}
