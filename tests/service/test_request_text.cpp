/*
 * Tests that the request builders produce exact bytes. BuildRequest assembles an envelope from a
 * header form, a blank layout that adds spaces at the end of chosen lines, a final CR LF flag and
 * argument lines, each with an optional comment after its closing tag. The per-operation builders
 * each have fixed element lists, comments, header forms and line endings, which the tests pin down
 * by comparing whole texts built from kFullHeader, PlainHeader and kTail. Further tests check
 * value escaping. The last test checks that every built text loads in XmlDocument and is written
 * back exactly as the XML library writes it.
 */
#include "service/CancelaRequest.h"
#include "service/ConsultasRequests.h"
#include "service/RequestText.h"
#include "service/SendMedicamentos.h"
#include "service/TransaccionesRequests.h"

#include "platform/XmlDocument.h"
#include "platform/support/LibraryXml.h"
#include "common/CaseName.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace service;

namespace {

// Fixed account used by every test; its user, password and namespace appear literally in the
// expected texts.
ServiceAccount Cuenta()
{
    ServiceAccount a;
    a.cUrl = "https://ws.example.test/service";
    a.cNamespace = "http://example.test/ns";
    a.cUsuario = "farmacia";
    a.cPassword = "clave";
    a.cWsseUsuario = "wsuser";
    a.cWssePassword = "wspass";
    return a;
}

// Full header form: carries mustUnderstand, a token Id and the Password Type attribute, ends every
// line with CR LF, and stops right after the Body opening tag.
const std::string kFullHeader =
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n"
    "<soap:Header>\r\n"
    "<wsse:Security soap:mustUnderstand=\"1\" "
    "xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\">\r\n"
    "<wsse:UsernameToken wsu:Id=\"UsernameToken-2\" "
    "xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd\">\r\n"
    "<wsse:Username>wsuser</wsse:Username>\r\n"
    "<wsse:Password Type=\"http://docs.oasis-open.org/wss/2004/01/"
    "oasis-200401-wss-username-token-profile-1.0#PasswordText\">wspass</wsse:Password>\r\n"
    "</wsse:UsernameToken>\r\n"
    "</wsse:Security>\r\n"
    "</soap:Header>\r\n"
    "<soap:Body>\r\n";

// No CR LF after the closing tag; the cases append one only when finalCrLf is set.
const std::string kTail = "</soap:Body>\r\n</soap:Envelope>";

std::string PlainHeader(int line3Blanks, int line6Blanks)
{
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n"
           "<soap:Header>\r\n"
           "<wsse:Security xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/"
           "oasis-200401-wss-wssecurity-secext-1.0.xsd\">"
        + std::string(size_t(line3Blanks), ' ')
        + "\r\n"
          "<wsse:UsernameToken xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/"
          "oasis-200401-wss-wssecurity-utility-1.0.xsd\">\r\n"
          "<wsse:Username>wsuser</wsse:Username>\r\n"
          "<wsse:Password>wspass</wsse:Password>"
        + std::string(size_t(line6Blanks), ' ')
        + "\r\n"
          "</wsse:UsernameToken>\r\n"
          "</wsse:Security>\r\n"
          "</soap:Header>\r\n"
          "<soap:Body>\r\n";
}

std::string FullHeaderWithPasswordBlanks(int blanks)
{
    std::string text = kFullHeader;
    const std::string close = "</wsse:Password>";
    text.insert(text.find(close) + close.size(), std::string(size_t(blanks), ' '));
    return text;
}

} // namespace

struct EnvelopeCase {
    const char* name;
    HeaderForm form;
    LineBlanks blanks;
    bool finalCrLf;
    std::string expected;
};

class EnvelopeTable : public testing::TestWithParam<EnvelopeCase> {};

