// The batch send of the sales screen against the service simulator: outcomes written into the rows
// and the messages, the delete pass, the summary, send failures, locked rows and the copies.
#include "common/CierreEnElPaso.h"
#include "common/QueuedInput.h"
#include "common/VentanaActiva.h"
#include "kit/Dialog.h"
#include "kit/ListControl.h"
#include "shell/AppState.h"
#include "support/Entorno.h"
#include "tracing/TrazaVentas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

using namespace prueba;

namespace {

// The summary for two transactions, one OK and one refused. The trailing spaces belong to the
// expected text and must match exactly.
const QString kResumen21 = QStringLiteral(
    "SE PROCESARON 2 TRANSACCIONES      \r\n\r\nTRANSACCIONES OK = 1\r\nTRANSACCIONES CON ERRORES = 1\r\n\r\n"
    "VERIFIQUE LOS ERRORES EN EL CUADRO INFERIOR   ");
// The alert text expected when a send gets no usable reply.
const QString kSinConexion = QStringLiteral(
    "No Se Pudo Realizar la Traza...\r\n\r\nSin Conexión a Internet o Servidor con Problemas\r\nReintente...");

// Only ticks the row; unlike the helper of the same name in tst_copias.cpp, it sets no error
// fields.
Venta Marcada(const QString& serie)
{
    Venta v;
    v.serie = serie;
    v.flag = true;
    return v;
}

// Presses the send button; returns the message box text after the batch (and the progress bar's
// position in `medidor`).
QString Envia(Entorno& e, const tracing::OpcionesVentas& opciones = {}, int* medidor = nullptr,
              QString* derrorPrimeraFila = nullptr)
{
    QString mensaje;
    // The outputs are read inside the script right after the click returns, while the dialog is
    // still open; a null pointer skips that output.
    e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
        d.Button(4012)->click();
        mensaje = d.ControlAs<QPlainTextEdit>(4009)->toPlainText();
        if (medidor)
            *medidor = d.Meter(4013)->value();
        if (derrorPrimeraFila)
            *derrorPrimeraFila = Grid(d)->cellText(0, 10).trimmed();
    });
    // A screen that does not open only warns, and an empty message is returned.
    if (!tracing::TrazaVentas(opciones))
        qWarning("the screen did not open");
    return mensaje;
}

} // namespace

class EnvioTest : public QObject {
    Q_OBJECT

private slots:
    void batchRecordsOutcomesDeletesReportedAndCopiesTheLastRequest()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // Rows: A1 ticked and in stock, L2 not ticked, and " R3 " ticked with a padded serial and
        // extra fields but not in stock.
        Venta aceptada = Marcada("A1");
        Venta libre;
        libre.serie = "L2";
        Venta rechazada = Marcada(" R3 ");
        rechazada.fecha = QDate(2016, 3, 5);
        rechazada.hora = "9:15";
        rechazada.codos = " 12";
        rechazada.nroaf = "AF<7>";
        rechazada.nrotick = "T-0001";
        e.Agrega({aceptada, libre, rechazada});
        e.EnStock("07795312002103", "A1");

        const QString mensaje = Envia(e);

        // row 1 reported and deleted, row 2 untouched, row 3 refused with the first _d_error
        QVERIFY(e.Lee(1).borrada);
        QVERIFY(e.Lee(1).procesada);
        QVERIFY(!e.Lee(1).error);
        QVERIFY(!e.Lee(1).flag);
        QCOMPARE(e.Lee(1).derror, QStringLiteral("Producto dispensado OK"));
        QVERIFY(!e.Lee(1).nrotran.trimmed().isEmpty());
        QVERIFY(!e.Lee(2).borrada);
        QCOMPARE(e.Lee(2).derror, QString());
        const Fila r3 = e.Lee(3);
        QVERIFY(!r3.borrada && !r3.flag && !r3.procesada && r3.error);
        QCOMPARE(r3.derror, QStringLiteral("No ha informado la recepcion del producto"));
        // The refused row gets no transaction number.
        QCOMPARE(r3.nrotran.trimmed(), QString());

