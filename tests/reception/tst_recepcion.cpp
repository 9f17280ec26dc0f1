// The reception screen through the desk against the simulator: the scan, the import, the look-up,
// the answers, the ticks and the removal of rows.
#include "common/CierreEnElPaso.h"
#include "common/QueuedInput.h"
#include "common/VentanaActiva.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/ListArrayModel.h"
#include "kit/ListControl.h"
#include "support/PageReader.h"
#include "kit/PrinterDevice.h"
#include "reception/FilaRecepcion.h"
#include "reception/RecibeProductos.h"
#include "shell/AppState.h"
#include "reports/support/EnLaPreview.h"
#include "support/Recepcion.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QProgressBar>
#include <QTest>

using namespace prueba;
using namespace reception;

namespace {

// Reads the cell at fila, columna of the dialog's row model as text; the tests compare it with
// padded strings, so trailing spaces count.
QString Celda(kit::Dialog& d, int fila, int columna)
{
    return Filas(d)->cell(fila, columna).toString();
}

// Reads the same cell as a bool; the tests use it only for the tick columns kConfirmar and
// kAlertar.
bool Tilde(kit::Dialog& d, int fila, int columna)
{
    return Filas(d)->cell(fila, columna).toBool();
}

// The packages of a delivery file: header, then one line per serial.
QByteArray Entrega(const QList<QByteArray>& series)
{
    // The first line is a header that the import turns into no row; every serial then adds one
    // line built by LineaEntrega with the enalapril GTIN. An empty list gives a header-only file,
    // which the import turns into an empty list.
    QByteArray texto = "DROGUERIA SUR - REMITO R0001-00005678\r\n";
    for (const QByteArray& serie : series)
        texto += LineaEntrega(kGtinEnalapril, serie) + "\r\n";
    return texto;
}

// Presses the import button and chooses the popup's first entry.
void Importa(kit::Dialog& d)
{
    // Control 4007 opens a popup menu. The helper checks its layout before picking an entry, so a
    // change in the menu shows up here and not as a wrong import.
    d.Button(4007)->click();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // Entries sit at indexes 0, 2 and 4 with separators between them; only the first entry may be
    // enabled.
    QCOMPARE(menu->actions().size(), 5); // three entries, two separators
    QVERIFY(menu->actions().at(0)->isEnabled());
    QVERIFY(!menu->actions().at(2)->isEnabled());
    QVERIFY(!menu->actions().at(4)->isEnabled());
    // trigger() runs the import at once; closing the popup afterwards keeps the next call from
    // finding a stale menu as the active popup.
    menu->actions().at(0)->trigger();
    menu->close();
}

// Gives one "operation:serial" string per recorded request, in the order sent. A request without
// arg18 gives "operation:". Comparing the whole list checks both which rows were queried and their
// order.
QStringList Operaciones(const tracesim::Simulator& sim)
{
    QStringList ops;
    for (const tracesim::RecordedRequest& r : sim.Requests())
        ops << QString::fromStdString(r.operation + ":" + (r.args.count("arg18") ? r.args.at("arg18") : std::string()));
    return ops;
}

} // namespace

