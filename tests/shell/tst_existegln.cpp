/*
 * Checks ExisteGln, which looks a GLN up in the GLNS table opened in a tables::Session and, when
 * it is missing, asks in a yes/no box whether to add it and then runs the glnnew dialog. An
 * accepted addition appends a row to GLNS and an item of the form "GLN NAME" to the given combo
 * box. The session keeps GLNS open between calls and the new row locked, so each case calls
 * CloseAll before reading the file again through a separate handle. The fixture table starts with
 * four rows, and every case here expects ExisteGln to return true.
 */
#include "RefsEntorno.h"

#include "kit/Desk.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/ResourceLibrary.h"
#include "kit/ScriptedDesk.h"
#include "shell/ExisteGln.h"
#include "shell/Glns.h"
#include "tables/Session.h"
#include "tables/Table.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTest>

using namespace shell;

namespace {

// A GLN absent from the fixture table, so looking it up raises the question.
const QString kGlnNuevo = QStringLiteral("7790000000555");
// The exact question text, its lines separated by CR LF.
const QString kPregunta = QStringLiteral("ESTE GLN NO EXISTE EN SU ARCHIVO...\r\nDESEA AGREGARLO AHORA ?");

// Counts GLNS rows through its own shared handle, independent of the session under test.
int Filas(const RefsEntorno& entorno)
{
    auto t = tables::Table::Open(entorno.Tabla("GLNS"), tables::OpenMode::Shared);
    return static_cast<int>(t->RecCount());
}

QList<FilaGln> Directorio(const RefsEntorno& entorno)
{
    auto t = tables::Table::Open(entorno.Tabla("GLNS"), tables::OpenMode::Shared);
    return LeeGlns(*t);
}

} // namespace

