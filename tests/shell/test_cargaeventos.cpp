/*
 * Tests CargaEventos against a copy of the fixture EVENTOS table. It reads the agent type from the
 * settings into App().nTipoAgente. It then rebuilds App().aEventos as 115-character entries in
 * stored order, filtered by that type, with deleted rows left out. A table held exclusively
 * elsewhere still returns true but leaves the list empty, while a missing table throws a NotFound
 * TableError.
 */
#include "RefsEntorno.h"

#include "shell/Eventos.h"
#include "tables/Table.h"
#include "tables/TableError.h"

#include <gtest/gtest.h>

using namespace shell;

namespace {

// Keeps the first three characters, the code part of each entry, so lists can be compared by code
// alone.
QStringList Codigos(const QStringList& items)
{
    QStringList codigos;
    for (const QString& item : items)
        codigos << item.left(3);
    return codigos;
}

struct CasoTipo {
    const char* ini;
    int tipo;
    QStringList codigos;
};

TEST(CargaEventos, FiltersByAgentType)
{
    // All twelve fixture codes in stored order, including a blank code and the left-aligned "12 ".
    const QStringList todos = {"000", "100", "   ", "111", "350", "351", "400", "450", "451", "865", "12 ", "116"};
    // Only type 1 filters, dropping 351, 400 and 450. An empty Tipo value or no settings file
    // gives type 0 and the full list.
    const CasoTipo casos[] = {
        {"[User]\r\nTipo=1\r\n", 1, {"000", "100", "   ", "111", "350", "451", "865", "12 ", "116"}},
        {"[user]\r\ntipo=2\r\n", 2, todos},
        {"[User]\r\nTipo=\r\n", 0, todos},
        {"", 0, todos},
    };
    for (const auto& c : casos) {
        RefsEntorno entorno;
        if (*c.ini)
            entorno.EscribeIni(c.ini);
        // The starting value 7 shows that every call overwrites the agent type, including with 0.
        App().nTipoAgente = 7;
        EXPECT_TRUE(CargaEventos());
        EXPECT_EQ(App().nTipoAgente, c.tipo) << c.ini;
        EXPECT_EQ(Codigos(App().aEventos), c.codigos) << c.ini;
        for (const QString& item : App().aEventos)
            EXPECT_EQ(item.size(), 115) << item.toStdString();
    }
}

TEST(CargaEventos, EntriesAsShownToTheManualForm)
{
    RefsEntorno entorno;
    entorno.EscribeIni("[User]\r\nTipo=2\r\n");
    ASSERT_TRUE(CargaEventos());
    const QStringList& eventos = App().aEventos;
    ASSERT_EQ(eventos.size(), 12);
    EXPECT_EQ(eventos[0], QStringLiteral("000 SELECCIONE EL EVENTO").leftJustified(115));
    EXPECT_EQ(eventos[3], QStringLiteral("111 DISPENSACION AL PACIENTE - de FARMACIA a PACIENTE").leftJustified(115));
    // A blank code with empty origin and destination still gets the " - de  a " connectors.
    EXPECT_EQ(eventos[2], QStringLiteral("    SIN CODIGO - de  a ").leftJustified(115));
    const QString largo = QStringLiteral("116 DEVOLUCION DE PRODUCTO CON UN TEXTO EXTENSO PARA EL CORTE AL - de "
                                         "ESTABLECIMIENTO ASISTENCIAL DE a OPERADOR LOGISTICO DE LA ZONA");
    ASSERT_GT(largo.size(), 115);
    EXPECT_EQ(eventos[11], largo.left(115));
}

TEST(CargaEventos, EachCallBuildsANewList)
{
    RefsEntorno entorno;
    entorno.EscribeIni("[User]\r\nTipo=2\r\n");
    ASSERT_TRUE(CargaEventos());
    ASSERT_EQ(App().aEventos.size(), 12);
    entorno.EscribeIni("[User]\r\nTipo=1\r\n");
    ASSERT_TRUE(CargaEventos());
    // The second call with Tipo=1 gives 9 entries, not 21, so the list is replaced rather than
    // appended to.
    EXPECT_EQ(App().aEventos.size(), 9);
}

TEST(CargaEventos, DeletedRowsAreNotListed)
{
    RefsEntorno entorno;
    {
        auto t = tables::Table::Open(entorno.Tabla("EVENTOS"), tables::OpenMode::Exclusive);
        // Record 2 holds code 100; deleting it takes the list from 12 to 11 entries.
        t->GoTo(2);
        t->Delete();
    }
    ASSERT_TRUE(CargaEventos());
    EXPECT_FALSE(Codigos(App().aEventos).contains("100"));
    EXPECT_EQ(App().aEventos.size(), 11);
}

TEST(CargaEventos, TableInUseLeavesAnEmptyList)
{
    RefsEntorno entorno;
    App().aEventos = {"viejo"};
    // The exclusive handle is held for the whole test; the call still succeeds, and the old
    // "viejo" entry is cleared.
    auto exclusiva = tables::Table::Open(entorno.Tabla("EVENTOS"), tables::OpenMode::Exclusive);
    EXPECT_TRUE(CargaEventos());
    EXPECT_TRUE(App().aEventos.isEmpty());
}

TEST(CargaEventos, MissingTableIsAnError)
{
    RefsEntorno entorno;
    ASSERT_TRUE(QFile::remove(entorno.Tabla("EVENTOS.DBF")));
    try {
        CargaEventos();
        // Reached only when CargaEventos returns without throwing.
        ADD_FAILURE() << "no error";
    } catch (const tables::TableError& e) {
        EXPECT_EQ(e.kind(), tables::TableError::Kind::NotFound);
    }
}

} // namespace