// Each slot builds its own Recepcion fixture and queues a callback for the "trazarecepcion"
// dialog. It then runs RecibeProductos, which must return true, and checks what the callback saw
// or what the simulator recorded.
class RecepcionTest : public QObject {
    Q_OBJECT

private slots:
    // The screen is opened twice to show that each opening starts the same way: one blank row,
    // 4010 and 4012 disabled, 4017 showing kGln and 4016 empty. After every run the app-wide
    // cGlnOrigen is back to the value set before opening, although the combo changed it meanwhile.
    void opensWithTheBlankRowAndTheOwnGln()
    {
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        shell::App().cGlnOrigen = QStringLiteral("7792000000011");
        for (int vez = 0; vez < 2; ++vez) {
            e.desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
                QCOMPARE(Filas(d)->rowCount(), 1);
                QVERIFY(Filas(d)->holdsBlankRowOnly());
                QVERIFY(!d.Button(4010)->isEnabled());
                QVERIFY(!d.Button(4012)->isEnabled());
                QCOMPARE(d.Field(4017)->text(), QString::fromLatin1(kGln));
                QCOMPARE(d.Field(4016)->text(), QString());
                QComboBox* origenes = d.Combo(4018);
                QCOMPARE(origenes->count(), 5);
                // The prompt entry is padded to 64 characters. Choosing it sets cGlnOrigen to 13
                // spaces, while index 1 writes that entry's GLN into field 4016.
                QCOMPARE(origenes->itemText(0), QStringLiteral("SELECCIONE GLN DE ORIGEN").leftJustified(64));
                origenes->setCurrentIndex(1);
                QCOMPARE(d.Field(4016)->text(), QStringLiteral("7791000000014"));
                origenes->setCurrentIndex(0);
                QCOMPARE(shell::App().cGlnOrigen, QString(13, QLatin1Char(' ')));
                // The screen closes with index 3 chosen; the check after RecibeProductos shows
                // that this choice is not left in cGlnOrigen.
                origenes->setCurrentIndex(3);
            });
            QVERIFY(RecibeProductos());
            QCOMPARE(shell::App().cGlnOrigen, QStringLiteral("7792000000011"));
        }
    }

    void scansFillTheBlankRowThenAppend()
    {
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            // Escanea returns false for a code with a serial. The first scan fills the blank row
            // instead of appending, and the serial is stored padded to 20 characters.
            QVERIFY(!Escanea(d, Codigo(QStringLiteral("ENA0001"))));
            QCOMPARE(Filas(d)->rowCount(), 1);
            QCOMPARE(Celda(d, 0, kGtin), QString::fromLatin1(kGtinEnalapril));
            QCOMPARE(Celda(d, 0, kNumeroSerial), QStringLiteral("ENA0001").leftJustified(20));
            QVERIFY(d.Button(4010)->isEnabled());
            QCOMPARE(d.Field(4009)->text(), QString());

            // 4010 is disabled by hand to show that only the scan into the blank row enables the
            // look-up; later scans leave the button alone.
            d.Button(4010)->setEnabled(false);
            QVERIFY(!Escanea(d, Codigo(QStringLiteral("ENA0002"))));
            QCOMPARE(Filas(d)->rowCount(), 2);
            QVERIFY(!d.Button(4010)->isEnabled()); // a later scan leaves the look-up button as it is

            // A code without serial: the row is added and the serial cell of the new row is current.
            QVERIFY(Escanea(d, Codigo(QString())));
            QCOMPARE(Filas(d)->rowCount(), 3);
            QCOMPARE(Celda(d, 2, kNumeroSerial), QString(20, QLatin1Char(' ')));
            QCOMPARE(Lista(d)->currentRow(), 2);
            QCOMPARE(Lista(d)->currentColumn(), int(kNumeroSerial));
            QVERIFY(e.desk.Boxes().isEmpty());

            // A bare 14-digit value is refused with an AVISO box and adds no row.
            QVERIFY(!Escanea(d, QStringLiteral("07798765000019")));
            QCOMPARE(e.desk.Boxes().last().title, QStringLiteral("AVISO"));
            QCOMPARE(Filas(d)->rowCount(), 3);
        });
        QVERIFY(RecibeProductos());
    }

    void importsTheDeliveryFile()
    {
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // A delivery line followed by 40 spaces and "RESTO". The import splits it into row 3 with
        // ENA0003 and a row 4 with an empty serial and a single space as drug name.
        const QByteArray larga = LineaEntrega(kGtinEnalapril, "ENA0003") + QByteArray(40, ' ') + "RESTO";
        // The file starts with an empty line and an indented header, neither of which adds a row.
        // After the ENA0001 line, a tab stands in for the first four columns of the ENA0002 line.
        // The blank line between the data lines adds row 2 with a 14-space GTIN, so the file
        // yields five rows in all.
        const QString archivo = e.Archivo(QStringLiteral("sur.txt"),
                                          "\r\n  " + Entrega({"ENA0001"}) + "\t" + LineaEntrega(kGtinEnalapril, "ENA0002").mid(4)
                                              + "\r\n\r\n" + larga + "\r\n");
        e.desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            // Cancelled: the look-up button is enabled all the same, the list stays.
            e.desk.QueueFile(QString());
            Importa(d);
            QVERIFY(d.Button(4010)->isEnabled());
            QCOMPARE(e.desk.Boxes().last().text, QStringLiteral("NO SE HA SELECCIONADO NINGUN ARCHIVO..."));
            QVERIFY(Filas(d)->holdsBlankRowOnly());
            QCOMPARE(e.desk.FileRequests().last().folder, e.Raiz());

            e.desk.QueueFile(archivo);
            Importa(d);
            QCOMPARE(Filas(d)->rowCount(), 5);
            QCOMPARE(Celda(d, 0, kNumeroSerial), QStringLiteral("ENA0001"));
            QCOMPARE(Celda(d, 1, kGtin), QString::fromLatin1(kGtinEnalapril)); // a tab stands for four columns
            QCOMPARE(Celda(d, 1, kNumeroSerial), QStringLiteral("ENA0002"));
            QCOMPARE(Celda(d, 2, kGtin), QString(14, QLatin1Char(' '))); // the empty line
            QCOMPARE(Celda(d, 2, kNumeroSerial), QString());
            QCOMPARE(Celda(d, 3, kNumeroSerial), QStringLiteral("ENA0003"));
            QCOMPARE(Celda(d, 4, kNumeroSerial), QString()); // the wrapped tail of the long line
            QCOMPARE(Celda(d, 4, kMedicamento), QStringLiteral(" "));

            // A missing file: named in a box, nothing changes.
            const int cajas = e.desk.Boxes().size();
            e.desk.QueueFile(e.Raiz() + QStringLiteral("/falta.txt"));
            Importa(d);
            QCOMPARE(e.desk.Boxes().size(), cajas + 2);
            QCOMPARE(e.desk.Boxes().last().title, QStringLiteral(" ERROR"));
            QVERIFY(e.desk.Boxes().last().text.contains(QStringLiteral("falta.txt")));
            QCOMPARE(Filas(d)->rowCount(), 5);

            // A second import appends.
            e.desk.QueueFile(e.Archivo(QStringLiteral("dos.txt"), Entrega({"ENA0009"})));
            Importa(d);
            QCOMPARE(Filas(d)->rowCount(), 6);
            QCOMPARE(Celda(d, 5, kNumeroSerial), QStringLiteral("ENA0009"));
        });
        QVERIFY(RecibeProductos());
        // Box titles keep their leading space; the first box of this run must be " AVISO".
        QCOMPARE(e.desk.Boxes().first().title, QStringLiteral(" AVISO"));
    }

    // When a single scanned pack is the only row, an import replaces it. After a confirmed clear
    // (4026 answered Yes), a header-only file leaves zero rows with no blank row, and a scan then
    // adds row 0.
    void importReplacesALoneScannedPackageAndHeaderOnlyEmptiesTheList()
    {
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        const QString cabecera = e.Archivo(QStringLiteral("vacio.txt"), Entrega({}));
        const QString uno = e.Archivo(QStringLiteral("uno.txt"), Entrega({"ENA0005"}));
        e.desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            QVERIFY(!Escanea(d, Codigo(QStringLiteral("ENA0001"))));
            e.desk.QueueFile(uno);
            Importa(d);
            QCOMPARE(Filas(d)->rowCount(), 1);
            QCOMPARE(Celda(d, 0, kNumeroSerial), QStringLiteral("ENA0005"));

            e.desk.QueueAnswer(kit::kAnswerYes);
            d.Button(4026)->click(); // clear
            e.desk.QueueFile(cabecera);
            Importa(d);
            QCOMPARE(Filas(d)->rowCount(), 0);
            // A scan then adds the first row; the look-up finds nothing to do with no row at all.
            QVERIFY(!Escanea(d, Codigo(QStringLiteral("ENA0007"))));
            QCOMPARE(Filas(d)->rowCount(), 1);
        });
        QVERIFY(RecibeProductos());
    }

    // A scanner without a suffix types the code and the look-up is clicked right behind it, while the
    // scan check still waits: the check puts the new pack in the list and keeps the focus for the
    // next one, so that click does not look up; the next click looks up both packs.
    void scannerBurstThenLookUpReportsTheNewPack()
    {
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Pendiente("ENA0001");
        e.Pendiente("ENA0002");
        QStringList series;
        // The value 99 makes the check at the end fail if the callback never reached the read of
        // the query count.
        size_t consultasTrasElPrimerClic = 99;
        e.desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            d.Window()->activateWindow();
            QVERIFY(prueba::VentanaActiva(d.Window()));
            QVERIFY(!Escanea(d, Codigo(QStringLiteral("ENA0001")))); // the pack of before
            d.Field(4009)->setFocus();
            // queued::Type and queued::Click post their input to be handled later, so the click
            // reaches 4010 while the scan check is still pending.
            queued::Type(d.Field(4009), Codigo(QStringLiteral("ENA0002")));
            queued::Click(d.Button(4010));
            QTRY_COMPARE_WITH_TIMEOUT(Filas(d)->rowCount(), 2, 15000);
            QVERIFY(queued::Settled());
            // The first click must have sent no query; this is compared with zero after the screen
            // closes.
            consultasTrasElPrimerClic = e.sim.Requests("getTransaccionesNoConfirmadas").size();
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.Field(4009)));
            QCOMPARE(d.Field(4009)->text(), QString());
            queued::Click(d.Button(4010));
            // The second click queries both rows; the wait ends when the simulator has recorded
            // two requests, up to 15 seconds.
            QTRY_COMPARE_WITH_TIMEOUT(e.sim.Requests("getTransaccionesNoConfirmadas").size(), size_t(2), 15000);
            QVERIFY(queued::Settled());
            series << Celda(d, 0, kNumeroSerial).trimmed() << Celda(d, 1, kNumeroSerial).trimmed();
        });
        QVERIFY(RecibeProductos());
        QCOMPARE(consultasTrasElPrimerClic, size_t(0));
        QCOMPARE(series, (QStringList{"ENA0001", "ENA0002"}));
        const auto consultas = e.sim.Requests("getTransaccionesNoConfirmadas");
        // The queries follow row order, so the second one carries the newly scanned ENA0002.
        QCOMPARE(consultas.at(1).args.at("arg18"), std::string("ENA0002"));
    }

    void lookUpOfThreeWithTheSecondNotFound()
    {
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // Pendiente registers a pending transaction for a serial in the simulator and returns its
        // id. ENA0002 gets none, so its look-up finds nothing.
        const std::string id1 = e.Pendiente("ENA0001");
        const std::string id3 = e.Pendiente("ENA0003");
        e.desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            for (const char* serie : {"ENA0001", "ENA0002", "ENA0003"})
                Escanea(d, Codigo(QString::fromLatin1(serie)));
            d.Button(4010)->click();
            QCOMPARE(e.desk.Boxes().size(), 1);
            QCOMPARE(e.desk.Boxes().at(0).title, QStringLiteral(" LEA CON ATENCION..."));
            // The found count is written zero-padded to five digits: two of three rows were found.
            QVERIFY(e.desk.Boxes().at(0).text.startsWith(QStringLiteral("HAY 00002 TRANSACCION/NES")));
            QVERIFY(Tilde(d, 0, kConfirmar));
            QCOMPARE(Celda(d, 0, kIdTransaccion), QString::fromStdString(id1));
            QCOMPARE(Celda(d, 0, kMedicamento), QStringLiteral("ENALAPRIL 10"));
            QCOMPARE(Celda(d, 0, kGlnOrigen), QString::fromLatin1(kGlnDrogueria));
            QCOMPARE(Celda(d, 0, kRazonSocialOrigen), QStringLiteral("DROGUERIA DEL SUR S.A."));
            QCOMPARE(Celda(d, 0, kFactura), QStringLiteral("A0001-00001234"));
            QCOMPARE(Celda(d, 0, kVencimiento), QStringLiteral("31/03/2028"));
            QCOMPARE(Celda(d, 0, kFechaEvento), QStringLiteral("01/12/2026"));
            QVERIFY(!Tilde(d, 1, kConfirmar));
            // A row that was not found is left unticked, marked "* NO ENCONTRADA", and given a
            // single space as its transaction id.
            QCOMPARE(Celda(d, 1, kMedicamento), QStringLiteral("* NO ENCONTRADA"));
            QCOMPARE(Celda(d, 1, kIdTransaccion), QStringLiteral(" "));
            QCOMPARE(Celda(d, 2, kIdTransaccion), QString::fromStdString(id3));
            QVERIFY(d.Button(4012)->isEnabled());
            // After the look-up the current row goes back to 0 and meter 4013 back to 0.
            QCOMPARE(Lista(d)->currentRow(), 0);
            QCOMPARE(d.Meter(4013)->value(), 0);
        });
        QVERIFY(RecibeProductos());

        // Every query: empty origin, the own GLN, the package.
        const auto consultas = e.sim.Requests("getTransaccionesNoConfirmadas");
        QCOMPARE(consultas.size(), size_t(3));
        for (const auto& c : consultas) {
            QCOMPARE(c.args.at("arg4"), std::string());
            QCOMPARE(c.args.at("arg5"), std::string(kGln));
            QCOMPARE(c.args.at("arg6"), std::string(kGtinEnalapril));
            QCOMPARE(c.args.at("arg21"), std::string("10"));
        }
        QCOMPARE(consultas[1].args.at("arg18"), std::string("ENA0002"));

        // The response copy holds the replies in row order, with a "UBICACION: 2 TRANSACCION NO
        // ENCONTRADA" line for the missing row between them. It ends with CR LF and the byte 0x1A.
        const QByteArray dump = e.Copia(QStringLiteral("GetTransaccionesNoConfirmadas_Res.xml"));
        const qsizetype primero = dump.indexOf("<_id_transaccion>" + QByteArray::fromStdString(id1));
        const qsizetype linea = dump.indexOf("UBICACION: 2 TRANSACCION NO ENCONTRADA\r\n");
        const qsizetype tercero = dump.indexOf("<_id_transaccion>" + QByteArray::fromStdString(id3));
        QVERIFY(primero >= 0 && linea > primero && tercero > linea);
        QVERIFY(dump.endsWith("\r\n\x1A"));
        QVERIFY(e.Copia(QStringLiteral("GetTransaccionesNoConfirmadas_Req.xml")).contains("ENA0003"));
    }

    // The close box is not obeyed while the look-up runs: every row is looked up and the screen is
    // still open when it ends.
    void closeBoxIsIgnoredWhileTheLookUpRuns()
    {
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Pendiente("ENA0001");
        e.Pendiente("ENA0002");
        CierreEnElPaso cierre;
        bool abiertaAlFinal = false;
        e.desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            for (const char* serie : {"ENA0001", "ENA0002"})
                Escanea(d, Codigo(QString::fromLatin1(serie)));
            // cierre is armed on the window just before the look-up. Its three flags must all be
            // set afterwards, while the screen stays open and both rows are queried.
            cierre.Arma(d.Window());
            d.Button(4010)->click();
            abiertaAlFinal = d.IsOpen();
        });
        QVERIFY(RecibeProductos());
        QVERIFY(cierre.pedido);
        QVERIFY(cierre.ocupada);
        QVERIFY(cierre.siguioAbierta);
        QVERIFY(abiertaAlFinal);
        QCOMPARE(e.sim.Requests("getTransaccionesNoConfirmadas").size(), size_t(2));
    }

    void secondLookUpSendsOnlyTheRowsItMust()
    {
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Pendiente("ENA0001");
        e.Pendiente("ENA0003");
        e.Pendiente("ENA0004");
        e.desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            for (const char* serie : {"ENA0001", "ENA0002", "ENA0003", "ENA0004"})
                Escanea(d, Codigo(QString::fromLatin1(serie)));
            d.Button(4010)->click();
            // Row 3 ticked for alert (its confirmation tick goes), row 4 unticked.
            QVERIFY(Lista(d)->toggleCheck(2, kAlertar));
            QVERIFY(!Tilde(d, 2, kConfirmar));
            QVERIFY(Lista(d)->toggleCheck(3, kConfirmar));
            // ENA0002 becomes pending only now, and the request log is cleared, so Operaciones
            // sees just the second look-up.
            e.Pendiente("ENA0002");
            e.sim.ClearRequests();
            d.Button(4010)->click();
            QVERIFY(e.desk.Boxes().last().text.startsWith(QStringLiteral("HAY 00003 ")));
            QVERIFY(Tilde(d, 1, kConfirmar));
            // The look-up ticks directly: row 3 ends with both ticks.
            QVERIFY(Tilde(d, 2, kConfirmar) && Tilde(d, 2, kAlertar));
        });
        QVERIFY(RecibeProductos());
        // The second look-up queries the not-found row 2, the alert-only row 3 and the unticked
        // row 4. It skips row 1, which kept its confirmation tick, so three are found.
        QCOMPARE(Operaciones(e.sim),
                 (QStringList{"getTransaccionesNoConfirmadas:ENA0002", "getTransaccionesNoConfirmadas:ENA0003",
                              "getTransaccionesNoConfirmadas:ENA0004"}));
    }

    void firstRefusedQueryEndsTheLookUp()
    {
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Pendiente("ENA0001");
        e.Pendiente("ENA0003");
        tracesim::Fault rechazo;
        rechazo.kind = tracesim::FaultKind::DError;
        rechazo.text = "Usuario bloqueado";
        // The second getTransaccionesNoConfirmadas call is scripted to fail with a DError carrying
        // a text.
        e.sim.ScriptFault("getTransaccionesNoConfirmadas", 2, rechazo);
        e.desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            for (const char* serie : {"ENA0001", "ENA0002", "ENA0003"})
                Escanea(d, Codigo(QString::fromLatin1(serie)));
            d.Button(4010)->click();
            // The refusal stops the look-up: its text is the only box, row 1 keeps its result,
            // rows 2 and 3 stay blank, and 4012 stays disabled.
            QCOMPARE(e.desk.Boxes().size(), 1);
            QCOMPARE(e.desk.Boxes().at(0).title, QStringLiteral("SE PRODUJO UN ERROR.."));
            QCOMPARE(e.desk.Boxes().at(0).text, QStringLiteral("Usuario bloqueado"));
            QVERIFY(Tilde(d, 0, kConfirmar));
            QCOMPARE(Celda(d, 1, kMedicamento), QStringLiteral(" "));
            QCOMPARE(Celda(d, 2, kIdTransaccion), QStringLiteral(" "));
            QVERIFY(!d.Button(4012)->isEnabled());
        });
        QVERIFY(RecibeProductos());
        // Only two requests reach the simulator; the third row is never queried, and the refusal
        // text is still written to the response copy.
        QCOMPARE(e.sim.Requests().size(), size_t(2));
        QVERIFY(e.Copia(QStringLiteral("GetTransaccionesNoConfirmadas_Res.xml")).contains("Usuario bloqueado"));
    }

    void sendFailureInTheMiddleKeepsTheRowsDone()
    {
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Pendiente("ENA0001");
        e.Pendiente("ENA0002");
        tracesim::Fault corte;
        corte.kind = tracesim::FaultKind::Drop;
        // The second call is dropped instead of answered. This shows as a " ERROR" box, while row
        // 1 keeps what the first query filled in.
        e.sim.ScriptFault("getTransaccionesNoConfirmadas", 2, corte);
        e.desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            Escanea(d, Codigo(QStringLiteral("ENA0001")));
            Escanea(d, Codigo(QStringLiteral("ENA0002")));
            d.Button(4010)->click();
            QCOMPARE(e.desk.Boxes().size(), 1);
            QCOMPARE(e.desk.Boxes().at(0).title, QStringLiteral(" ERROR"));
            QVERIFY(Tilde(d, 0, kConfirmar));
            QVERIFY(!Tilde(d, 1, kConfirmar));
            QCOMPARE(Celda(d, 1, kMedicamento), QStringLiteral(" "));
            QVERIFY(!d.Button(4012)->isEnabled());
        });
        QVERIFY(RecibeProductos());
    }

    void confirmAlertAndBothTicksThenAnswerTwice()
    {
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        const std::string id1 = e.Pendiente("ENA0001");
        const std::string id2 = e.Pendiente("ENA0002");
        const std::string id3 = e.Pendiente("ENA0003");
        e.desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            for (const char* serie : {"ENA0001", "ENA0002", "ENA0003", "ENA0009"})
                Escanea(d, Codigo(QString::fromLatin1(serie)));
            d.Button(4010)->click();
            QVERIFY(Lista(d)->toggleCheck(1, kAlertar));      // row 2: alert only
            // Setting the cell directly bypasses the tick rules, which would clear the
            // confirmation tick.
            Filas(d)->setCell(2, kAlertar, true);              // row 3: both ticks, as a look-up can leave it
            e.sim.ClearRequests();
            // ENA0009 was never made pending, so row 4 has no id and is not sent. Row 1 (confirm),
            // row 2 (alert) and row 3 (both ticks) each send one request.
            d.Button(4012)->click();
            QCOMPARE(e.desk.Boxes().last().text, QStringLiteral("PROCESO FINALIZADO..."));
            QCOMPARE(e.desk.Boxes().last().title, QStringLiteral(" INFORMACION"));
            const QString confirmacion = Celda(d, 0, kIdTransacAsociada);
            QVERIFY(!confirmacion.trimmed().isEmpty());
            QVERIFY(!Celda(d, 1, kIdTransacAsociada).trimmed().isEmpty());
            // Only sent rows get an associated transaction id; row 4 keeps a single space.
            QCOMPARE(Celda(d, 3, kIdTransacAsociada), QStringLiteral(" "));
            QVERIFY(d.Button(4012)->isEnabled());

            // Again: every ticked row is sent again and refused; the confirmation number stays.
            d.Button(4012)->click();
            QVERIFY(Celda(d, 0, kMedicamento).startsWith(QStringLiteral("*la transaccion ")));
            QCOMPARE(Celda(d, 0, kIdTransacAsociada), confirmacion);
            QVERIFY(d.Button(4012)->isEnabled());
        });
        QVERIFY(RecibeProductos());
        const auto pedidos = e.sim.Requests();
        QCOMPARE(pedidos.size(), size_t(6));
        QCOMPARE(pedidos[0].operation, std::string("sendConfirmaTransacc"));
        QCOMPARE(pedidos[0].args.at("arg2/p_ids_transac"), id1);
        QCOMPARE(pedidos[0].args.at("arg2/f_operacion"), std::string(kFechaHoy));
        QCOMPARE(pedidos[1].operation, std::string("sendAlertaTransacc"));
        QCOMPARE(pedidos[1].args.at("arg2"), id2);
        // A row with both ticks is sent as a confirmation, not as an alert.
        QCOMPARE(pedidos[2].operation, std::string("sendConfirmaTransacc"));
        QCOMPARE(pedidos[2].args.at("arg2/p_ids_transac"), id3);
        const QByteArray dump = e.Copia(QStringLiteral("ConfirmaTransacciones_Res.xml"));
        // Only the second run's replies contain the refusal text, one per sent row.
        QCOMPARE(dump.count("no esta pendiente de confirmacion"), 3); // the second run's replies
    }

    void ticksFollowTheCellRules()
    {
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Pendiente("ENA0001");
        e.desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            kit::ListControl* lista = Lista(d);
            // A double click on the blank row clicks and ticks nothing.
            QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, lista->cellRect(0, kConfirmar).center());
            QVERIFY(!Tilde(d, 0, kConfirmar));
            QCOMPARE(e.desk.Clicks(), 1);

            Escanea(d, Codigo(QStringLiteral("ENA0001")));
            d.Button(4010)->click();
            QVERIFY(Tilde(d, 0, kConfirmar));
            // The two tick columns exclude each other: ticking alert clears confirm, and the
            // reverse.
            QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, lista->cellRect(0, kAlertar).center());
            QVERIFY(Tilde(d, 0, kAlertar));
            QVERIFY(!Tilde(d, 0, kConfirmar));
            QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, lista->cellRect(0, kConfirmar).center());
            QVERIFY(Tilde(d, 0, kConfirmar));
            QVERIFY(!Tilde(d, 0, kAlertar));
            // Both ticks (left by a look-up): unticking one clears the other too.
            Filas(d)->setCell(0, kAlertar, true);
            QVERIFY(lista->toggleCheck(0, kAlertar));
            QVERIFY(!Tilde(d, 0, kConfirmar) && !Tilde(d, 0, kAlertar));
        });
        QVERIFY(RecibeProductos());
    }

    void removingTheLastRowGivesTheBlankRow()
    {
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            Escanea(d, Codigo(QStringLiteral("ENA0001")));
            Escanea(d, Codigo(QStringLiteral("ENA0002")));
            Lista(d)->setCurrent(0, 0);
            // Button 4022 asks first; answered No, both rows stay.
            e.desk.QueueAnswer(kit::kAnswerNo);
            d.Button(4022)->click();
            QCOMPARE(Filas(d)->rowCount(), 2);
            e.desk.QueueAnswer(kit::kAnswerYes);
            d.Button(4022)->click();
            QCOMPARE(Filas(d)->rowCount(), 1);
            QCOMPARE(Celda(d, 0, kNumeroSerial), QStringLiteral("ENA0002").leftJustified(20));
            // The look-up stays enabled while a data row remains. Removing that row leaves the
            // blank row and disables 4010 again.
            QVERIFY(d.Button(4010)->isEnabled());
            e.desk.QueueAnswer(kit::kAnswerYes);
            d.Button(4022)->click();
            QVERIFY(Filas(d)->holdsBlankRowOnly());
            QVERIFY(!d.Button(4010)->isEnabled());
            // Even the blank row: removed, it comes back.
            e.desk.QueueAnswer(kit::kAnswerYes);
            d.Button(4022)->click();
            QVERIFY(Filas(d)->holdsBlankRowOnly());
            QCOMPARE(e.desk.Boxes().last().title, QStringLiteral("Por favor conteste..."));
            // Two clicks per removal: the button's and the removal's own.
            QCOMPARE(e.desk.Clicks(), 8);
        });
        QVERIFY(RecibeProductos());
    }

    void printsTheListsRows()
    {
        // The preview needs an installed printer, so the test is skipped when none is found.
        if (kit::PrinterNames().isEmpty())
            QSKIP("no printer installed: the report cannot be previewed (scripts/setup.sh adds the PDF printer)");
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Pendiente("ENA0001");
        QString documento;
        QString todo;
        e.desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            Escanea(d, Codigo(QStringLiteral("ENA0001")));
            Escanea(d, Codigo(QStringLiteral("ENA0002")));
            d.Button(4010)->click();
            // EnLaPreview hooks the next preview and takes the document name and the text of the
            // first page before the print button is pressed.
            EnLaPreview([&](reports::TPreview& p) {
                documento = p.oDevice->cDocument;
                todo = prueba::ReadPageFile(p.oDevice->aMeta.first()).Lines().join(QLatin1Char('\n'));
            });
            // The answer is queued before the click so the width question is answered Yes when
            // 4024 asks it.
            e.desk.QueueAnswer(kit::kAnswerYes); // the report is wider than the sheet: print all the same
            d.Button(4024)->click();
        });
        QVERIFY(RecibeProductos());
        QCOMPARE(documento, QStringLiteral("CONSULTA DE RECEPCION DE PEDIDOS"));
        QVERIFY2(todo.contains(QStringLiteral("ENA0001")) && todo.contains(QStringLiteral("ENA0002")), qPrintable(todo));
        QVERIFY2(todo.contains(QStringLiteral("* NO ENCONTRADA")), qPrintable(todo));
    }

    void screenshot()
    {
        // Runs only when QV_SCREENSHOT names the output file. It saves the window after a look-up
        // with row 3 ticked for alert.
        const QString destino = qEnvironmentVariable("QV_SCREENSHOT");
        if (destino.isEmpty())
            QSKIP("set QV_SCREENSHOT to a .png path to save the screen after a look-up");
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Pendiente("ENA0001");
        e.Pendiente("ENA0003");
        e.desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            for (const char* serie : {"ENA0001", "ENA0002", "ENA0003"})
                Escanea(d, Codigo(QString::fromLatin1(serie)));
            d.Button(4010)->click();
            Lista(d)->toggleCheck(2, kAlertar);
            QVERIFY(d.Window()->grab().save(destino));
        });
        QVERIFY(RecibeProductos());
    }

    void lookUpWithNothingToDo()
    {
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            // On the blank row 4010 is normally disabled, so it is enabled by hand to run the
            // look-up with nothing to do.
            d.Button(4010)->setEnabled(true);
            d.Button(4010)->click();
            QCOMPARE(e.desk.Boxes().last().title, QStringLiteral(" Por favor verifique..."));
            QVERIFY(d.Button(4012)->isEnabled()); // the look-up returned true
            // A confirmation with nothing ticked still ends with "PROCESO FINALIZADO...". It sends
            // no request and writes no response copy, which is why Copia returns a null array.
            d.Button(4012)->click();
            QCOMPARE(e.desk.Boxes().last().text, QStringLiteral("PROCESO FINALIZADO..."));
        });
        QVERIFY(RecibeProductos());
        QVERIFY(e.sim.Requests().empty());
        QVERIFY(e.Copia(QStringLiteral("ConfirmaTransacciones_Res.xml")).isNull());
    }
};

int main(int argc, char** argv)
{
    // The platform must be set before QApplication is built, so the widgets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RecepcionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recepcion.moc"
