// The simulator's rules for the events a sendMedicamentos record reports, by kind of event.
#include "support/ServiceFixture.h"

#include "service/SendMedicamentos.h"
#include "service/XmlGet.h"

using namespace service;
using testsupport::kGlnDrogueria;
using testsupport::kGlnFarmacia;
using testsupport::kGtin;

namespace {

// One row per kind of event: the GLNs sent, the return motive and its free text, and whether unit
// E1 is put in stock first.
struct Caso {
    const char* nombre;
    const char* evento;
    const char* origen;
    const char* destino;
    const char* motivo;
    const char* otroMotivo;
    bool enStock;
    const char* error; // empty: accepted
};

class EventosBase : public testsupport::ServiceFixture {
protected:
    // Sends the case's record in the full header form with no padding blanks, unlike the sales
    // screen. The case's nombre, enStock and error fields do not reach the request.
    Reply Informa(const Caso& c, const std::string& serie)
    {
        RegistroMedicamento r;
        r.numero_serial = serie;
        r.f_evento = "05/03/2026";
        r.gln_origen = c.origen;
        r.gln_destino = c.destino;
        r.gtin = kGtin;
        r.h_evento = "10:30";
        r.id_evento = c.evento;
        r.id_motivo_devolucion = c.motivo;
        r.otro_motivo_devolucion = c.otroMotivo;
        r.vencimiento = "14/12/2026";
        return Send(kOpSendMedicamentos, RequestSendMedicamentos(account, r, HeaderForm::Full, kNoBlanks));
    }
};

class SimulatorEventosTest : public EventosBase, public testing::WithParamInterface<Caso> {};
class SimulatorDevolucionTest : public EventosBase {};

// Per these rows, the return events (104, 113, 122) need a motive, and motive 6 also needs text.
// Event 101 is refused here. Events 112 and 125 need the unit in stock. A two-digit code is an
// unknown event.
const Caso kCasos[] = {
    {"return_with_motive", "104", kGlnFarmacia, kGlnDrogueria, "2", "", false, ""},
    {"return_other_motive_with_text", "113", kGlnFarmacia, kGlnDrogueria, "6", "ROTO", false, ""},
    {"return_other_motive_without_text", "113", kGlnFarmacia, kGlnDrogueria, "6", "", false,
     "Falta la descripcion del motivo de devolucion"},
    {"return_without_motive", "122", kGlnFarmacia, kGlnDrogueria, "", "", false, "Falta el motivo de devolucion"},
    {"return_without_destination", "104", kGlnFarmacia, "", "1", "", false, "GLN de destino invalido: "},
    {"web_service_glns", "360", "glnws", "glnws", "", "", false, ""},
    {"reception_event", "101", kGlnFarmacia, kGlnFarmacia, "", "", false,
     "El evento 101 se informa confirmando la transaccion pendiente"},
    {"patient_event_in_stock", "112", kGlnFarmacia, "", "", "", true, ""},
    {"patient_event_not_in_stock", "125", kGlnFarmacia, "", "", "", false, "No ha informado la recepcion del producto"},
    {"code_of_two_digits", "10", kGlnFarmacia, kGlnDrogueria, "", "", false, "Evento inexistente: 10"},
};

} // namespace

TEST_P(SimulatorEventosTest, AcceptsOrRefusesByKindOfEvent)
{
    const Caso& c = GetParam();
    // Only the patient cases need E1 in stock beforehand. The returns are accepted without any
    // stock.
    if (c.enStock)
        sim.AddStock({kGlnFarmacia, kGtin, "E1", "1", "31/12/2027"});
    const Reply reply = Informa(c, "E1");
    // If accepted, exactly one transaction is recorded with the case's event id and E1 is not in
    // stock. If refused, the error text must match exactly and nothing is recorded.
    if (std::string(c.error).empty()) {
        ASSERT_EQ(reply.outcome, Outcome::Answer) << reply.text;
        EXPECT_TRUE(ResultadoIsTrue(reply.text));
        ASSERT_EQ(sim.Transactions().size(), 1u);
        EXPECT_EQ(sim.Transactions().front().idEvento, c.evento);
        EXPECT_FALSE(sim.InStock(kGlnFarmacia, kGtin, "E1"));
    } else {
        ASSERT_EQ(reply.outcome, Outcome::ErrorReply) << reply.text;
        EXPECT_EQ(reply.errorText, c.error);
        EXPECT_TRUE(sim.Transactions().empty());
    }
}

// Each instantiated test is named after the case's nombre.
INSTANTIATE_TEST_SUITE_P(Eventos, SimulatorEventosTest, testing::ValuesIn(kCasos),
                         [](const testing::TestParamInfo<Caso>& info) { return std::string(info.param.nombre); });

TEST_F(SimulatorDevolucionTest, ReturnByThePatientBringsTheUnitBackIntoStock)
{
    sim.AddStock({kGlnFarmacia, kGtin, "P1", "1", "31/12/2027"});
    // Event 111 takes P1 out of stock, and event 126 from the same GLN puts it back.
    ASSERT_EQ(Informa({"", "111", kGlnFarmacia, "", "", "", true, ""}, "P1").outcome, Outcome::Answer);
    EXPECT_FALSE(sim.InStock(kGlnFarmacia, kGtin, "P1"));
    ASSERT_EQ(Informa({"", "126", kGlnFarmacia, "", "", "", false, ""}, "P1").outcome, Outcome::Answer);
    EXPECT_TRUE(sim.InStock(kGlnFarmacia, kGtin, "P1"));
}
