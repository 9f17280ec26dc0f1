// The simulator answers the seven operations the way the callers read them.
#include "support/ServiceFixture.h"

#include "service/RequestText.h"
#include "service/SendMedicamentos.h"
#include "service/TransaccionesRequests.h"
#include "service/XmlGet.h"

#include <fstream>

using namespace service;
using testsupport::kGlnDrogueria;
using testsupport::kGlnFarmacia;
using testsupport::kGtin;

namespace {

// Counts the reply's list elements; a reply without any list element gives zero, because
// ListSlices makes no whole-reply slice unless asked to.
size_t Rows(const Reply& reply)
{
    return ListSlices(reply.text).size();
}

// Each helper builds one operation's request from the fixture's account and posts it to the
// fixture's simulator through Send. Receive is the exception: it seeds a pending reception
// straight into the simulator and returns the transaction id that Query, Confirm and the alert
// find.
class SimulatorTest : public testsupport::ServiceFixture {
protected:
    // Reports event 111 from the pharmacy GLN in the sales screen's form (Plain header,
    // kBlanksSales). The tests show the simulator accepts it only while the serial is in that
    // GLN's stock.
    Reply Dispense(const std::string& serial)
    {
        RegistroMedicamento r;
        r.numero_serial = serial;
        r.f_evento = "05/03/2026";
        r.gln_origen = kGlnFarmacia;
        r.gtin = kGtin;
        r.h_evento = "10:30";
        r.id_evento = "111";
        r.vencimiento = "14/12/2026";
        return Send(kOpSendMedicamentos, RequestSendMedicamentos(account, r, HeaderForm::Plain, kBlanksSales));
    }
    // The paging test fixes the meaning of two fields: arg21 is the page size and arg19 the page
    // number.
    Reply Query(ConsultaNoConfirmadas values)
    {
        return Send(kOpGetTransaccionesNoConfirmadas, RequestGetTransaccionesNoConfirmadas(account, values));
    }
    // The simulator answers each id once; a second confirmation of the same id is an ErrorReply.
    Reply Confirm(const std::string& id)
    {
        return Send(kOpSendConfirmaTransacc, RequestSendConfirmaTransacc(account, "14/12/2026", id));
    }
    Reply Cancel(const std::string& id, const std::string& serial)
    {
        // Built by hand from a RequestSpec, with the transaction id, user, password, GTIN and
        // serial in arg0 to arg4.
        RequestSpec spec;
        spec.operation = "sendCancelacTransaccParcial";
        spec.form = HeaderForm::Plain;
        spec.argumentLines = {
            ArgLine("arg0", id, "<!--Id transacción a cancelar-->"), ArgLine("arg1", account.cUsuario, "<!--Usuario -->"),
            ArgLine("arg2", account.cPassword, "<!--Contraseña -->"), ArgLine("arg3", kGtin, "<!--gtin -->"),
            ArgLine("arg4", serial, "<!--Nro_Serie -->")};
        return Send(spec.operation, BuildRequest(account, spec));
    }
    Reply History(const std::string& estado)
    {
        RequestSpec spec;
        spec.operation = "getTransaccionesWS";
        spec.form = HeaderForm::Plain;
        spec.blanks = kBlanksHistory;
        spec.argumentLines = {ArgLine("arg0", account.cUsuario), ArgLine("arg1", account.cPassword)};
        // Sends arg2 to arg14 empty so that the state filter lands in arg15 and the page in arg16.
        // An empty state matches every row.
        for (int i = 2; i <= 14; ++i)
            spec.argumentLines.push_back(ArgLine("arg" + std::to_string(i), ""));
        spec.argumentLines.push_back(ArgLine("arg15", estado, "<!-- Estado transaccion -->"));
        spec.argumentLines.push_back(ArgLine("arg16", "1", "<!-- Página -->"));
        spec.argumentLines.push_back(ArgLine("arg17", "", "<!-- Programa -->"));
        return Send(spec.operation, BuildRequest(account, spec));
    }
    Reply Stock(const std::string& gtin)
    {
        RequestSpec spec;
        spec.operation = "getConsultaStock";
        spec.blanks = kBlanksStock;
        // Unlike the other hand-built requests, this one ends without a final CR LF and uses the
        // stock screen's blanks.
        spec.finalCrLf = false;
        spec.argumentLines = {ArgLine("arg0", account.cUsuario), ArgLine("arg1", account.cPassword),
                              ArgLine("arg2", gtin), ArgLine("arg3", kGlnFarmacia), ArgLine("arg9", "1"),
                              ArgLine("arg10", "100")};
        return Send(spec.operation, BuildRequest(account, spec));
    }
    // The reception goes from the wholesaler GLN to the pharmacy GLN. Its transaction date
    // 01/12/2026 is the date the date-filter test brackets, and its invoice defaults to F-1.
    std::string Receive(const std::string& serial, const std::string& factura = "F-1")
    {
        tracesim::Reception r;
        r.glnOrigen = kGlnDrogueria;
        r.glnDestino = kGlnFarmacia;
        r.gtin = kGtin;
        r.serie = serial;
        r.nFactura = factura;
        r.fTransaccion = "01/12/2026";
        return sim.AddReception(r);
    }
};

} // namespace