class TestExisteGln : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        library_ = std::make_unique<kit::ResourceLibrary>(QStringLiteral(QV_BINARY_DIR "/quorvane.rcc"));
        QVERIFY2(library_->Load(), qPrintable(library_->ErrorText()));
    }

    void emptyFieldAsksNothing()
    {
        RefsEntorno entorno;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        tables::Session areas;
        QComboBox lista;
        // An empty value, and values of only spaces or of a space and a tab, are each treated as
        // nothing to check.
        for (const QString& vacio : {QString(), QStringLiteral("             "), QStringLiteral(" \t")}) {
            QVERIFY(ExisteGln(areas, &lista, vacio));
        }
        QVERIFY(desk.Boxes().isEmpty());
        // Area 0 means the session never opened GLNS for a blank value.
        QCOMPARE(areas.Area("GLNS"), 0);
        QCOMPARE(lista.count(), 0);
    }

    void knownGlnAsksNothingAndLeavesTheTableOpen()
    {
        RefsEntorno entorno;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        tables::Session areas;
        QComboBox lista;
        QVERIFY(ExisteGln(areas, &lista, QStringLiteral("7792000000011")));
        QVERIFY(desk.Boxes().isEmpty());
        QVERIFY(areas.Area("GLNS") != 0);
        // Already open: the same area is used.
        const int area = areas.Area("GLNS");
        QVERIFY(ExisteGln(areas, &lista, QStringLiteral("7790000000017")));
        QCOMPARE(areas.Area("GLNS"), area);
        QVERIFY(desk.Boxes().isEmpty());
        QCOMPARE(lista.count(), 0);
    }

    void answeringNoAddsNothing()
    {
        RefsEntorno entorno;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.QueueAnswer(kit::kAnswerNo);
        tables::Session areas;
        QComboBox lista;
        // Declining still returns true, so the caller goes on without the new partner.
        QVERIFY(ExisteGln(areas, &lista, kGlnNuevo));
        QCOMPARE(desk.Boxes().size(), 1);
        QCOMPARE(desk.Boxes()[0].kind, kit::BoxKind::YesNo);
        QCOMPARE(desk.Boxes()[0].text, kPregunta);
        QCOMPARE(desk.Boxes()[0].title, QStringLiteral("Porfavor responda..."));
        QVERIFY(desk.Dialogs().isEmpty());
        // CloseAll releases the session's hold on GLNS before the row count is read through
        // another handle.
        areas.CloseAll();
        QCOMPARE(Filas(entorno), 4);
        QCOMPARE(lista.count(), 0);
    }

    void cancellingGlnnewAddsNothing()
    {
        RefsEntorno entorno;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.QueueAnswer(kit::kAnswerYes);
        desk.QueueDialog("glnnew", [](kit::Dialog& d) {
            QTest::keyClicks(d.Field(4002), "alguien");
            // Button 4004 leaves the dialog without adding, even with a name typed.
            d.Button(4004)->click();
        });
        tables::Session areas;
        QComboBox lista;
        QVERIFY(ExisteGln(areas, &lista, kGlnNuevo));
        QVERIFY(!desk.PendingScripts());
        QCOMPARE(desk.Events(), (QStringList{"box:Porfavor responda...", "dialog:glnnew", "click"}));
        areas.CloseAll();
        QCOMPARE(Filas(entorno), 4);
        QCOMPARE(lista.count(), 0);
    }

    void addedPartnerGoesToTableAndList()
    {
        RefsEntorno entorno;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.QueueAnswer(kit::kAnswerYes);
        QString mostrado;
        bool soloLectura = false;
        desk.QueueDialog("glnnew", [&](kit::Dialog& d) {
            // The dialog shows the checked GLN in field 4001 and does not let it be edited.
            mostrado = d.Field(4001)->text();
            soloLectura = d.Field(4001)->isReadOnly();
            d.Field(4002)->setFocus();
            QTest::keyClicks(d.Field(4002), "drogueria oeste");
            d.Field(4007)->setFocus();
            QTest::keyClicks(d.Field(4007), "30711122233");
            d.Button(4003)->click();
        });
        tables::Session areas;
        QComboBox lista;
        // A placeholder item is already in the list; the new partner is appended after it at index
        // 1, with the name upper-cased.
        lista.addItem(QStringLiteral("Selección de GLN"));
        QVERIFY(ExisteGln(areas, &lista, kGlnNuevo));
        QCOMPARE(mostrado, kGlnNuevo);
        QVERIFY(soloLectura);
        QCOMPARE(lista.count(), 2);
        QCOMPARE(lista.itemText(1), QStringLiteral("7790000000555 DROGUERIA OESTE"));

        // The new row stays locked until the calling screen closes its tables.
        {
            auto otra = tables::Table::Open(entorno.Tabla("GLNS"), tables::OpenMode::Shared);
            // GoTo is 1-based here: record 5 is the newly appended row, and the session's lock on
            // it keeps this second handle from locking it.
            otra->GoTo(5);
            QVERIFY(!otra->Lock());
        }
        areas.CloseAll();
        const QList<FilaGln> filas = Directorio(entorno);
        QCOMPARE(filas.size(), 5);
        QCOMPARE(filas[4].gln, kGlnNuevo);
        // The name is stored upper-cased and padded with spaces to the field width of 50.
        QCOMPARE(filas[4].nombre, QStringLiteral("DROGUERIA OESTE").leftJustified(50));
        QCOMPARE(filas[4].cuit, QStringLiteral("30711122233"));
    }

    void addedPartnerWithEmptyName()
    {
        RefsEntorno entorno;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.QueueAnswer(kit::kAnswerYes);
        desk.QueueDialog("glnnew", [](kit::Dialog& d) { d.Button(4003)->click(); });
        tables::Session areas;
        QComboBox lista;
        QVERIFY(ExisteGln(areas, &lista, kGlnNuevo));
        QCOMPARE(lista.count(), 1);
        // With no name typed, the item is the GLN followed by a single space.
        QCOMPARE(lista.itemText(0), kGlnNuevo + QLatin1Char(' '));
        areas.CloseAll();
        const QList<FilaGln> filas = Directorio(entorno);
        QCOMPARE(filas.size(), 5);
        QCOMPARE(filas[4].nombre.trimmed(), QString());
    }

    void closingGlnnewOtherwiseAccepts()
    {
        RefsEntorno entorno;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.QueueAnswer(kit::kAnswerYes);
        desk.QueueDialog("glnnew", [](kit::Dialog& d) {
            QTest::keyClicks(d.Field(4002), "socio");
            // Escape in the name field closes the dialog, but the partner is still added with the
            // typed name.
            QTest::keyClick(d.Field(4002), Qt::Key_Escape);
        });
        tables::Session areas;
        QComboBox lista;
        QVERIFY(ExisteGln(areas, &lista, kGlnNuevo));
        QCOMPARE(lista.count(), 1);
        QCOMPARE(lista.itemText(0), QStringLiteral("7790000000555 SOCIO"));
    }

    void fieldChosenByWhich()
    {
        RefsEntorno entorno;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        App().gln_origen = QStringLiteral("7791000000014");
        App().gln_destino = kGlnNuevo;
        tables::Session areas;
        QComboBox lista;
        // The integer overload checks App().gln_origen for 1 and App().gln_destino for 2; the
        // origin GLN is in the fixture, so only the second call asks.
        QVERIFY(ExisteGln(areas, &lista, 1));
        QVERIFY(desk.Boxes().isEmpty());
        desk.QueueAnswer(kit::kAnswerNo);
        QVERIFY(ExisteGln(areas, &lista, 2));
        QCOMPARE(desk.Boxes().size(), 1);
    }

private:
    std::unique_ptr<kit::ResourceLibrary> library_;
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestExisteGln test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_existegln.moc"
