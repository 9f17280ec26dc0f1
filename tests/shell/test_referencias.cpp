/*
 * Table-free tests of the helpers behind the event and GLN lists. They cover ValorCodigo, the
 * agent-type filters for the event list and the maintenance grid, and the ItemEvento and
 * ListaEventos formatting. They also cover the per-screen GLN entries and the rules that recognise
 * and adjust the own GLN. The helpers take plain FilaEvento and FilaGln rows, so the cases are
 * written as tables of inputs and expected results.
 */
#include <gtest/gtest.h>

#include "shell/Eventos.h"
#include "shell/ItemGln.h"

using namespace shell;

namespace {

struct CasoValor {
    const char* codigo;
    int valor;
};

TEST(ValorCodigo, NumberTheCodeStartsWith)
{
    // Leading blanks are skipped, then digits are read up to the first non-digit: "  7" gives 7,
    // "1 2" gives 1, "45x" gives 45. A sign or letter first, an empty code or an all-blank code
    // gives 0.
    const CasoValor casos[] = {
        {"111", 111}, {"000", 0}, {"   ", 0}, {"", 0}, {"  7", 7}, {"12 ", 12},
        {"1 2", 1}, {"A12", 0}, {"-12", 0}, {"865", 865}, {"45x", 45},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValorCodigo(QString::fromLatin1(c.codigo)), c.valor) << c.codigo;
}

struct CasoFiltro {
    const char* codigo;
    int tipo;
    bool lista;
    bool grilla;
};

TEST(FiltroAgente, EventListAndGridByAgentType)
{
    // Under type 1 the list hides 351, 400 and 450. The grid also hides those and additionally
    // hides 000, the blank code and ABC, all codes whose ValorCodigo is 0, which the list keeps.
    // Types 2 and 0 pass every case in both.
    const CasoFiltro casos[] = {
        {"000", 1, true, false}, {"   ", 1, true, false}, {"001", 1, true, true},
        {"350", 1, true, true},  {"351", 1, false, false}, {"400", 1, false, false},
        {"450", 1, false, false}, {"451", 1, true, true}, {"865", 1, true, true},
        {"ABC", 1, true, false},
        {"000", 2, true, true},  {"   ", 2, true, true},  {"400", 2, true, true},
        {"351", 0, true, true},  {"000", 0, true, true},  {"450", 0, true, true},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(PasaFiltroEventos(QString::fromLatin1(c.codigo), c.tipo), c.lista) << c.codigo << " tipo " << c.tipo;
        EXPECT_EQ(PasaFiltroMantenimiento(QString::fromLatin1(c.codigo), c.tipo), c.grilla)
            << c.codigo << " tipo " << c.tipo;
    }
}

TEST(ItemEvento, CodeDescriptionOriginDestination)
{
    // The fields are code, description, an unused third field, origin and destination. Trailing
    // blanks are trimmed before joining, and the result is padded to 115.
    const QString item = ItemEvento({"111", "DISPENSACION AL PACIENTE      ", "FARMACIA", "FARMACIA   ", "PACIENTE   "});
    EXPECT_EQ(item.size(), 115);
    EXPECT_EQ(item.trimmed(), QStringLiteral("111 DISPENSACION AL PACIENTE - de FARMACIA a PACIENTE"));
    EXPECT_TRUE(item.startsWith(QStringLiteral("111 ")));
}

TEST(ItemEvento, CodeZeroHasNoOriginOrDestination)
{
    const QString item = ItemEvento({"000", "SELECCIONE  ", "", "FARMACIA", "PACIENTE"});
    // Code "000" drops the origin and destination part even when both are given.
    EXPECT_EQ(item, QStringLiteral("000 SELECCIONE").leftJustified(115));
}

TEST(ItemEvento, ShortCodesPaddedWithZeroesStoredCodesKept)
{
    // A short code is zero-padded to three digits: "7" becomes "007" and "" becomes "000".
    EXPECT_TRUE(ItemEvento({"7", "X", "A", "B", "C"}).startsWith(QStringLiteral("007 X - de B a C")));
    EXPECT_TRUE(ItemEvento({"", "X", "A", "B", "C"}).startsWith(QStringLiteral("000 X")));
    // A full-width code keeps its blanks; only a code of exactly "000" drops origin and destination.
    EXPECT_TRUE(ItemEvento({"12 ", "X", "A", "B", "C"}).startsWith(QStringLiteral("12  X - de B a C")));
    // An all-blank code is kept as blanks and keeps origin and destination, because only exactly
    // "000" drops them.
    EXPECT_TRUE(ItemEvento({"   ", "X", "A", "B", "C"}).startsWith(QStringLiteral("    X - de B a C")));
    // Leading blanks of the texts stay; only trailing ones go.
    EXPECT_TRUE(ItemEvento({"100", "  X  ", "A", " B ", "C"}).startsWith(QStringLiteral("100   X - de  B a C ")));
}

TEST(ItemEvento, LongTextsCutAt115)
{
    const QString evento = QString(60, QLatin1Char('E'));
    const QString origen = QString(30, QLatin1Char('O'));
    const QString destino = QString(30, QLatin1Char('D'));
    const QString item = ItemEvento({"116", evento, "", origen, destino});
    // 4 + 60 + 6 + 30 + 3 + 30 = 133 characters, which is cut to the first 115.
    const QString entero = "116 " + evento + " - de " + origen + " a " + destino;
    ASSERT_GT(entero.size(), 115);
    EXPECT_EQ(item, entero.left(115));
}

TEST(ItemEvento, ListKeepsStoredOrderAndFilters)
{
    const QList<FilaEvento> filas = {
        {"000", "NADA", "", "", ""}, {"400", "OCULTO", "", "A", "B"}, {"111", "DISP", "", "F", "P"},
        {"   ", "BLANCO", "", "", ""},
    };
    // Type 1 drops 400; the remaining three keep their stored order.
    const QStringList tipo1 = ListaEventos(filas, 1);
    ASSERT_EQ(tipo1.size(), 3);
    EXPECT_TRUE(tipo1[0].startsWith("000 NADA"));
    EXPECT_TRUE(tipo1[1].startsWith("111 DISP"));
    EXPECT_TRUE(tipo1[2].startsWith("    BLANCO"));
    EXPECT_EQ(ListaEventos(filas, 2).size(), 4);
    EXPECT_EQ(ListaEventos(filas, 0).size(), 4);
}

TEST(ItemGln, EntriesPerScreen)
{
    const FilaGln fila{"7791000000014", "DROGUERIA DEL SUR S.A.", "30700000019"};
    const FilaGln corto{"779", "Farmacia Ñandú", ""};
    // A 13-digit GLN, one blank and the name padded to 50 gives 64 characters.
    const QString base = QStringLiteral("7791000000014 ") + QStringLiteral("DROGUERIA DEL SUR S.A.").leftJustified(50);

    EXPECT_EQ(PrimerItemGln(ListaGln::Recepcion), QStringLiteral("SELECCIONE GLN DE ORIGEN").leftJustified(64));
    EXPECT_EQ(PrimerItemGln(ListaGln::Pendientes), QStringLiteral("Seleccione GLN de Origen").leftJustified(64));
    EXPECT_EQ(PrimerItemGln(ListaGln::Manual), QStringLiteral("Selección de GLN"));

    EXPECT_EQ(ItemGln(ListaGln::Recepcion, fila), base);
    EXPECT_EQ(ItemGln(ListaGln::Manual, fila), base);
    EXPECT_EQ(ItemGln(ListaGln::Pendientes, fila), base.toLower());
    EXPECT_EQ(ItemGln(ListaGln::Manual, fila).size(), 64);

    // A short GLN is not moved to the right.
    EXPECT_EQ(ItemGln(ListaGln::Recepcion, corto),
        QStringLiteral("779          ") + " " + QStringLiteral("Farmacia Ñandú").leftJustified(50));
    // The name starts at position 14, and lowercasing also covers Ñ.
    EXPECT_EQ(ItemGln(ListaGln::Pendientes, corto).mid(14, 14), QStringLiteral("farmacia ñandú"));

    // The list is the heading followed by one entry per row.
    const QStringList lista = ListaGlns(ListaGln::Manual, {fila, corto});
    ASSERT_EQ(lista.size(), 3);
    EXPECT_EQ(lista[0], QStringLiteral("Selección de GLN"));
    EXPECT_EQ(lista[1], base);
}

TEST(ItemGln, AddedEntryTrimsGlnAndName)
{
    // The added entry trims trailing blanks from the name and is not padded; an empty or all-blank
    // name leaves just the GLN and one blank.
    EXPECT_EQ(ItemGlnAgregado("7790000000001", "NUEVO SOCIO   "), QStringLiteral("7790000000001 NUEVO SOCIO"));
    EXPECT_EQ(ItemGlnAgregado("7790000000001", ""), QStringLiteral("7790000000001 "));
    EXPECT_EQ(ItemGlnAgregado("7790000000001", QString(50, ' ')), QStringLiteral("7790000000001 "));
}

TEST(GlnPropio, NameBeginsWithGlnPropio)
{
    // The match is a case-sensitive prefix at position 0, so "GLN PROPIOS" matches, while
    // lowercase text, a leading blank or a shorter text does not.
    EXPECT_TRUE(EsNombrePropio("GLN PROPIO X"));
    EXPECT_TRUE(EsNombrePropio("GLN PROPIO"));
    EXPECT_TRUE(EsNombrePropio("GLN PROPIOS"));
    EXPECT_FALSE(EsNombrePropio("gln propio"));
    EXPECT_FALSE(EsNombrePropio(" GLN PROPIO"));
    EXPECT_FALSE(EsNombrePropio("GLN PROPI"));
    EXPECT_FALSE(EsNombrePropio(""));
}

struct CasoPropio {
    const char* enFila;
    const char* guardado;
    const char* resultado;
};

TEST(GlnPropio, SettingsScreenRule)
{
    // The result is the GLN to write, or empty when nothing should change. A row GLN that begins
    // with the stored text counts as already in line. A blank or different row GLN, including the
    // short "779" against a full stored GLN, is replaced.
    const CasoPropio casos[] = {
        {"7790000000017", "7790000000017", ""},      // already in line
        {"7790000000017", "", ""},                   // nothing stored: left alone
        {"", "7790000000017", "7790000000017"},      // empty row GLN takes the stored one
        {"7790000000099", "7790000000017", "7790000000017"},
        {"7790000000017", "779", ""},                // row GLN begins with the stored text
        {"779          ", "7790000000017", "7790000000017"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(GlnPropioAjustado({c.enFila, "GLN PROPIO", ""}, c.guardado), QString::fromLatin1(c.resultado))
            << c.enFila << " / " << c.guardado;
}

} // namespace