// Before confirmation the unit is not in the pharmacy's stock, so the sale is refused. The reply
// carries a second _d_error, and its resultado does not begin with true.
TEST_F(SimulatorTest, DispensingAUnitWhoseReceptionWasNotConfirmedIsRefused)
{
    Receive("S1");
    const Reply reply = Dispense("S1");
    ASSERT_EQ(reply.outcome, Outcome::ErrorReply) << reply.text;
    EXPECT_EQ(reply.errorText.rfind("No ha informado la recepcion", 0), 0u) << reply.errorText;
    EXPECT_FALSE(SecondDError(reply.text).empty());
    EXPECT_FALSE(ResultadoIsTrue(reply.text));
}

TEST_F(SimulatorTest, ReceptionFoundConfirmedThenDispensedOnceThenCancelled)
{
    const std::string id = Receive("S1");
    ConsultaNoConfirmadas q;
    q.arg5 = kGlnFarmacia;
    q.arg6 = kGtin;
    q.arg18 = "S1";
    Reply found = Query(q);
    ASSERT_EQ(found.outcome, Outcome::Answer) << found.text;
    // The names come back raw, entities included, because XmlGet does not decode.
    EXPECT_EQ(XmlGet("_id_transaccion", found.text), id);
    EXPECT_EQ(XmlGet("_razon_social_origen", found.text), "DROGUERIA SUR &amp; CIA");
    EXPECT_EQ(XmlGet("_nombre", found.text), "IBUPROFENO 400");

    const Reply confirmed = Confirm(id);
    ASSERT_EQ(confirmed.outcome, Outcome::Answer) << confirmed.text;
    EXPECT_TRUE(ResultadoIsTrue(confirmed.text));
    EXPECT_FALSE(XmlGet("id_transac_asociada", confirmed.text).empty());
    // Confirming moves the unit into the pharmacy's stock and takes it off the pending list.
    EXPECT_TRUE(sim.InStock(kGlnFarmacia, kGtin, "S1"));
    EXPECT_EQ(XmlGet("_id_transaccion", Query(q).text), ""); // no longer pending
    EXPECT_EQ(Confirm(id).outcome, Outcome::ErrorReply);      // answered once only

    const Reply dispensed = Dispense("S1");
    ASSERT_EQ(dispensed.outcome, Outcome::Answer) << dispensed.text;
    EXPECT_TRUE(ResultadoIsTrue(dispensed.text));
    // The dispensation's own transaction code is the id that the cancellation below must name.
    const std::string code = XmlGet("codigoTransaccion", dispensed.text);
    EXPECT_FALSE(code.empty());
    EXPECT_FALSE(sim.InStock(kGlnFarmacia, kGtin, "S1"));

    const Reply again = Dispense("S1");
    ASSERT_EQ(again.outcome, Outcome::ErrorReply);
    EXPECT_NE(again.errorText.find("ya fue informado"), std::string::npos) << again.errorText;

    const Reply cancelled = Cancel(code + "   ", "S1"); // the sales screen's id keeps its field's blanks
    ASSERT_EQ(cancelled.outcome, Outcome::Answer) << cancelled.text;
    EXPECT_TRUE(ResultadoIsTrue(cancelled.text));
    // The cancellation gets a code of its own and puts the unit back in stock.
    EXPECT_FALSE(XmlGet("codigoTransaccion", cancelled.text).empty());
    EXPECT_TRUE(sim.InStock(kGlnFarmacia, kGtin, "S1"));
    EXPECT_EQ(Cancel(code, "S1").outcome, Outcome::ErrorReply); // nothing left to cancel
    EXPECT_EQ(Dispense("S1").outcome, Outcome::Answer);          // may be reported again
}

