// The manual event form: its opening (tables, own GLN row, lists, start values, look), the rules of
// its lists, and the opening's failures when GLNS or MXOBSOC cannot be read.
#include "common/VentanaActiva.h"
#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/Desk.h"
#include "kit/EntryField.h"
#include "platform/Clock.h"
#include "shell/AppState.h"
#include "support/Entorno.h"
#include "support/Manual.h"
#include "tables/Table.h"
#include "tracing/TrazaManual.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QScreen>
#include <QTest>

using namespace prueba;

namespace {

// Thirteen blanks, the width at which the form stores an empty GLN or invoice number. The shared
// state is compared against it padded, while the fields show the trimmed text.
const QString kBlancos13(13, QLatin1Char(' '));
// Compared exactly, trailing blanks and CR LF included, against the single box that a failed table
// opening leaves.
const QString kAvisoArchivos = QStringLiteral(
    "NO SE PUDO ABRIR ALGUNO DE LOS ARCHIVOS NECESARIOS   \r\nPARA EFECTUAR ESTE PROCESO...REINTENTE");

// Ids of the form's controls that these tests use more than once; the others appear as literals
// where they are used.
enum : int {
    kScan = 4002, kGlnOrigen = 4006, kEventos = 4007, kGlnDestino = 4008, kDestinos = 4009, kIdEvento = 4016,
    kFecha = 4021, kObras = 4024, kAfiliado = 4025, kMotivos = 4027, kOtroMotivo = 4035, kOrigenes = 4040,
    kIdObra = 4042,
};

// Opens the form with `script`; returns whether it opened.
bool Abre(Entorno& e, const kit::ScriptedDesk::DialogScript& script)
{
    // The script is queued before the call because the desk runs it when a dialog named
    // trazamanual shows, and the form is open only while that script runs.
    e.desk.QueueDialog("trazamanual", script);
    const bool abierto = tracing::TrazaManual();
    // A failed opening never consumes the queued script. Clearing it stops the script from running
    // on a later opening in the same test, as the second Abre in ownRowOfGlnsFollowsTheSettings
    // would otherwise do.
    if (!abierto)
        e.desk.Clear();
    return abierto;
}

QByteArray Bytes(const QString& ruta)
{
    // A missing or unreadable file gives an empty array. The before and after comparison therefore
    // still holds when the test has removed the insurer table.
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class ManualTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function and hands the clock an empty QDateTime, so a time fixed in
    // one test does not carry into the next.
    void cleanup() { platform::Clock::Set({}); }

    void opensWithItsListsStartValuesAndLook()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        // With this fixed time the date field must read 14/12/2026 and the time field 09:41, the
        // seconds dropped, and h_evento gets the same 09:41.
        platform::Clock::Set(QDateTime(QDate(2026, 12, 14), QTime(9, 41, 27)));
        // The opening must wipe it: the check further down expects a null string, not "3".
        shell::App().id_motivo_devolucion = "3"; // a value left by an earlier opening

        QStringList origenes, destinos, motivos, obras, eventos;
        QList<bool> habilitados;
        QColor textoResp, fondoTran;
        QPoint posicion;
        // Every read happens inside the script while the form is open. Plain values are copied out
        // and compared once TrazaManual has returned.
        QVERIFY(Abre(e, [&](kit::Dialog& d) {
            eventos = QStringList();
            for (int i = 0; i < d.Combo(kEventos)->count(); ++i)
                eventos << d.Combo(kEventos)->itemText(i);
            for (int i = 0; i < d.Combo(kOrigenes)->count(); ++i)
                origenes << d.Combo(kOrigenes)->itemText(i);
            for (int i = 0; i < d.Combo(kDestinos)->count(); ++i)
                destinos << d.Combo(kDestinos)->itemText(i);
            for (int i = 0; i < d.Combo(kMotivos)->count(); ++i)
                motivos << d.Combo(kMotivos)->itemText(i);
            for (int i = 0; i < d.Combo(kObras)->count(); ++i)
                obras << d.Combo(kObras)->itemText(i);
            // The order of ids matches the expected list below: motives, insurers, other motive
            // and affiliate start disabled, while the insurer id, destination list and destination
            // GLN start enabled.
            for (int id : {kMotivos, kObras, kOtroMotivo, kAfiliado, kIdObra, kDestinos, kGlnDestino})
                habilitados << d.Control(id)->isEnabled();
            // The destination list carries a balloon tip warning that the destination GLN must fit
            // the chosen event; the invoice field's tip only has its title checked.
            const kit::BalloonTip tip = kit::BalloonTipOf(d.Combo(kDestinos));
            QCOMPARE(tip.text, QStringLiteral("Asegurese de que el GLN de Destino se corresponda con el evento "
                                              "seleccionado"));
            QCOMPARE(tip.title, QStringLiteral("  ATENCION  "));
            QCOMPARE(kit::BalloonTipOf(d.Field(4017)).title, QStringLiteral("FORMATO DEL NRO. DE FACTURA"));
            textoResp = d.Field(4039)->palette().color(QPalette::Text);
            fondoTran = d.Field(4044)->palette().color(QPalette::Base);
            QCOMPARE(d.Field(kFecha)->text(), QStringLiteral("14/12/2026"));
            QCOMPARE(d.Field(4023)->text(), QStringLiteral("09:41"));
            // All five lists start on their first, header entry, even though a value was left by
            // an earlier opening.
            for (int id : {kEventos, kOrigenes, kDestinos, kMotivos, kObras})
                QCOMPARE(d.Combo(id)->currentIndex(), 0);
        }));

        QCOMPARE(eventos, shell::App().aEventos);
        // List entries are padded to 64 characters; this own-pharmacy row comes from
        // PreparaManual's tables.
        const QString propio = QStringLiteral("7790000000017 GLN PROPIO DE LA FARMACIA").leftJustified(64);
        QCOMPARE(origenes, (QStringList{QStringLiteral("Selección de GLN"), propio,
                                        QStringLiteral("7791000000014 DROGUERIA DEL SUR & CIA").leftJustified(64),
                                        QStringLiteral("glnws         SERVICIO WEB").leftJustified(64)}));
        // The destination list is filled from the same GLNS rows as the origin list.
        QCOMPARE(destinos, origenes);
        // The header plus motives 1 to 6. Entries are padded to 31, so "4 Producto Retirado del
        // Mercado", already 31 characters long, is left as it is.
        QCOMPARE(motivos.size(), 7);
        QCOMPARE(motivos.at(0), QStringLiteral("Seleccion de Motivo").leftJustified(31));
        QCOMPARE(motivos.at(4), QStringLiteral("4 Producto Retirado del Mercado"));
        QCOMPARE(motivos.at(6), QStringLiteral("6 OTROS").leftJustified(31));
        // the insurer without an id at the service is not offered
        QCOMPARE(obras, (QStringList{QStringLiteral("Seleccion de Obra Social"),
                                     QStringLiteral("         1 - PARTICULAR").leftJustified(63),
                                     QStringLiteral("       112 - OBRA <SOCIAL> & CIA").leftJustified(63)}));
        // Same order as the ids read in the script: four false, then three true.
        QCOMPARE(habilitados, (QList<bool>{false, false, false, false, true, true, true}));
        QCOMPARE(textoResp, QColor(Qt::blue));
        QCOMPARE(fondoTran, QColor(255, 255, 0));

        // Start values are padded blanks at each field's width: event id 2, GLNs and invoice 13,
        // GTIN 14, serial 20. Lote starts as "1" and vencimiento as today's date.
        const shell::AppState& app = shell::App();
        QCOMPARE(app.id_evento, QStringLiteral("  "));
        QCOMPARE(app.gln_origen, kBlancos13);
        QCOMPARE(app.gln_destino, kBlancos13);
        QCOMPARE(app.n_factura, kBlancos13);
        QCOMPARE(app.gtin, QString(14, ' '));
        QCOMPARE(app.numero_serial, QString(20, ' '));
        QCOMPARE(app.lote, QStringLiteral("1"));
        QCOMPARE(app.vencimiento, QString::fromLatin1(kFechaHoy));
        QCOMPARE(app.id_motivo_devolucion, QString());
        QCOMPARE(app.h_evento, QStringLiteral("09:41"));
        // Area 0 for both tables means the form closed GLNS and MXOBSOC when it closed.
        QCOMPARE(app.tablas.Area("GLNS"), 0);
        QCOMPARE(app.tablas.Area("MXOBSOC"), 0);
        // One dialog shown and no message box, so the opening met no error.
        QCOMPARE(e.desk.Dialogs().size(), 1);
        QVERIFY(e.desk.Boxes().isEmpty());
    }

