/*
 * Tests the GLN directory helpers on a copy of the fixture GLNS table, which has four records.
 * CargaListaGlns builds the per-screen choice lists. AjustaGlnPropio is the settings-screen rule,
 * which only overwrites an existing own row. CompletaGlnPropio is the manual-form rule, which may
 * fill a blank own row or append a missing one. Changes are made through exclusive or locked
 * handles and then checked through a fresh shared handle to see what reached the file.
 */
#include "RefsEntorno.h"

#include "shell/Glns.h"
#include "tables/Table.h"

#include <gtest/gtest.h>

using namespace shell;

namespace {

// Shared mode lets several handles open the same table at once, as the lock tests need.
std::unique_ptr<tables::Table> Abre(const RefsEntorno& entorno)
{
    return tables::Table::Open(entorno.Tabla("GLNS"), tables::OpenMode::Shared);
}

TEST(Glns, ChoiceListsFromTheDirectory)
{
    RefsEntorno entorno;
    auto t = Abre(entorno);
    const QStringList recepcion = CargaListaGlns(*t, ListaGln::Recepcion);
    // Five entries: the heading plus the four rows, each padded to 64 characters.
    ASSERT_EQ(recepcion.size(), 5);
    EXPECT_EQ(recepcion[0], QStringLiteral("SELECCIONE GLN DE ORIGEN").leftJustified(64));
    EXPECT_EQ(recepcion[2], QStringLiteral("7790000000017 GLN PROPIO DE LA FARMACIA").leftJustified(64));
    const QStringList pendientes = CargaListaGlns(*t, ListaGln::Pendientes);
    // The Pendientes list lowercases the row text.
    EXPECT_EQ(pendientes[1], QStringLiteral("7791000000014 drogueria del sur s.a.").leftJustified(64));
    const QStringList manual = CargaListaGlns(*t, ListaGln::Manual);
    // The Manual heading is not padded, unlike the other two headings.
    EXPECT_EQ(manual[0], QStringLiteral("Selección de GLN"));
    for (qsizetype i = 1; i < manual.size(); ++i)
        EXPECT_EQ(manual[i].size(), 64);
}

TEST(Glns, DeletedRowsLeaveTheChoiceList)
{
    RefsEntorno entorno;
    {
        auto t = tables::Table::Open(entorno.Tabla("GLNS"), tables::OpenMode::Exclusive);
        // Deleting record 1 leaves the heading plus three rows, with the own GLN row now first.
        t->GoTo(1);
        t->Delete();
    }
    auto t = Abre(entorno);
    const QStringList manual = CargaListaGlns(*t, ListaGln::Manual);
    ASSERT_EQ(manual.size(), 4);
    EXPECT_TRUE(manual[1].startsWith("7790000000017"));
}

TEST(Glns, SettingsRuleWritesTheFirstOwnRowOnly)
{
    RefsEntorno entorno;
    {
        auto t = Abre(entorno);
        // The same GLN and an empty stored GLN both change nothing; the third call writes the GLN
        // with its trailing blanks trimmed, as filas[1] shows.
        EXPECT_FALSE(AjustaGlnPropio(*t, "7790000000017"));
        EXPECT_FALSE(AjustaGlnPropio(*t, ""));
        EXPECT_TRUE(AjustaGlnPropio(*t, "7790000000099   "));
    }
    auto t = Abre(entorno);
    const QList<FilaGln> filas = LeeGlns(*t);
    EXPECT_EQ(filas[1].gln, QStringLiteral("7790000000099"));
    // Record 4 keeps its GLN and the count stays at 4, so only the first own row is written and
    // nothing is appended.
    EXPECT_EQ(filas[3].gln, QStringLiteral("7799999999999"));
    EXPECT_EQ(t->RecCount(), 4u);
}

TEST(Glns, SettingsRuleNeverCreatesTheRow)
{
    RefsEntorno entorno;
    {
        auto t = tables::Table::Open(entorno.Tabla("GLNS"), tables::OpenMode::Exclusive);
        // Deleting records 2 and 4 leaves no own row; the settings rule then returns false and
        // appends nothing.
        for (uint32_t n : {2u, 4u}) {
            t->GoTo(n);
            t->Delete();
        }
    }
    auto t = Abre(entorno);
    EXPECT_FALSE(AjustaGlnPropio(*t, "7790000000099"));
    EXPECT_EQ(t->RecCount(), 4u);
}

TEST(Glns, SettingsRuleWithTheRowLockedElsewhere)
{
    RefsEntorno entorno;
    auto otra = Abre(entorno);
    otra->GoTo(2);
    // Another handle locks record 2; the rule returns false and the row keeps its GLN.
    ASSERT_TRUE(otra->Lock());
    {
        auto t = Abre(entorno);
        EXPECT_FALSE(AjustaGlnPropio(*t, "7790000000099"));
    }
    otra->GoTo(2);
    EXPECT_EQ(otra->Text("GLN"), QStringLiteral("7790000000017"));
}

TEST(Glns, ManualFormRuleFillsABlankOwnGln)
{
    RefsEntorno entorno;
    {
        auto t = Abre(entorno);
        // A row that already has a GLN gives SinCambio even when a different GLN is offered.
        EXPECT_EQ(CompletaGlnPropio(*t, "7790000000099"), GlnPropioFormulario::SinCambio);
        t->GoTo(2);
        ASSERT_TRUE(t->Lock());
        // Blanking the GLN under a lock and releasing it sets up the fill case; the written value
        // comes back with trailing blanks trimmed.
        t->Put("GLN", QString());
        t->UnlockAll();
        EXPECT_EQ(CompletaGlnPropio(*t, "7790000000099  "), GlnPropioFormulario::Escrito);
    }
    auto t = Abre(entorno);
    EXPECT_EQ(LeeGlns(*t)[1].gln, QStringLiteral("7790000000099"));
    EXPECT_EQ(t->RecCount(), 4u);
}

TEST(Glns, ManualFormRuleAppendsAMissingOwnRow)
{
    RefsEntorno entorno;
    {
        auto t = tables::Table::Open(entorno.Tabla("GLNS"), tables::OpenMode::Exclusive);
        for (uint32_t n : {2u, 4u}) {
            t->GoTo(n);
            t->Delete();
        }
    }
    {
        auto t = Abre(entorno);
        // With no own row left, Agregado appends one named GLN PROPIO DE LA FARMACIA, giving three
        // live rows.
        EXPECT_EQ(CompletaGlnPropio(*t, "7790000000099"), GlnPropioFormulario::Agregado);
    }
    auto t = Abre(entorno);
    const QList<FilaGln> filas = LeeGlns(*t);
    ASSERT_EQ(filas.size(), 3);
    EXPECT_EQ(filas[2].nombre.trimmed(), QStringLiteral("GLN PROPIO DE LA FARMACIA"));
    EXPECT_EQ(filas[2].gln, QStringLiteral("7790000000099"));
}

TEST(Glns, ManualFormRuleWithTheRowLockedElsewhere)
{
    RefsEntorno entorno;
    {
        auto t = tables::Table::Open(entorno.Tabla("GLNS"), tables::OpenMode::Exclusive);
        t->GoTo(2);
        // The exclusive handle blanks the GLN before the shared handles open.
        t->Put("GLN", QString());
    }
    auto otra = Abre(entorno);
    otra->GoTo(2);
    ASSERT_TRUE(otra->Lock());
    auto t = Abre(entorno);
    // With the blank row locked elsewhere, the result is Rechazado and the row stays blank.
    EXPECT_EQ(CompletaGlnPropio(*t, "7790000000099"), GlnPropioFormulario::Rechazado);
    otra->GoTo(2);
    EXPECT_EQ(otra->Text("GLN").trimmed(), QString());
}

} // namespace