// arg0 has no comment and arg1 is empty with one, showing that a comment follows the closing tag
// directly with no space.
TEST_P(EnvelopeTable, IsByteForByte)
{
    const EnvelopeCase& c = GetParam();
    RequestSpec spec;
    spec.operation = "getTransaccionesWS";
    spec.form = c.form;
    spec.blanks = c.blanks;
    spec.finalCrLf = c.finalCrLf;
    spec.argumentLines = {ArgLine("arg0", "farmacia"), ArgLine("arg1", "", "<!-- c -->")};
    EXPECT_EQ(BuildRequest(Cuenta(), spec), c.expected) << c.name;
}

namespace {
// Left without CR LF, because some blank layouts put spaces between this operation line and its
// line end.
const std::string kOpLine = "<ns1:getTransaccionesWS xmlns:ns1=\"http://example.test/ns\">";
const std::string kBody = "<arg0>farmacia</arg0>\r\n<arg1></arg1><!-- c -->\r\n</ns1:getTransaccionesWS>\r\n";
} // namespace

INSTANTIATE_TEST_SUITE_P(
    HeaderFormsAndBlankVariants, EnvelopeTable,
    testing::Values(
        EnvelopeCase{"full, no blanks", HeaderForm::Full, kNoBlanks, true,
                     kFullHeader + kOpLine + "\r\n" + kBody + kTail + "\r\n"},
        EnvelopeCase{"full, no final CR LF", HeaderForm::Full, kNoBlanks, false,
                     kFullHeader + kOpLine + "\r\n" + kBody + kTail},
        EnvelopeCase{"plain, no blanks", HeaderForm::Plain, kNoBlanks, true,
                     PlainHeader(0, 0) + kOpLine + "\r\n" + kBody + kTail + "\r\n"},
        EnvelopeCase{"plain, history: one after line 3, three after line 11", HeaderForm::Plain, kBlanksHistory, true,
                     PlainHeader(1, 0) + kOpLine + "   \r\n" + kBody + kTail + "\r\n"},
        EnvelopeCase{"plain, sales: one after line 3", HeaderForm::Plain, kBlanksSales, true,
                     PlainHeader(1, 0) + kOpLine + "\r\n" + kBody + kTail + "\r\n"},
        EnvelopeCase{"full, stock: one after line 6, no final CR LF", HeaderForm::Full, kBlanksStock, false,
                     FullHeaderWithPasswordBlanks(1) + kOpLine + "\r\n" + kBody + kTail}),
    casos::PorNombre());

// In element text, &, < and > are escaped but a quotation mark is not. In the namespace attribute
// the quotation mark becomes &quot; as well.
TEST(RequestText, EveryValueIsEscapedAndTheNamespaceQuoteToo)
{
    ServiceAccount a = Cuenta();
    a.cWsseUsuario = "a<b>&c";
    a.cWssePassword = "p&<>";
    a.cNamespace = "urn:x\"y&z";
    RequestSpec spec;
    spec.operation = "op";
    spec.argumentLines = {ArgLine("arg0", "R&D <sa> \"q\"")};
    const std::string text = BuildRequest(a, spec);
    EXPECT_NE(text.find("<wsse:Username>a&lt;b&gt;&amp;c</wsse:Username>"), std::string::npos);
    EXPECT_NE(text.find(">p&amp;&lt;&gt;</wsse:Password>"), std::string::npos);
    EXPECT_NE(text.find("<ns1:op xmlns:ns1=\"urn:x&quot;y&amp;z\">"), std::string::npos);
    EXPECT_NE(text.find("<arg0>R&amp;D &lt;sa&gt; \"q\"</arg0>"), std::string::npos);
    // A quotation mark makes no valid namespace URI: the text is escaped but does not load.
    platform::XmlDocument doc;
    EXPECT_FALSE(doc.LoadXml(text));
    // A namespace whose only special character is & loads once it is written as &amp;.
    a.cNamespace = "urn:x?a=1&b=2";
    const std::string loads = BuildRequest(a, spec);
    EXPECT_NE(loads.find("xmlns:ns1=\"urn:x?a=1&amp;b=2\""), std::string::npos);
    EXPECT_TRUE(doc.LoadXml(loads)) << doc.ParseError();
}