// An alert closes the pending reception without stocking the unit, so a later confirmation of the
// same id is refused.
TEST_F(SimulatorTest, AlertClosesThePendingTransaction)
{
    const std::string id = Receive("S7");
    const Reply alerted = Send(kOpSendAlertaTransacc, RequestSendAlertaTransacc(account, id));
    ASSERT_EQ(alerted.outcome, Outcome::Answer) << alerted.text;
    EXPECT_FALSE(XmlGet("id_transac_asociada", alerted.text).empty());
    EXPECT_FALSE(sim.InStock(kGlnFarmacia, kGtin, "S7"));
    EXPECT_EQ(Confirm(id).outcome, Outcome::ErrorReply);
}

TEST_F(SimulatorTest, PendingQueryPagesByOffset)
{
    // Worked case: 25 receptions with a page size of 10 make 3 pages. Page 3 holds rows 21 to 25,
    // so there are 5 slices and the first is P21.
    for (int i = 1; i <= 25; ++i)
        Receive("P" + std::to_string(i));
    ConsultaNoConfirmadas q;
    q.arg21 = "10";
    q.arg19 = "3";
    const Reply page = Query(q);
    ASSERT_EQ(page.outcome, Outcome::Answer);
    EXPECT_EQ(XmlGet("cantPaginas", page.text), "3");
    const auto slices = ListSlices(page.text);
    ASSERT_EQ(slices.size(), 5u);
    EXPECT_EQ(XmlGet("_numero_serial", slices[0]), "P21");
    q.arg21 = "100";
    q.arg19 = "1";
    EXPECT_EQ(Rows(Query(q)), 25u);
    // arg15 filters by invoice number, as the seed test shows with F-9, so an unknown invoice
    // leaves no rows.
    q.arg15 = "OTRA";
    EXPECT_TRUE(Rows(Query(q)) == 0);
}

TEST_F(SimulatorTest, PendingQueryFiltersByDates)
{
    // The date range compares against the reception's 01/12/2026. A range that starts on 02/12
    // excludes it, and one that starts on 01/12 includes it, so the start date is inclusive.
    Receive("D1");
    ConsultaNoConfirmadas q;
    q.arg8 = "02/12/2026";
    q.arg9 = "31/12/2026";
    EXPECT_TRUE(Rows(Query(q)) == 0);
    q.arg8 = "01/12/2026";
    EXPECT_EQ(Rows(Query(q)), 1u);
}

TEST_F(SimulatorTest, HistoryKeepsTheStates)
{
    // Four transactions result: reception, its confirmation, the dispensation and its
    // cancellation.
    const std::string id = Receive("H1");
    Confirm(id);
    const Reply dispensed = Dispense("H1");
    Cancel(XmlGet("codigoTransaccion", dispensed.text), "H1");

    struct Expect {
        const char* estado;
        size_t rows;
    };
    // Each state filter is paired with its expected row count. The empty filter returns all four
    // rows, and states 1 and 4 return none.
    for (const Expect& e : {Expect{"", 4}, Expect{"2", 2}, Expect{"3", 2}, Expect{"1", 0}, Expect{"4", 0}}) {
        const Reply history = History(e.estado);
        ASSERT_EQ(history.outcome, Outcome::Answer) << history.text;
        EXPECT_EQ(ListSlices(history.text).size(), e.rows) << "estado " << e.estado;
    }
    const Reply dispensed2 = History("2");
    const auto dispensations = ListSlices(dispensed2.text);
    bool sawDispensation = false;
    // At least one row of state 2 must be the dispensation, judged by the start of its _d_evento
    // text.
    for (auto slice : dispensations)
        sawDispensation |= XmlGet("_d_evento", slice).rfind("DISPENSACION", 0) == 0;
    EXPECT_TRUE(sawDispensation);
}