    // Each row names an event code and the state its rule must leave: the event id, both GLNs
    // (padded), the index shown in each GLN list, and whether the patient controls (insurer,
    // affiliate) and the motive list are enabled.
    void eventRulesSetTheGlnsAndEnableTheirControls_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("idEvento");
        QTest::addColumn<QString>("origen");
        QTest::addColumn<QString>("destino");
        QTest::addColumn<int>("listaOrigen");
        QTest::addColumn<int>("listaDestino");
        QTest::addColumn<bool>("paciente");
        QTest::addColumn<bool>("motivo");
        const QString propio = QString::fromLatin1(kGln);
        // The header entry sends nothing: a three-blank id and both GLNs blank, with every list
        // back on its header.
        QTest::newRow("first entry") << "000" << "   " << kBlancos13 << kBlancos13 << 0 << 0 << false << false;
        // Reception puts the own GLN as destination and selects its row, index 1, in the
        // destination list; the origin is left blank.
        QTest::newRow("reception 101") << "101" << "101" << kBlancos13 << propio << 0 << 1 << false << false;
        // Patient events put the own GLN as origin and enable insurer and affiliate. They also
        // disable the destination list and its field.
        QTest::newRow("patient 111") << "111" << "111" << propio << kBlancos13 << 1 << 0 << true << false;
        QTest::newRow("motive 104") << "104" << "104" << propio << kBlancos13 << 1 << 0 << false << true;
        QTest::newRow("other 360") << "360" << "360" << propio << kBlancos13 << 1 << 0 << false << false;
    }

    // The same form is opened fresh for each row; the shared app state is read after the form has
    // closed.
    void eventRulesSetTheGlnsAndEnableTheirControls()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, idEvento);
        QFETCH(QString, origen);
        QFETCH(QString, destino);
        QFETCH(int, listaOrigen);
        QFETCH(int, listaDestino);
        QFETCH(bool, paciente);
        QFETCH(bool, motivo);
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);

        QVERIFY(Abre(e, [&](kit::Dialog& d) {
            // an earlier choice first: the rule must undo it
            Elige(d.Combo(kEventos), IndiceEvento(codigo == "101" ? "111" : "101"));
            // The earlier choice is always a different code from the one under test (111 before
            // 101, otherwise 101), so the rule has to overwrite a GLN and an enabled state.
            Elige(d.Combo(kEventos), IndiceEvento(codigo));
            QCOMPARE(d.Combo(kOrigenes)->currentIndex(), listaOrigen);
            QCOMPARE(d.Combo(kDestinos)->currentIndex(), listaDestino);
            QCOMPARE(d.Combo(kObras)->isEnabled(), paciente);
            QCOMPARE(d.Field(kAfiliado)->isEnabled(), paciente);
            QCOMPARE(d.Combo(kDestinos)->isEnabled(), !paciente);
            QCOMPARE(d.Field(kGlnDestino)->isEnabled(), !paciente);
            QCOMPARE(d.Combo(kMotivos)->isEnabled(), motivo);
            // the fields show the values
            QCOMPARE(d.Field(kGlnOrigen)->text(), origen.trimmed());
            QCOMPARE(d.Field(kGlnDestino)->text(), destino.trimmed());
            QCOMPARE(d.Field(kIdEvento)->text(), idEvento.trimmed());
        }));
        QCOMPARE(shell::App().id_evento, idEvento);
        QCOMPARE(shell::App().gln_origen, origen);
        QCOMPARE(shell::App().gln_destino, destino);
    }

    // Traces id_motivo_devolucion through motive and non-motive events: changing the event resets
    // what the list shows but not the code, and only the list itself changes the code.
    void motiveListKeepsItsCodeWhenAnotherMotiveEventIsChosen()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        QStringList pasos;
        QVERIFY(Abre(e, [&](kit::Dialog& d) {
            shell::AppState& app = shell::App();
            QComboBox* motivos = d.Combo(kMotivos);
            Elige(d.Combo(kEventos), IndiceEvento("104"));
            // Entry 6, OTROS, sets code "6" and enables the free-text other-motive field.
            Elige(motivos, 6);
            pasos << app.id_motivo_devolucion;
            QVERIFY(d.Field(kOtroMotivo)->isEnabled());
            d.Field(kOtroMotivo)->setText("caja rota");
            // 113 is another event that keeps the motive list enabled.
            Elige(d.Combo(kEventos), IndiceEvento("113"));
            QCOMPARE(motivos->currentIndex(), 0); // shows the first entry...
            pasos << app.id_motivo_devolucion;     // ...and the code stays
            QVERIFY(d.Field(kOtroMotivo)->isEnabled());
            // Any other motive disables the other-motive field again.
            Elige(motivos, 2);
            pasos << app.id_motivo_devolucion;
            QVERIFY(!d.Field(kOtroMotivo)->isEnabled());
            // The header entry clears the code to an empty string.
            Elige(motivos, 0);
            pasos << app.id_motivo_devolucion;
            // A patient event disables the motive list; the code already cleared stays as it is.
            Elige(d.Combo(kEventos), IndiceEvento("111"));
            QVERIFY(!motivos->isEnabled());
        }));
        // Trace: OTROS gives "6", the event change keeps "6", entry 2 gives "2", the header gives
        // "".
        QCOMPARE(pasos, (QStringList{"6", "6", "2", ""}));
        // the disabled other-motive field keeps its text
        QCOMPARE(shell::App().otro_motivo_devolucion, QStringLiteral("CAJA ROTA").leftJustified(60));
    }

    // Each GLN list writes its row's GLN into the app state, and the insurer list writes its
    // insurer id.
    void glnAndInsurerListsPutTheirValues()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        QStringList origen, destino, obra;
        QVERIFY(Abre(e, [&](kit::Dialog& d) {
            shell::AppState& app = shell::App();
            // The order 3, 2, 0, 1 makes every pick replace a different value: "glnws", the drug
            // wholesaler, the blank header, then the own GLN.
            for (int i : {3, 2, 0, 1}) {
                Elige(d.Combo(kOrigenes), i);
                origen << app.gln_origen;
                Elige(d.Combo(kDestinos), i);
                destino << app.gln_destino;
            }
            // The last pick was row 1, the own GLN, and the destination field shows it.
            QCOMPARE(d.Field(kGlnDestino)->text(), QString::fromLatin1(kGln));
            // A patient event is chosen first because the insurer list starts disabled.
            Elige(d.Combo(kEventos), IndiceEvento("111"));
            for (int i : {2, 1, 0}) {
                Elige(d.Combo(kObras), i);
                obra << app.id_obra_social;
            }
            // The header entry leaves the insurer id field empty.
            QCOMPARE(d.Field(kIdObra)->text(), QString());
        }));
        // The header gives thirteen blanks, while "glnws" comes back unpadded.
        QCOMPARE(origen, (QStringList{"glnws", kGlnDrogueria, kBlancos13, kGln}));
        QCOMPARE(destino, origen);
        QCOMPARE(obra, (QStringList{"112", "1", ""}));
    }

    // Typing a GLN that is not in GLNS asks whether to add it. A yes opens a naming dialog, the
    // new row goes into the table, and it is added to the destination list.
    void unknownGlnTypedIsOfferedToTheDirectoryAndItsList()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        // Answers yes to the question about the unknown GLN; the glnnew script then names it and
        // confirms with button 4003.
        e.desk.QueueAnswer(kit::kAnswerYes);
        e.desk.QueueDialog("glnnew", [](kit::Dialog& d) {
            d.Field(4002)->setText("laboratorio nuevo");
            d.Button(4003)->click();
        });
        QString ultimo;
        bool glnsAbierta = false;
        QVERIFY(Abre(e, [&](kit::Dialog& d) {
            // The window must be active for focus to move, and it is moving focus off the
            // destination field that starts the GLN check.
            d.Window()->activateWindow();
            QVERIFY(prueba::VentanaActiva(d.Window()));
            d.Field(kGlnDestino)->setFocus();
            d.Field(kGlnDestino)->setText("7790000000555");
            d.Field(kFecha)->setFocus();
            // Waits in the event loop for the check to finish. Five entries are the four from the
            // opening plus the new row, which is the last.
            QTRY_COMPARE(d.Combo(kDestinos)->count(), 5);
            ultimo = d.Combo(kDestinos)->itemText(4);
            // Read inside the form: GLNS is open while the form is, and the check after the script
            // shows it closed again.
            glnsAbierta = shell::App().tablas.Area("GLNS") != 0;
        }));
        QCOMPARE(ultimo, QStringLiteral("7790000000555 LABORATORIO NUEVO"));
        QVERIFY(glnsAbierta);
        QCOMPARE(shell::App().tablas.Area("GLNS"), 0); // closed with the form
        // The new row was written at the end of the GLNS table under the typed GLN, and that GLN
        // also became the destination.
        QCOMPARE(LeeGlnsDe(e).last().gln, QStringLiteral("7790000000555"));
        QCOMPARE(shell::App().gln_destino, QStringLiteral("7790000000555"));
    }

    // How the opening treats the own row, GLNS's first row: it is added when absent, its GLN is
    // filled in when blank, and a different GLN is left as it stands.
    void ownRowOfGlnsFollowsTheSettings_data()
    {
        QTest::addColumn<QString>("glnPropio"); // the own row's GLN; "-" = no own row
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<int>("filas");
        // Three rows in every case: whatever the first opening adds or writes, the second must
        // find it and add nothing more.
        QTest::newRow("no own row: appended") << "-" << kGln << 3;
        QTest::newRow("blank GLN: written") << "" << kGln << 3;
        QTest::newRow("other GLN: left") << "7790000000999" << "7790000000999" << 3;
    }

    void ownRowOfGlnsFollowsTheSettings()
    {
        QFETCH(QString, glnPropio);
        QFETCH(QString, esperado);
        QFETCH(int, filas);
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        // GlnsDePrueba's first row is the own row that this test removes or edits.
        QList<shell::FilaGln> glns = GlnsDePrueba();
        if (glnPropio == "-")
            glns.removeFirst();
        else
            glns[0].gln = glnPropio;
        CreaGlns(e, glns);

        QVERIFY(Abre(e, {}));
        QVERIFY(Abre(e, {})); // a second opening finds the row
        const QList<shell::FilaGln> leidas = LeeGlnsDe(e);
        QCOMPARE(leidas.size(), filas);
        // An own row that was added sits at the end; an edited or untouched one stays first.
        const shell::FilaGln propia = glnPropio == "-" ? leidas.last() : leidas.first();
        QCOMPARE(propia.nombre.trimmed(),
                 glnPropio == "-" ? QStringLiteral("GLN PROPIO DE LA FARMACIA") : glns.first().nombre);
        QCOMPARE(propia.gln.trimmed(), esperado);
    }

    // Each case breaks one of the two tables the opening needs. Each must end in the one stop box,
    // with no form and both tables closed.
    void tablesThatCannotBeReadShowTheBoxAndNoForm_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("mxobsoc missing") << "sin mxobsoc";
        QTest::newRow("mxobsoc held exclusively") << "mxobsoc exclusiva";
        QTest::newRow("mxobsoc damaged") << "mxobsoc dañada";
        QTest::newRow("mxobsoc without its fields") << "mxobsoc sin campos";
        QTest::newRow("glns missing") << "sin glns";
        QTest::newRow("own row locked") << "fila propia bloqueada";
    }

    void tablesThatCannotBeReadShowTheBoxAndNoForm()
    {
        QFETCH(QString, caso);
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        const QString obsoc = RutaObrasSociales(e) + QStringLiteral(".dbf");
        // Holds a second handle on a table for the whole call, so the form meets it held
        // exclusively or with its row locked. It is released when the test ends.
        std::unique_ptr<tables::Table> otro;
        if (caso == "sin mxobsoc") {
            QFile::remove(obsoc);
        } else if (caso == "mxobsoc exclusiva") {
            otro = tables::Table::Open(RutaObrasSociales(e), tables::OpenMode::Exclusive);
        } else if (caso == "mxobsoc dañada") {
            QFile f(obsoc);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Cut to 20 bytes so the file is no longer a readable table.
            QVERIFY(f.resize(20));
        } else if (caso == "mxobsoc sin campos") {
            QFile::remove(obsoc);
            // Recreated with only a CODIGO field, so the fields the form reads from MXOBSOC are
            // absent.
            tables::Table::Create(RutaObrasSociales(e), {{"CODIGO", 'C', 10}}, tables::Format::DBase3);
        } else if (caso == "sin glns") {
            QFile::remove(RutaGlns(e) + QStringLiteral(".dbf"));
        } else {
            QList<shell::FilaGln> glns = GlnsDePrueba();
            // A blank own GLN makes the opening write that row, which the lock below prevents.
            glns[0].gln.clear();
            CreaGlns(e, glns);
            otro = tables::Table::Open(RutaGlns(e), tables::OpenMode::Shared);
            otro->GoTop();
            QVERIFY(otro->Lock());
        }
        // Taken after the case is set up, so each case compares the insurer file with its own
        // starting bytes.
        const QByteArray antes = Bytes(obsoc);

        QVERIFY(!tracing::TrazaManual()); // no dialog is queued: the form must not open
        QCOMPARE(e.desk.Boxes().size(), 1);
        QCOMPARE(e.desk.Boxes().at(0).kind, kit::BoxKind::Stop);
        QCOMPARE(e.desk.Boxes().at(0).title, QStringLiteral(" ERROR"));
        QCOMPARE(e.desk.Boxes().at(0).text, kAvisoArchivos);
        QVERIFY(e.desk.Dialogs().isEmpty());
        QCOMPARE(shell::App().tablas.Area("GLNS"), 0);
        QCOMPARE(shell::App().tablas.Area("MXOBSOC"), 0);
        // Bytes unchanged even when the table was damaged or stripped, so a failed opening writes
        // nothing to it.
        QCOMPARE(Bytes(obsoc), antes); // the insurer table is only read
    }

    // Any blank among GTIN (4031) and serial (4032) must stop the send (4014) at the form with one
    // stop box.
    void blankGtinOrSerialIsNotSent_data()
    {
        QTest::addColumn<QString>("gtin");
        QTest::addColumn<QString>("serie");
        QTest::newRow("both blank") << "" << "";
        QTest::newRow("blank serial") << "07795312002103" << "";
        QTest::newRow("blank gtin") << "" << "123";
    }

    void blankGtinOrSerialIsNotSent()
    {
        QFETCH(QString, gtin);
        QFETCH(QString, serie);
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        QVERIFY(Abre(e, [&](kit::Dialog& d) {
            Elige(d.Combo(kEventos), IndiceEvento("111"));
            d.Field(4031)->setText(gtin);
            d.Field(4032)->setText(serie);
            d.Button(4014)->click();
        }));
        QCOMPARE(e.desk.Boxes().size(), 1);
        QCOMPARE(e.desk.Boxes().at(0).kind, kit::BoxKind::Stop);
        QCOMPARE(e.desk.Boxes().at(0).title, QStringLiteral(" ERROR"));
        QCOMPARE(e.desk.Boxes().at(0).text, QStringLiteral("EL GTIN y NUMERO DE SERIE DEBEN CONTENER UN VALOR "
                                                           "VALIDO...\r\nPOR FAVOR VERIFIQUE Y REINTENTE"));
        QCOMPARE(e.desk.Clicks(), 1);
        // The check runs before any request, so the simulator receives nothing.
        QVERIFY(e.sim.Requests().empty());
    }

    // Saves the filled form after a send to the png path in QV_SCREENSHOT, plus a grab of the
    // whole screen beside it with "-pantalla" added to the name.
    void screenshot()
    {
        const QString destino = qEnvironmentVariable("QV_SCREENSHOT");
        if (destino.isEmpty())
            QSKIP("set QV_SCREENSHOT to a .png path to save the form");
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        // Fonts set before the opening, for the form to build its look with them.
        shell::App().oFontBold = kit::MakeFont(QStringLiteral("Ms Sans Serif"), 8, true);
        shell::App().oFontList = kit::MakeFont(QStringLiteral("Tahoma"), 11);
        // The pack is put in stock first, so the patient event sent for the picture gets a real
        // answer.
        e.EnStock("07795312002103", "1234");
        QVERIFY(Abre(e, [&](kit::Dialog& d) {
            Elige(d.Combo(kEventos), IndiceEvento("111"));
            Elige(d.Combo(kObras), 2);
            d.Field(4031)->setText("07795312002103");
            d.Field(4032)->setText("1234");
            d.Field(kAfiliado)->setText("445566");
            d.Button(4014)->click();
            QVERIFY(d.Window()->grab().save(destino));
            // Pending events are handled and the window repainted before the screen grab, so the
            // screen shows the form as it stands after the send.
            QCoreApplication::processEvents();
            d.Window()->repaint();
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString(destino).replace(".png", "-pantalla.png"));
        }));
    }
};

QTEST_MAIN(ManualTest)
#include "tst_manual.moc"