// An unescaped < in arg15 would stop the text from loading.
TEST(RequestText, AValueWithALessThanSignStillLoads)
{
    ConsultaNoConfirmadas v;
    v.arg15 = "A<1";
    const std::string text = RequestGetTransaccionesNoConfirmadas(Cuenta(), v);
    EXPECT_NE(text.find("<arg15>A&lt;1</arg15>"), std::string::npos);
    platform::XmlDocument doc;
    EXPECT_TRUE(doc.LoadXml(text)) << doc.ParseError();
}

// Unset fields are written as empty elements (arg3, arg7), the same as a field set to "" (arg4).
// arg10 to arg13, arg16 and arg17 carry no comment.
TEST(TransaccionesRequests, QueryCarriesTheTwentyOneElementsWithTheirComments)
{
    ConsultaNoConfirmadas v;
    v.arg2 = "55";
    v.arg4 = "";
    v.arg5 = "7790000000017";
    v.arg6 = "07795312002103";
    v.arg8 = "05/03/2016";
    v.arg9 = "15/03/2016";
    v.arg14 = "R-1";
    v.arg15 = "F-1";
    v.arg16 = "1";
    v.arg18 = "ABC123";
    v.arg19 = "2";
    v.arg21 = "100";
    const std::string expected =
        kFullHeader + "<ns1:getTransaccionesNoConfirmadas xmlns:ns1=\"http://example.test/ns\">\r\n"
        "<arg0>farmacia</arg0><!-- Usuario -->\r\n"
        "<arg1>clave</arg1><!-- Contraseña -->\r\n"
        "<arg2>55</arg2><!-- Id transaccion global-->\r\n"
        "<arg3></arg3><!-- Cufe o gln agente informador-->\r\n"
        "<arg4></arg4><!-- Cufe o gln agente origen-->\r\n"
        "<arg5>7790000000017</arg5><!-- Cufe o gln agente destino-->\r\n"
        "<arg6>07795312002103</arg6><!-- Gtin medicamento-->\r\n"
        "<arg7></arg7><!-- id evento -->\r\n"
        "<arg8>05/03/2016</arg8><!-- Fecha Transacción Desde -->\r\n"
        "<arg9>15/03/2016</arg9><!-- Fecha Transacción Hasta -->\r\n"
        "<arg10></arg10>\r\n"
        "<arg11></arg11>\r\n"
        "<arg12></arg12>\r\n"
        "<arg13></arg13>\r\n"
        "<arg14>R-1</arg14><!-- Remito -->\r\n"
        "<arg15>F-1</arg15><!-- Factura -->\r\n"
        "<arg16>1</arg16>\r\n"
        "<arg17></arg17>\r\n"
        "<arg18>ABC123</arg18><!-- NRO Serie -->\r\n"
        "<arg19>2</arg19><!-- Página -->\r\n"
        "<arg21>100</arg21><!-- Offset -->\r\n"
        "</ns1:getTransaccionesNoConfirmadas>\r\n"
        + kTail + "\r\n";
    const std::string text = RequestGetTransaccionesNoConfirmadas(Cuenta(), v);
    EXPECT_EQ(text, expected);
    // The element list skips from arg19 to arg21, so arg20 is never written.
    EXPECT_EQ(text.find("<arg20>"), std::string::npos);
}

// A default-constructed query asks for page "1" with offset "10".
TEST(TransaccionesRequests, QueryDefaultsAskPageOneOfTen)
{
    const std::string text = RequestGetTransaccionesNoConfirmadas(Cuenta(), ConsultaNoConfirmadas{});
    EXPECT_NE(text.find("<arg19>1</arg19><!-- Página -->\r\n<arg21>10</arg21><!-- Offset -->\r\n"), std::string::npos);
    EXPECT_NE(text.find("<arg0>farmacia</arg0><!-- Usuario -->"), std::string::npos);
}