TEST_F(SimulatorTest, StockByGtin)
{
    // Four units are seeded, but only A1 and A2 match both the GTIN asked for and the pharmacy GLN
    // sent in arg3. B1 has another GTIN and C1 another holder. Rows keep their insertion order.
    sim.AddStock({kGlnFarmacia, kGtin, "A1", "1", ""});
    sim.AddStock({kGlnFarmacia, kGtin, "A2", "1", ""});
    sim.AddStock({kGlnFarmacia, "07790000000001", "B1", "1", ""});
    sim.AddStock({kGlnDrogueria, kGtin, "C1", "1", ""});
    const Reply stock = Stock(kGtin);
    ASSERT_EQ(stock.outcome, Outcome::Answer);
    const auto units = ListSlices(stock.text);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(XmlGet("serie", units[0]), "A1");
    // The product's descriptive fields come from the simulator's own product data for kGtin, not
    // from AddStock.
    EXPECT_EQ(XmlGet("nombre", units[1]), "IBUPROFENO 400");
    EXPECT_EQ(XmlGet("presentacion", units[1]), "20 COMPRIMIDOS");
    EXPECT_EQ(XmlGet("forma", units[1]), "COMPRIMIDO");
    EXPECT_TRUE(Rows(Stock("00000000000000")) == 0);
}

TEST_F(SimulatorTest, FaultsAreScriptedPerOperationAndRequestNumber)
{
    tracesim::Fault fault;
    fault.kind = tracesim::FaultKind::DError;
    fault.text = "Servicio en mantenimiento";
    // The fault fires only on the second getConsultaStock, counted per operation.
    sim.ScriptFault("getConsultaStock", 2, fault);
    EXPECT_EQ(Stock(kGtin).outcome, Outcome::Answer);
    // This refusal comes from the empty stock, not from the script.
    EXPECT_EQ(Dispense("X").outcome, Outcome::ErrorReply); // another operation: its own count, unscripted
    const Reply second = Stock(kGtin);
    EXPECT_EQ(second.outcome, Outcome::ErrorReply);
    EXPECT_EQ(second.errorText, "Servicio en mantenimiento");
    EXPECT_EQ(Stock(kGtin).outcome, Outcome::Answer);

    const auto recorded = sim.Requests("getConsultaStock");
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_FALSE(recorded[0].faulted);
    EXPECT_TRUE(recorded[1].faulted);
    // Worked numbering: this was the second stock request (operationNumber 2) but the third
    // request overall (number 3), because the dispensation came in between.
    EXPECT_EQ(recorded[1].operationNumber, 2);
    EXPECT_EQ(recorded[1].number, 3);
}

TEST_F(SimulatorTest, RecordsTheDecodedArguments)
{
    // The simulator records arguments after XML decoding. Nested record fields are keyed
    // "arg0/<child>", and the WS-Security password is kept apart from the arguments.
    account.cUsuario = "farmacia";
    RegistroMedicamento r;
    r.gtin = kGtin;
    r.nro_asociado = "A&B<1>";
    Send(kOpSendMedicamentos, RequestSendMedicamentos(account, r, HeaderForm::Full, kNoBlanks));
    const auto recorded = sim.Requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].operation, "sendMedicamentos");
    EXPECT_EQ(recorded[0].operationNamespace, account.cNamespace);
    EXPECT_EQ(recorded[0].args.at("arg0/nro_asociado"), "A&B<1>");
    // lote reads 1 although this test never set it.
    EXPECT_EQ(recorded[0].args.at("arg0/lote"), "1");
    EXPECT_EQ(recorded[0].args.at("arg2"), "clave");
    EXPECT_EQ(recorded[0].wssePassword, "wspass");
}