        // aMensajes holds one entry per row. Row 2 was not sent, so its entry is empty; row 3's
        // entry is the code line with an empty code, followed by both refusal texts joined by
        // CRLF, with the serial trimmed to R3.
        const QStringList& m = shell::App().aMensajes;
        QCOMPARE(m.size(), 3);
        QCOMPARE(m.at(0), QStringLiteral("PRODUCTO DISPENSADO OK!"));
        QCOMPARE(m.at(1), QString());
        QCOMPARE(m.at(2), QStringLiteral("CODIGO DE TRANSACCION = \r\nNo ha informado la recepcion del producto\r\n"
                                         "El producto GTIN 07795312002103 serie R3 no figura en el stock del agente "
                                         "7790000000017"));
        QCOMPARE(mensaje, QString()); // the first row left is record 2, without a message

        const QList<kit::Box> resumen = BoxesTitled(e, " INFORMACION");
        QCOMPARE(resumen.size(), 1);
        QCOMPARE(resumen.at(0).kind, kit::BoxKind::Information);
        QCOMPARE(resumen.at(0).text, kResumen21);

        const auto pedidos = e.sim.Requests("sendMedicamentos");
        QCOMPARE(pedidos.size(), size_t(2));
        // The SOAP action is the simulator's URL plus "/" and the operation name.
        QCOMPARE(pedidos.at(0).soapAction, e.sim.Url() + "/sendMedicamentos");
        // The date is sent as dd/MM/yyyy, and the associate number is sent raw in the request
        // arguments.
        QCOMPARE(pedidos.at(1).args.at("arg0/f_evento"), std::string("05/03/2016"));
        QCOMPARE(pedidos.at(1).args.at("arg0/nro_asociado"), std::string("AF<7>"));

        // The request copy is the last request posted, R3's: serial trimmed, " 12" sent as 12,
        // AF<7> escaped as AF&lt;7&gt;, and arg2 masked.
        QByteArray esperado = CabeceraSimple("sendMedicamentos", true);
        esperado += "<arg0>\r\n"
                    "<apellido></apellido>\r\n<depto></depto>\r\n<numero_serial>R3</numero_serial>\r\n"
                    "<direccion></direccion>\r\n<f_evento>05/03/2016</f_evento>\r\n"
                    "<fecha_nacimiento></fecha_nacimiento>\r\n<gln_origen>7790000000017</gln_origen>\r\n"
                    "<gln_destino></gln_destino>\r\n<gtin>07795312002103</gtin>\r\n<h_evento>9:15</h_evento>\r\n"
                    "<id_evento>111</id_evento>\r\n<id_motivo_devolucion></id_motivo_devolucion>\r\n"
                    "<id_motivo_reposicion></id_motivo_reposicion>\r\n<id_obra_social>12</id_obra_social>\r\n"
                    "<localidad></localidad>\r\n<lote>1</lote>\r\n<n_documento></n_documento>\r\n"
                    "<n_factura>T-0001</n_factura>\r\n<n_postal></n_postal>\r\n<n_remito></n_remito>\r\n"
                    "<nombres></nombres>\r\n<nro_asociado>AF&lt;7&gt;</nro_asociado>\r\n<numero></numero>\r\n"
                    "<otro_motivo_devolucion></otro_motivo_devolucion>\r\n<piso></piso>\r\n"
                    "<provincia></provincia>\r\n<sexo></sexo>\r\n<telefono></telefono>\r\n"
                    "<tipo_documento></tipo_documento>\r\n<vencimiento>14/12/2026</vencimiento>\r\n"
                    "<id_programa></id_programa>\r\n"
                    "</arg0>\r\n"
                    "<arg1>farmacia</arg1>\r\n"
                    "<arg2>********</arg2>\r\n";
        esperado += Cierre("sendMedicamentos", true);
        QCOMPARE(e.Copia("SendVentas_Req.xml"), esperado);