// Only the Usuario line has a space before its comment. The id keeps its trailing space, the two
// values sit inside arg2, and the text ends without CR LF.
TEST(TransaccionesRequests, ConfirmationEndsWithoutLineBreak)
{
    const std::string expected =
        kFullHeader + "<ns1:sendConfirmaTransacc xmlns:ns1=\"http://example.test/ns\">\r\n"
        "<arg0>farmacia</arg0> <!-- Usuario -->\r\n"
        "<arg1>clave</arg1><!-- Contraseña -->\r\n"
        "<arg2>\r\n"
        "<f_operacion>14/12/2026</f_operacion><!-- Fecha de confirmación recepción-->\r\n"
        "<p_ids_transac>000777 </p_ids_transac><!-- Id transacción a confirmar -->\r\n"
        "</arg2>\r\n"
        "</ns1:sendConfirmaTransacc>\r\n"
        + kTail;
    EXPECT_EQ(RequestSendConfirmaTransacc(Cuenta(), "14/12/2026", "000777 "), expected);
}

// Unlike the confirmation, the alert ends with CR LF after the tail.
TEST(TransaccionesRequests, AlertEndsWithLineBreak)
{
    const std::string expected = kFullHeader + "<ns1:sendAlertaTransacc xmlns:ns1=\"http://example.test/ns\">\r\n"
                                               "<arg0>farmacia</arg0> <!-- Usuario -->\r\n"
                                               "<arg1>clave</arg1><!-- Contraseña -->\r\n"
                                               "<arg2>777</arg2>\r\n"
                                               "</ns1:sendAlertaTransacc>\r\n"
        + kTail + "\r\n";
    EXPECT_EQ(RequestSendAlertaTransacc(Cuenta(), "777"), expected);
}

// Uses the Plain form with the history blank layout, and arg0/arg1 have no comments. The struct
// fields fill arg2 to arg15 in order, and page arg16 is always "1". "A&B" shows escaping in this
// builder.
TEST(ConsultasRequests, HistoryCarriesTheEighteenElementsWithTheirComments)
{
    ConsultaHistorico v;
    v.nTransaccion = "123";
    v.glnOrigen = "7790000000017";
    v.gtin = "07795312002103";
    v.fechaDesde = "01/12/2026";
    v.fechaHasta = "15/12/2026";
    v.remito = "R-1";
    v.factura = "A&B";
    v.estado = "2";
    const std::string expected =
        PlainHeader(1, 0) + "<ns1:getTransaccionesWS xmlns:ns1=\"http://example.test/ns\">   \r\n"
        "<arg0>farmacia</arg0>\r\n"
        "<arg1>clave</arg1>\r\n"
        "<arg2>123</arg2><!-- Id transaccion global-->\r\n"
        "<arg3>7790000000017</arg3><!-- Cufe o gln agente origen-->\r\n"
        "<arg4></arg4><!-- Cufe o gln agente destino-->\r\n"
        "<arg5>07795312002103</arg5><!-- Gtin medicamento-->\r\n"
        "<arg6></arg6><!-- IDevento -->\r\n"
        "<arg7>01/12/2026</arg7><!-- Fecha Transacción Desde -->\r\n"
        "<arg8>15/12/2026</arg8><!-- Fecha Transacción Hasta -->\r\n"
        "<arg9></arg9><!-- Fecha Operación Desde -->\r\n"
        "<arg10></arg10><!-- Fecha Operación Hasta -->\r\n"
        "<arg11></arg11><!-- Fecha Vencimiento Desde -->\r\n"
        "<arg12></arg12><!-- Fecha Vencimiento Hasta -->\r\n"
        "<arg13>R-1</arg13><!-- Remito -->\r\n"
        "<arg14>A&amp;B</arg14><!-- Factura -->\r\n"
        "<arg15>2</arg15><!-- Estado transaccion -->\r\n"
        "<arg16>1</arg16><!-- Página -->\r\n"
        "<arg17></arg17><!-- Programa -->\r\n"
        "</ns1:getTransaccionesWS>\r\n"
        + kTail + "\r\n";
    EXPECT_EQ(RequestGetTransaccionesWS(Cuenta(), v), expected);
}

