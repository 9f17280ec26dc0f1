// The dispensation of a counter sale: its event record and the judgement of its reply.
#include "service/Dispensacion.h"
#include "common/CaseName.h"

#include <gtest/gtest.h>

using namespace service;

namespace {

// Joined by literal concatenation, these wrap a body in a SOAP envelope for the reply tables.
#define ENV "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>"
#define FIN "</S:Body></S:Envelope>"

// The record takes the sale's fields and adds the fixed values id_evento "111" and lote "1".
// vencimiento comes from the last field, and gln_destino and apellido stay empty.
TEST(RegistroDispensacion, IsEvent111OfLot1ExpiringTodayWithTheSaleValues)
{
    VentaDispensada v{"SERIE1", "10/12/2026", "7790000000017", "07795312002103", "10:30", "OS1", "T-9", "AF2",
                      "14/12/2026"};
    const RegistroMedicamento r = RegistroDispensacion(v);
    EXPECT_EQ(r.id_evento, "111");
    EXPECT_EQ(r.lote, "1");
    EXPECT_EQ(r.vencimiento, "14/12/2026");
    EXPECT_EQ(r.numero_serial, "SERIE1");
    EXPECT_EQ(r.f_evento, "10/12/2026");
    EXPECT_EQ(r.gln_origen, "7790000000017");
    EXPECT_EQ(r.gtin, "07795312002103");
    EXPECT_EQ(r.h_evento, "10:30");
    EXPECT_EQ(r.id_obra_social, "OS1");
    EXPECT_EQ(r.n_factura, "T-9");
    EXPECT_EQ(r.nro_asociado, "AF2");
    EXPECT_TRUE(r.gln_destino.empty());
    EXPECT_TRUE(r.apellido.empty());
}

// informada, codigo and textoError are the expected fields of the judgement of this reply.
struct JuicioCase {
    const char* name;
    const char* reply;
    bool informada;
    const char* codigo;
    const char* textoError;
};

class Juicio : public testing::TestWithParam<JuicioCase> {};

TEST_P(Juicio, ReportedOnlyByAnAnswerWhoseResultadoBeginsWithTrue)
{
    const JuicioCase& c = GetParam();
    // The raw reply is first sorted by SortReply, and the judgement is made on that result.
    const JuicioDispensacion j = JuzgaDispensacion(SortReply(c.reply));
    EXPECT_EQ(j.informada, c.informada);
    EXPECT_EQ(j.codigo, c.codigo);
    EXPECT_EQ(j.textoError, c.textoError);
}

// resultado counts when it starts with "true", so "trueish" is reported. A _d_error overrides a
// true result and becomes textoError. A fault's faultstring becomes textoError with no code, and
// codigo is codigoTransaccion or empty.
INSTANTIATE_TEST_SUITE_P(
    Replies, Juicio,
    testing::Values(
        JuicioCase{"accepted", ENV "<r><codigoTransaccion>77</codigoTransaccion><resultado>true</resultado></r>" FIN,
                   true, "77", ""},
        JuicioCase{"resultado beginning with true", ENV "<r><resultado>trueish</resultado></r>" FIN, true, "", ""},
        JuicioCase{"resultado false", ENV "<r><codigoTransaccion>78</codigoTransaccion><resultado>false</resultado></r>" FIN,
                   false, "78", ""},
        JuicioCase{"no resultado", ENV "<r/>" FIN, false, "", ""},
        JuicioCase{"d_error with resultado true",
                   ENV "<r><codigoTransaccion>79</codigoTransaccion><_d_error>Sin stock</_d_error>"
                       "<resultado>true</resultado></r>" FIN,
                   false, "79", "Sin stock"},
        JuicioCase{"fault", ENV "<S:Fault><faultcode>S:Server</faultcode><faultstring>Caido</faultstring></S:Fault>" FIN,
                   false, "", "Caido"}),
    casos::PorNombre());

} // namespace