        const QByteArray respuestas = e.Copia("SendVentas_Res.xml");
        // One envelope per reply, in send order: the accepted reply comes before the refusal, and
        // the file ends with a 0x1A byte after the last envelope.
        QCOMPARE(respuestas.count("</S:Envelope>"), 2);
        QVERIFY(respuestas.indexOf("<resultado>true</resultado>") < respuestas.indexOf("No ha informado"));
        QVERIFY(respuestas.endsWith("</S:Envelope>\x1A"));
    }

    // A serial typed into a cell and the send clicked right behind it: the edit is stored first and
    // the send reports the serial typed.
    void anEditedCellIsStoredBeforeTheSend()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega({Marcada("S1")});
        e.EnStock("07795312002103", "55554444");
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            // The window is activated and checked active so the typed keys reach the cell editor.
            d.Window()->activateWindow();
            QVERIFY(prueba::VentanaActiva(d.Window()));
            kit::ListControl* g = Grid(d);
            g->setFocus();
            // Row 0, column 5 is the serial cell, the same column the demo test reads the serial
            // from.
            g->setCurrent(0, 5);
            QVERIFY(g->openEditor());
            QLineEdit* celda = g->editor();
            QVERIFY(celda);
            // The typing and the click are both queued, then QTRY_COMPARE_WITH_TIMEOUT spins the
            // event loop for up to 15 s until the request arrives.
            queued::Type(celda, QStringLiteral("55554444"));
            queued::Click(d.Button(4012));
            QTRY_COMPARE_WITH_TIMEOUT(e.sim.Requests("sendMedicamentos").size(), size_t(1), 15000);
            QVERIFY(queued::Settled());
        });
        QVERIFY(tracing::TrazaVentas());
        const auto pedidos = e.sim.Requests("sendMedicamentos");
        QCOMPARE(pedidos.size(), size_t(1));
        // The serial posted is the typed one, not S1.
        QCOMPARE(pedidos.at(0).args.at("arg0/numero_serial"), std::string("55554444"));
        QVERIFY(e.Lee(1).borrada); // reported and deleted: the serial typed was in the stock
    }

    void sendFailureOnTheThirdOfFive_data()
    {
        QTest::addColumn<int>("falla");
        // The fault kind travels as an int in the data column and is cast back when the test runs.
        QTest::newRow("dropped connection") << int(tracesim::FaultKind::Drop);
        QTest::newRow("empty reply") << int(tracesim::FaultKind::Empty);
        QTest::newRow("html page") << int(tracesim::FaultKind::Html);
    }

    void sendFailureOnTheThirdOfFive()
    {
        QFETCH(int, falla);
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QList<Venta> ventas;
        // All five serials are in stock, so only the scripted fault can stop the batch.
        for (int i = 1; i <= 5; ++i) {
            ventas << Marcada(QStringLiteral("S%1").arg(i));
            e.EnStock("07795312002103", QStringLiteral("S%1").arg(i));
        }
        e.Agrega(ventas);
        tracesim::Fault f;
        f.kind = tracesim::FaultKind(falla);
        // The fault hits the third sendMedicamentos call.
        e.sim.ScriptFault("sendMedicamentos", 3, f);

        int medidor = -1;
        QString derror;
        Envia(e, {}, &medidor, &derror);
        QCOMPARE(medidor, 3); // the bar stays where the batch ended
        QCOMPARE(derror, QStringLiteral("Producto dispensado OK")); // the grid shows what was written

        // Rows answered before the failure keep their outcome but are not deleted after a failed
        // batch.
        for (uint32_t r = 1; r <= 2; ++r) {
            const Fila f = e.Lee(r);
            QVERIFY(!f.borrada);
            QVERIFY(f.procesada && !f.error && !f.flag);
            QCOMPARE(f.derror, QStringLiteral("Producto dispensado OK"));
        }
        // Rows from the failure on stay ticked and unprocessed, with no message.
        for (uint32_t r = 3; r <= 5; ++r) {
            const Fila f = e.Lee(r);
            QVERIFY(!f.borrada && f.flag && !f.procesada && !f.error);
            QCOMPARE(f.derror, QString());
        }
        // A failed batch raises no summary, only the one alert.
        QVERIFY(BoxesTitled(e, " INFORMACION").isEmpty());
        const QList<kit::Box> error = BoxesTitled(e, " ERROR");
        QCOMPARE(error.size(), 1);
        QCOMPARE(error.at(0).kind, kit::BoxKind::Alert);
        QCOMPARE(error.at(0).text, kSinConexion);
        // No reply copy, while the request copy holds S3's request, the one that failed.
        QVERIFY(e.Copia("SendVentas_Res.xml").isNull());
        QVERIFY(e.Copia("SendVentas_Req.xml").contains("<numero_serial>S3</numero_serial>"));
        // The batch stops at the failing request: S4 and S5 are never posted.
        QCOMPARE(e.sim.Requests("sendMedicamentos").size(), size_t(3));
        // The last cursor change restores the arrow.
        QCOMPARE(e.desk.CursorChanges().last(), QStringLiteral("arrow"));
    }

    void refusals_data()
    {
        // Columns: fault kind, the two fault texts, then the expected _d_error of row 1 and its
        // message. With two _d_error, derror takes only the first and the message joins both after
        // the code line; with both texts empty the message is the code line plus an empty line.
        QTest::addColumn<int>("falla");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("texto2");
        QTest::addColumn<QString>("derror");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("soap fault") << int(tracesim::FaultKind::SoapFault) << "Servidor caido" << ""
                                    << "Servidor caido" << "CODIGO DE TRANSACCION = \r\nServidor caido\r\n";
        QTest::newRow("two _d_error") << int(tracesim::FaultKind::DError) << "Primer error" << "Segundo error"
                                      << "Primer error" << "CODIGO DE TRANSACCION = \r\nPrimer error\r\nSegundo error";
        QTest::newRow("resultado false") << int(tracesim::FaultKind::DError) << "" << "" << ""
                                         << "CODIGO DE TRANSACCION = \r\n\r\n";
    }

    void refusals()
    {
        QFETCH(int, falla);
        QFETCH(QString, texto);
        QFETCH(QString, texto2);
        QFETCH(QString, derror);
        QFETCH(QString, mensaje);
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega({Marcada("X1"), Marcada("X2")});
        e.EnStock("07795312002103", "X2");
        tracesim::Fault f;
        f.kind = tracesim::FaultKind(falla);
        f.text = texto.toStdString();
        f.text2 = texto2.toStdString();
        // Only the first call is faulted, so X2 is posted normally and accepted.
        e.sim.ScriptFault("sendMedicamentos", 1, f);

        int medidor = -1;
        const QString caja = Envia(e, {}, &medidor);
        QCOMPARE(medidor, 0);

        const Fila r1 = e.Lee(1);
        QVERIFY(!r1.borrada && !r1.flag && !r1.procesada && r1.error);
        QCOMPARE(r1.derror, derror);
        QCOMPARE(shell::App().aMensajes.at(0), mensaje);
        // the first row left shows its message (the box keeps line breaks as "\n")
        QCOMPARE(caja, QString(mensaje).replace("\r\n", "\n"));
        // The accepted row is deleted in the same pass.
        QVERIFY(e.Lee(2).borrada);
        QCOMPARE(shell::App().cMsgError, QString()); // the last row was reported
        const QList<kit::Box> resumen = BoxesTitled(e, " INFORMACION");
        QCOMPARE(resumen.size(), 1);
        QCOMPARE(resumen.at(0).text, kResumen21);
    }

    void batchSendingNothingStillDeletesReportedRows()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // B1 is processed with an OK text and not in error, so the pass deletes it; B2 is both
        // processed and in error and stays; P3 is unticked and stays.
        Venta porBristane;
        porBristane.serie = "B1";
        porBristane.procesada = true;
        porBristane.derror = "PRODUCTO DISPENSADO OK!";
        Venta ambas = porBristane;
        ambas.serie = "B2";
        ambas.error = true;
        Venta pendiente;
        pendiente.serie = "P3";
        e.Agrega({porBristane, ambas, pendiente});

        Envia(e);

        QVERIFY(e.Lee(1).borrada);
        QVERIFY(!e.Lee(2).borrada);
        QVERIFY(!e.Lee(3).borrada);
        QVERIFY(e.sim.Requests().empty());
        // With nothing posted, the reply copy is just the 0x1A byte and the request copy is null.
        QCOMPARE(e.Copia("SendVentas_Res.xml"), QByteArray("\x1A"));
        QVERIFY(e.Copia("SendVentas_Req.xml").isNull());
        const QList<kit::Box> resumen = BoxesTitled(e, " INFORMACION");
        QCOMPARE(resumen.size(), 1);
        // With zero errors the summary ends after the counts, without the closing line kResumen21
        // has.
        QCOMPARE(resumen.at(0).text,
                 QStringLiteral("SE PROCESARON 0 TRANSACCIONES      \r\n\r\nTRANSACCIONES OK = 0\r\n"
                                "TRANSACCIONES CON ERRORES = 0\r\n\r\n"));
        QCOMPARE(shell::App().aMensajes, QStringList({QString(), QString(), QString()}));
    }

    void aReportedRowAnotherProgramHoldsStaysForTheNextPass()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // Rows already reported: processed, unticked, and so eligible only for the delete pass.
        const auto informada = [](const char* serie) {
            Venta v;
            v.serie = serie;
            v.procesada = true;
            return v;
        };
        e.Agrega({informada("B1"), informada("B2"), informada("B3")});
        // A second holder locks record 2, so the pass must skip that row rather than fail.
        auto otro = e.OtroPrograma();
        otro->GoTo(2);
        QVERIFY(otro->Lock());

        Envia(e);

        QVERIFY(e.Lee(1).borrada);
        QVERIFY(!e.Lee(2).borrada);
        QVERIFY(e.Lee(3).borrada);
        // Locking records 1 and 3 from the other holder proves the pass released every lock it
        // took.
        otro->GoTo(1);
        QVERIFY(otro->Lock()); // every lock of the pass is released
        otro->GoTo(3);
        QVERIFY(otro->Lock());
        otro.reset();

        // Once the other holder is dropped, the next pass deletes record 2.
        Envia(e);
        QVERIFY(e.Lee(2).borrada);
    }

    void aRowWithoutDateSendsZeros()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        Venta sinFecha = Marcada("F1");
        sinFecha.fecha = QDate();
        e.Agrega({sinFecha});
        Envia(e);
        const auto pedidos = e.sim.Requests("sendMedicamentos");
        QCOMPARE(pedidos.size(), size_t(1));
        // An empty date is sent as 00/00/0.
        QCOMPARE(pedidos.at(0).args.at("arg0/f_evento"), std::string("00/00/0"));
        QVERIFY(e.Lee(1).error); // the service refuses it
    }

    void buttonsAreNotActedOnWhileTheBatchRuns()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        Venta libre;
        libre.serie = "L3";
        e.Agrega({Marcada("K1"), Marcada("K2"), libre});
        e.EnStock("07795312002103", "K1");
        e.EnStock("07795312002103", "K2");
        // The first request is held for 300 ms, so the click timed for 100 ms lands while the
        // batch runs.
        tracesim::Fault demora;
        demora.kind = tracesim::FaultKind::Delay;
        demora.delay = std::chrono::milliseconds(300);
        e.sim.ScriptFault("sendMedicamentos", 1, demora);
        bool pulsado = false;
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            QTimer::singleShot(100, d.Window(), [&] {
                d.Button(4016)->click(); // mark-all would tick row 3
                pulsado = true;
            });
            d.Button(4012)->click();
        });
        QVERIFY(tracing::TrazaVentas());
        QVERIFY(pulsado);
        QVERIFY(e.Lee(1).borrada && e.Lee(2).borrada);
        // Row 3 stays unticked, so button 4016 was not acted on during the batch.
        QVERIFY(!e.Lee(3).flag);
        QCOMPARE(e.desk.Clicks(), 1); // the send button's own
    }

    // The close box is not obeyed while the batch runs: every ticked row is sent and the screen is
    // still open when the batch ends.
    void closeBoxIsIgnoredWhileTheBatchRuns()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega({Marcada("C1"), Marcada("C2"), Marcada("C3")});
        // CierreEnElPaso is armed on the window before the send; its flags pedido, ocupada and
        // siguioAbierta must all end true.
        CierreEnElPaso cierre;
        bool abiertaAlFinal = false;
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            cierre.Arma(d.Window());
            d.Button(4012)->click();
            abiertaAlFinal = d.IsOpen();
        });
        QVERIFY(tracing::TrazaVentas());
        QVERIFY(cierre.pedido);
        QVERIFY(cierre.ocupada);
        QVERIFY(cierre.siguioAbierta);
        QVERIFY(abiertaAlFinal);
        // All three ticked rows are still posted.
        QCOMPARE(e.sim.Requests("sendMedicamentos").size(), size_t(3));
    }

    void aRowFreedWhileWaitingGetsItsOutcome()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega({Marcada("K1")});
        e.EnStock("07795312002103", "K1");
        auto otro = e.OtroPrograma();
        otro->GoTo(1);
        QVERIFY(otro->Lock());
        // The holder is dropped after 200 ms, while the send is waiting on the locked row.
        QTimer::singleShot(200, [&] { otro.reset(); });

        Envia(e);

        // A null holder confirms the timer fired during Envia.
        QVERIFY(!otro);
        QVERIFY(e.Lee(1).borrada);
        QCOMPARE(e.Lee(1).derror, QStringLiteral("Producto dispensado OK"));
        // Since the row was freed in time, no locked-records box appears.
        QVERIFY(BoxesTitled(e, " REGISTROS BLOQUEADOS").isEmpty());
    }

    void aRowHeldThroughoutKeepsTheOutcomeInItsMessage()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega({Marcada("K1"), Marcada("K2")});
        e.EnStock("07795312002103", "K1");
        e.EnStock("07795312002103", "K2");
        auto otro = e.OtroPrograma();
        otro->GoTo(1);
        QVERIFY(otro->Lock());
        tracing::OpcionesVentas opciones;
        // With a 300 ms wait and a lock held throughout, row 1 cannot be written.
        opciones.plazoBloqueo = std::chrono::milliseconds(300);

        Envia(e, opciones);
        otro.reset();

        const Fila r1 = e.Lee(1);
        // Row 1 stays ticked and unprocessed with no message, yet its outcome is kept in aMensajes
        // and in the locked-records box.
        QVERIFY(!r1.borrada && r1.flag && !r1.procesada);
        QCOMPARE(r1.derror, QString());
        QVERIFY(e.Lee(2).borrada);
        QCOMPARE(shell::App().aMensajes.at(0), QStringLiteral("PRODUCTO DISPENSADO OK!"));
        const QList<kit::Box> aviso = BoxesTitled(e, " REGISTROS BLOQUEADOS");
        QCOMPARE(aviso.size(), 1);
        QVERIFY(aviso.at(0).text.contains("REGISTRO 1  GTIN 07795312002103  SERIE K1: PRODUCTO DISPENSADO OK!"));
        QVERIFY(!aviso.at(0).text.contains("K2"));
        QVERIFY(aviso.at(0).text.endsWith("EL RESULTADO DE CADA UNO QUEDA EN EL CUADRO INFERIOR."));
        const QList<kit::Box> resumen = BoxesTitled(e, " INFORMACION");
        QCOMPARE(resumen.size(), 1);
        // Both rows still count as OK in the summary, the locked one included.
        QVERIFY(resumen.at(0).text.startsWith("SE PROCESARON 2 TRANSACCIONES"));
        QVERIFY(resumen.at(0).text.contains("TRANSACCIONES OK = 2\r\n"));
    }
};

int main(int argc, char** argv)
{
    // The platform is set before QApplication is constructed, as in the other two tests.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    EnvioTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_envio.moc"