// The gtin keeps its surrounding blanks and arg4 to arg8 are sent empty. There is a blank after
// the password line and no final CR LF.
TEST(ConsultasRequests, StockHasTheBlankAfterThePasswordAndNoFinalLineBreak)
{
    const std::string expected =
        FullHeaderWithPasswordBlanks(1) + "<ns1:getConsultaStock xmlns:ns1=\"http://example.test/ns\">\r\n"
        "<arg0>farmacia</arg0><!-- Usuario-->\r\n"
        "<arg1>clave</arg1><!-- Contraseña-->\r\n"
        "<arg2> 0779531200210 </arg2><!-- Gtin del medicamento -->\r\n"
        "<arg3>7790000000017</arg3><!-- Gln -->\r\n"
        "<arg4></arg4><!-- Nombre comercial del medicamento -->\r\n"
        "<arg5></arg5><!-- Cantidad Unidades del medicamento-->\r\n"
        "<arg6></arg6><!-- presentación del medicamento -->\r\n"
        "<arg7></arg7><!-- Número de lote -->\r\n"
        "<arg8></arg8><!-- Número de serie -->\r\n"
        "<arg9>1</arg9><!-- Pagina -->\r\n"
        "<arg10>100</arg10><!-- Offset -->\r\n"
        "</ns1:getConsultaStock>\r\n"
        + kTail;
    EXPECT_EQ(RequestGetConsultaStock(Cuenta(), " 0779531200210 ", "7790000000017"), expected);
}

// The id keeps its trailing blanks. The gtin is trimmed on both sides and the serial loses its
// trailing blanks, so "S<1   " becomes "S&lt;1". User and password follow the id, and the comments
// have no space after "<!--".
TEST(CancelaRequest, KeepsTheIdAsGivenAndTrimsTheCode)
{
    const std::string expected =
        PlainHeader(0, 0) + "<ns1:sendCancelacTransaccParcial xmlns:ns1=\"http://example.test/ns\">\r\n"
        "<arg0>000777    </arg0><!--Id transacción a cancelar-->\r\n"
        "<arg1>farmacia</arg1><!--Usuario -->\r\n"
        "<arg2>clave</arg2><!--Contraseña -->\r\n"
        "<arg3>07795312002103</arg3><!--gtin -->\r\n"
        "<arg4>S&lt;1</arg4><!--Nro_Serie -->\r\n"
        "</ns1:sendCancelacTransaccParcial>\r\n"
        + kTail + "\r\n";
    EXPECT_EQ(RequestCancelacion(Cuenta(), "000777    ", " 07795312002103 ", "S<1   "), expected);
}

// All 31 record fields go inside arg0 in a fixed order that is not alphabetical. lote is "1"
// although the test never sets it, and the credentials follow as arg1 and arg2.
TEST(SendMedicamentosRequest, CarriesTheThirtyOneElementsInOrder)
{
    RegistroMedicamento r;
    r.numero_serial = "SER1";
    r.f_evento = "05/03/2016";
    r.gln_origen = "7790000000017";
    r.gtin = "07795312002103";
    r.h_evento = "10:30";
    r.id_evento = "111";
    r.id_obra_social = "12";
    r.n_factura = "T-9";
    r.nro_asociado = "AF&1";
    r.vencimiento = "14/12/2026";
    const std::string expected =
        PlainHeader(1, 0) + "<ns1:sendMedicamentos xmlns:ns1=\"http://example.test/ns\">\r\n"
        "<arg0>\r\n"
        "<apellido></apellido>\r\n<depto></depto>\r\n<numero_serial>SER1</numero_serial>\r\n"
        "<direccion></direccion>\r\n<f_evento>05/03/2016</f_evento>\r\n<fecha_nacimiento></fecha_nacimiento>\r\n"
        "<gln_origen>7790000000017</gln_origen>\r\n<gln_destino></gln_destino>\r\n<gtin>07795312002103</gtin>\r\n"
        "<h_evento>10:30</h_evento>\r\n<id_evento>111</id_evento>\r\n<id_motivo_devolucion></id_motivo_devolucion>\r\n"
        "<id_motivo_reposicion></id_motivo_reposicion>\r\n<id_obra_social>12</id_obra_social>\r\n"
        "<localidad></localidad>\r\n<lote>1</lote>\r\n<n_documento></n_documento>\r\n<n_factura>T-9</n_factura>\r\n"
        "<n_postal></n_postal>\r\n<n_remito></n_remito>\r\n<nombres></nombres>\r\n"
        "<nro_asociado>AF&amp;1</nro_asociado>\r\n<numero></numero>\r\n"
        "<otro_motivo_devolucion></otro_motivo_devolucion>\r\n<piso></piso>\r\n<provincia></provincia>\r\n"
        "<sexo></sexo>\r\n<telefono></telefono>\r\n<tipo_documento></tipo_documento>\r\n"
        "<vencimiento>14/12/2026</vencimiento>\r\n<id_programa></id_programa>\r\n"
        "</arg0>\r\n"
        "<arg1>farmacia</arg1>\r\n"
        "<arg2>clave</arg2>\r\n"
        "</ns1:sendMedicamentos>\r\n"
        + kTail + "\r\n";
    EXPECT_EQ(RequestSendMedicamentos(Cuenta(), r, HeaderForm::Plain, kBlanksSales), expected);
    EXPECT_EQ(r.Elements().size(), 31u);
}