TEST_F(SimulatorTest, SeedTextLoadsDataAndFaults)
{
    std::string error;
    // The seed is one record per line, with fields split by '|' and the kind first. A line that
    // starts with '#' is skipped. This seed sets up a stock unit, a pending reception with invoice
    // F-9, and a soapfault on the first sendAlertaTransacc.
    ASSERT_TRUE(sim.LoadSeed("# demo\n"
                             "stock|" + std::string(kGlnFarmacia) + "|" + kGtin + "|Z1|L9|31/12/2027\n"
                             "recepcion|" + kGlnDrogueria + "|" + kGlnFarmacia + "|" + kGtin + "|Z2|1||F-9|R-9|\n"
                             "falla|sendAlertaTransacc|1|soapfault|Caido|\n",
                             &error))
        << error;
    EXPECT_TRUE(sim.InStock(kGlnFarmacia, kGtin, "Z1"));
    ConsultaNoConfirmadas q;
    q.arg15 = "F-9";
    EXPECT_EQ(XmlGet("_numero_serial", Query(q).text), "Z2");
    // This is the first alert request, so the scripted soapfault answers it with its text and
    // ignores the id.
    const Reply alert = Send(kOpSendAlertaTransacc, RequestSendAlertaTransacc(account, "1"));
    EXPECT_EQ(alert.outcome, Outcome::ErrorReply);
    EXPECT_EQ(alert.errorText, "Caido");

    // The load must fail, and its error must contain 2, which is the number of the line holding
    // the unknown kind nada.
    EXPECT_FALSE(sim.LoadSeed("producto|1|a|b|c\nnada|x\n", &error));
    EXPECT_NE(error.find("2"), std::string::npos) << error;
}

TEST_F(SimulatorTest, UnknownOperationAndWrongSoapActionAreFaults)
{
    RequestSpec spec;
    spec.operation = "getNada";
    spec.argumentLines = {ArgLine("arg0", "x")};
    // An operation the simulator does not know gets an ErrorReply, not a transport failure.
    EXPECT_EQ(Send("getNada", BuildRequest(account, spec)).outcome, Outcome::ErrorReply);
    // The body names one operation, the SOAPAction another.
    const Reply mismatch = Send("getConsultaStock", RequestSendAlertaTransacc(account, "1"));
    EXPECT_EQ(mismatch.outcome, Outcome::ErrorReply);
    EXPECT_NE(mismatch.errorText.find("SOAPAction"), std::string::npos);
}

TEST_F(SimulatorTest, DataFolderGetsACopyOfEachRequest)
{
    testsupport::TempFolder data;
    tracesim::Options options;
    // A second simulator is given a data folder. On Start it reads tracesim.txt from that folder
    // (WS-Security user, account, one stock unit), and it writes each request it receives to
    // solicitudes/NNNN-<operation>.xml.
    options.dataDir = data.Path();
    {
        std::ofstream seed(data.Path() / "tracesim.txt");
        seed << "wsse|wsuser|wspass\ncuenta|farmacia|clave|" << kGlnFarmacia << "|F\nstock|" << kGlnFarmacia << "|"
             << kGtin << "|Q1\n";
    }
    tracesim::Simulator other(options);
    std::string error;
    ASSERT_TRUE(other.Start(&error)) << error;
    // The fixture's objects are pointed at the second simulator; the fixture's own simulator gets
    // nothing.
    account.cUrl = other.Url();
    const Reply stock = Stock(kGtin);
    objects.Release(); // close the connection before the server stops
    EXPECT_EQ(XmlGet("serie", stock.text), "Q1");
    EXPECT_TRUE(std::filesystem::exists(data.Path() / "solicitudes" / "0001-getConsultaStock.xml"));
}
