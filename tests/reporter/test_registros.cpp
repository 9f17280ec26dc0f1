/*
 * Checks how the sales-record reader splits one argument text into six-field records, and which
 * texts the blank test accepts. A table of cases pairs each input with the whole vector of records
 * expected, and a printer for the record type makes a failed comparison show every field.
 */
#include "reporter/RegistroVenta.h"

#include <gtest/gtest.h>

using reporter::LeeRegistros;
using reporter::RegistroVenta;

namespace {

// Label, raw argument and expected records in order; an empty vector means the text yields no
// record.
struct Caso {
    const char* nombre;
    QString argumento;
    std::vector<RegistroVenta> esperados;
};

// Brackets and bars show where blanks or a kept marker sit in each of the six fields.
void PrintTo(const RegistroVenta& r, std::ostream* os)
{
    *os << '[' << r.gtin.toStdString() << '|' << r.numero_serial.toStdString() << '|'
        << r.id_obra_social.toStdString() << '|' << r.nro_Asociado.toStdString() << '|'
        << r.n_factura.toStdString() << '|' << r.producto.toStdString() << ']';
}

} // namespace

namespace reporter {
// gtest finds PrintTo by argument-dependent lookup in the record's namespace, so this overload
// forwards there; otherwise failures would print raw bytes.
void PrintTo(const RegistroVenta& r, std::ostream* os) { ::PrintTo(r, os); }
}

TEST(ReporterLeeRegistros, FieldRuleCases)
{
    // As the cases show, the marker stays in whatever field is open when it is met unless a
    // separator comes right before it, as with T5<END> when only five fields are given.
    const std::vector<Caso> casos = {
        {"sixth field followed by the marker keeps it",
         "07791234567890;SER1;OS1;AF1;T001;IBUPROFENO 400<END>",
         {{"07791234567890", "SER1", "OS1", "AF1", "T001", "IBUPROFENO 400<END>"}}},
        {"a sixth separator ends the product",
         "07791234567890;SER1;OS1;AF1;T001;IBUPROFENO;<END>",
         {{"07791234567890", "SER1", "OS1", "AF1", "T001", "IBUPROFENO"}}},
        {"five fields: ticket keeps the marker, product empty",
         "G;S;O;A;T5<END>",
         {{"G", "S", "O", "A", "T5<END>", ""}}},
        {"a separator between records is absorbed",
         "G1;S1;O1;A1;T1;P1;<END>;G2;S2;O2;A2;T2;P2;<END>",
         {{"G1", "S1", "O1", "A1", "T1", "P1"}, {"G2", "S2", "O2", "A2", "T2", "P2"}}},
        {"records written back to back",
         "G1;S1;O1;A1;T1;P1<END>G2;S2;O2;A2;T2;P2<END>",
         {{"G1", "S1", "O1", "A1", "T1", "P1<END>"}, {"G2", "S2", "O2", "A2", "T2", "P2<END>"}}},
        {"text after the last marker is dropped",
         "G1;S1;O1;A1;T1;P1;<END>G2;S2;O2;A2;T2;P2",
         {{"G1", "S1", "O1", "A1", "T1", "P1"}}},
        {"consecutive separators give empty fields",
         "G;;O;;T;P;<END>",
         {{"G", "", "O", "", "T", "P"}}},
        {"a leading separator is skipped once",
         ";;S;O;A;T;P<END>",
         {{"", "S", "O", "A", "T", "P<END>"}}},
        {"blanks are kept as received",
         " G ; S ;O;A;T;P ;<END>",
         {{" G ", " S ", "O", "A", "T", "P "}}},
        {"more than six fields: the rest is ignored",
         "G;S;O;A;T;P;X;Y<END>",
         {{"G", "S", "O", "A", "T", "P"}}},
        {"no marker at all: the whole text is one record",
         "G;S;O;A;T;P",
         {{"G", "S", "O", "A", "T", "P"}}},
        {"the marker is case-sensitive",
         "G;S;O;A;T;P<end>",
         {{"G", "S", "O", "A", "T", "P<end>"}}},
        {"only the marker gives one empty-ish record",
         "<END>",
         {{"<END>", "", "", "", "", ""}}},
        {"blanks, tabs and line breaks are no record",
         " \t\r\n  ",
         {}},
        {"empty argument", "", {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(LeeRegistros(caso.argumento), caso.esperados);
    }
}

TEST(ReporterEsVacio, BlanksTabsAndLineBreaksOnly)
{
    // A null pointer counts as blank; only space, tab, carriage return and line feed are blanks,
    // so a lone vertical tab is not.
    EXPECT_TRUE(reporter::EsVacio(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(reporter::EsVacio(" \t\r\n"));
    EXPECT_FALSE(reporter::EsVacio(" x "));
    EXPECT_FALSE(reporter::EsVacio("\v"));
    EXPECT_TRUE(reporter::EsVacio(QStringView(u"  ")));
    EXPECT_FALSE(reporter::EsVacio(QStringView(u" ;")));
}