// Passing HeaderForm::Full makes the text start with the exact Full header.
TEST(SendMedicamentosRequest, ManualSendUsesTheFullHeader)
{
    const std::string text = RequestSendMedicamentos(Cuenta(), RegistroMedicamento{}, HeaderForm::Full, kNoBlanks);
    EXPECT_EQ(text.rfind(kFullHeader, 0), 0u);
}

// The values include CR LF, a tab, multibyte characters, quotes, & and <. Every builder is
// covered, and sendMedicamentos is built for each header form and blank layout, eight texts in
// all.
TEST(RequestText, EveryRequestIsSentAsTheXmlLibraryWritesIt)
{
    ServiceAccount a = Cuenta();
    a.cUsuario = "Peña & Cía <sur>";
    a.cPassword = "cl\"a've\t€";
    a.cWsseUsuario = "ws\r\nuser";
    a.cWssePassword = " p>w ";
    RegistroMedicamento registro;
    registro.apellido = "Núñez";
    registro.direccion = "Av. 9 de Julio 1000, 3° \"B\"";
    registro.gtin = "07795312002103";
    ConsultaNoConfirmadas consulta;
    consulta.arg15 = "A<1&2";
    consulta.arg8 = "01/12/2026";
    std::vector<std::string> texts = {
        RequestGetTransaccionesNoConfirmadas(a, consulta),
        RequestSendConfirmaTransacc(a, "14/12/2026", "123"),
        RequestSendAlertaTransacc(a, "123"),
        RequestGetTransaccionesWS(a, ConsultaHistorico{"1", "", "", "0779", "01/12/2026", "15/12/2026", "R<1", "F&2", "3"}),
        RequestGetConsultaStock(a, "07795312002103", "7790000000017"),
        RequestCancelacion(a, "000777 ", "07795312002103", "S>1"),
    };
    for (HeaderForm form : {HeaderForm::Full, HeaderForm::Plain})
        for (LineBlanks blanks : {kNoBlanks, kBlanksHistory, kBlanksSales, kBlanksStock})
            texts.push_back(RequestSendMedicamentos(a, registro, form, blanks));
    // This namespace holds &, so the escaped attribute value also passes through the comparison.
    a.cNamespace = "urn:x?a=1&b=2"; // an escaped namespace is left to the library's writer
    texts.push_back(RequestSendAlertaTransacc(a, "123"));

    platform::XmlDocument doc;
    for (const std::string& text : texts) {
        ASSERT_TRUE(doc.LoadXml(text)) << doc.ParseError() << "\n" << text;
        // LibraryXml is the library's own serialisation of the text; an empty optional means the
        // library refused it.
        const std::optional<std::string> expected = testsupport::LibraryXml(text);
        ASSERT_TRUE(expected.has_value()) << text;
        // XmlDocument must write the loaded text byte for byte as the library does.
        EXPECT_EQ(doc.Xml(), *expected) << text;
    }
}
