// The acceptance of refused sales: the filter of the first press, the look-ups and confirmations of
// the second, the outcomes, the summary, the copies and the send button's state.
#include "kit/Dialog.h"
#include "kit/ListControl.h"
#include "shell/AppState.h"
#include "support/Entorno.h"
#include "tracing/TrazaVentas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

using namespace prueba;

namespace {

// A DERROR value that begins with the acceptance filter's prefix, so rows carrying it pass the
// first press.
const QString kSinRecepcion = QStringLiteral("No ha informado la recepcion del producto");

// A sale refused by the service with this text and the error flag set. marcada sets flag, which
// decides whether the second press handles the row.
Venta Rechazada(const QString& serie, const QString& nrotran, bool marcada)
{
    Venta v;
    v.serie = serie;
    v.nrotran = nrotran;
    v.derror = kSinRecepcion;
    v.error = true;
    v.flag = marcada;
    return v;
}

// Adds a pending reception of the serial sent to kGln. The returned id is what a confirmation of
// that reception must carry.
std::string Recepcion(Entorno& e, const std::string& serie)
{
    tracesim::Reception r;
    r.glnOrigen = "7790000000024";
    r.glnDestino = kGln;
    r.gtin = "07795312002103";
    r.serie = serie;
    return e.sim.AddReception(r);
}

} // namespace

class AceptacionTest : public QObject {
    Q_OBJECT

private slots:
    // Rows: A1 marked with a reception, B2 marked without one, C3 unmarked, and D4 marked with
    // another error. The filter keeps 3 rows, while the second press queries only the 2 marked
    // ones.
    void twoPressesAcceptOneAndFindNothingForAnother()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        Venta otra;
        otra.serie = "D4";
        otra.derror = "Otro error";
        otra.error = true;
        otra.flag = true;
        e.Agrega({Rechazada("A1", "555", true), Rechazada("B2", "556", true), Rechazada("C3", "557", false), otra});
        const std::string id = Recepcion(e, "A1");

        // Each flag starts at the opposite of its expected value, so an assertion fails if the
        // dialog callback never ran.
        int filasPrimera = -1, filasSegunda = -1, mensajesPrimera = -1;
        bool envioTrasPrimera = true, envioTrasSegunda = true, envioSinFiltro = false, envioDuranteSegunda = true;
        int medidorMaximo = -1;
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            d.Button(4017)->click();
            filasPrimera = Grid(d)->rowCount();
            mensajesPrimera = int(shell::App().aMensajes.size());
            envioTrasPrimera = d.Button(4012)->isEnabled();
            d.Button(4012)->setEnabled(true); // as if something had turned it on: the press turns it off first
            // The zero-delay timer fires only once the event loop runs during the second press. It
            // reads button 4012's state while that press is under way.
            QTimer::singleShot(0, d.Window(), [&] { envioDuranteSegunda = d.Button(4012)->isEnabled(); });
            d.Button(4017)->click();
            filasSegunda = Grid(d)->rowCount();
            envioTrasSegunda = d.Button(4012)->isEnabled();
            // The meter's maximum is the 3 rows in the filtered view, not the 2 that are
            // processed.
            medidorMaximo = d.Meter(4013)->maximum();
            d.Button(4018)->click();
            envioSinFiltro = d.Button(4012)->isEnabled();
        });
        QVERIFY(tracing::TrazaVentas());

        QCOMPARE(filasPrimera, 3);
        QCOMPARE(mensajesPrimera, 4); // one per row before the filter
        QCOMPARE(filasSegunda, 2);   // the accepted row left the view
        QCOMPARE(medidorMaximo, 3);
        QVERIFY(!envioTrasPrimera);
        QVERIFY(!envioTrasSegunda);
        QVERIFY(!envioDuranteSegunda);
        QVERIFY(envioSinFiltro);

        // The accepted row gets the OK text and loses its error mark, but it is not marked
        // processed and keeps its flag. B2 keeps its refusal, and row 4 is untouched because it
        // failed the filter.
        const Fila a = e.Lee(1);
        QCOMPARE(a.derror, QStringLiteral("Producto Aceptado OK"));
        QVERIFY(!a.error && !a.procesada && a.flag);
        const Fila b = e.Lee(2);
        QCOMPARE(b.derror, kSinRecepcion);
        QVERIFY(b.error && !b.procesada && b.flag);
        QCOMPARE(e.Lee(4).derror, QStringLiteral("Otro error"));

        const QStringList& m = shell::App().aMensajes;
        QCOMPARE(m.at(0), QString()); // an accepted row leaves no message
        // The transaction code is padded to 20 characters because that is NROTRAN's width: "556"
        // plus 17 spaces.
        QCOMPARE(m.at(1), QStringLiteral("CODIGO DE TRANSACCION = 556                 \r\n"
                                         "Error en la Aceptación del Producto\r\n"));
        // C3 is unmarked, so the second press leaves its message empty.
        QCOMPARE(m.at(2), QString());

        const QList<kit::Box> resumen = BoxesTitled(e, " INFORMACION");
        QCOMPARE(resumen.size(), 1);
        QCOMPARE(resumen.at(0).text,
                 QStringLiteral("SE PROCESARON 2 TRANSACCIONES      \r\n\r\nTRANSACCIONES OK = 1\r\n"
                                "TRANSACCIONES CON ERRORES = 1\r\n\r\nVERIFIQUE LOS ERRORES EN EL CUADRO INFERIOR   "));
        const QList<kit::Box> aviso = BoxesTitled(e, "ATENCION...");
        QCOMPARE(aviso.size(), 1);
        QVERIFY(aviso.at(0).text.startsWith("Al presionar este botón se mostrarán en pantalla sólo los Productos   \r\n"));

        // One query per marked, filtered row. The second query is B2's and carries kGln, the GTIN
        // and the serial B2.
        const auto consultas = e.sim.Requests("getTransaccionesNoConfirmadas");
        QCOMPARE(consultas.size(), size_t(2));
        QCOMPARE(consultas.at(1).args.at("arg5"), std::string(kGln));
        QCOMPARE(consultas.at(1).args.at("arg6"), std::string("07795312002103"));
        QCOMPARE(consultas.at(1).args.at("arg18"), std::string("B2"));
        QCOMPARE(consultas.at(1).args.at("arg19"), std::string("1"));
        QCOMPARE(consultas.at(1).args.at("arg21"), std::string("10"));
        // Only A1 had a pending reception, so there is one confirmation, and the unit ends up in
        // stock.
        QCOMPARE(e.sim.Requests("sendConfirmaTransacc").size(), size_t(1));
        QVERIFY(e.sim.InStock(kGln, "07795312002103", "A1"));

        // The expected request copy has the full header and an arg2 carrying the operation date
        // and the reception id. It ends without the final CRLF.
        QByteArray esperado = CabeceraCompleta("sendConfirmaTransacc");
        esperado += QByteArray("<arg0>farmacia</arg0> <!-- Usuario -->\r\n"
                               "<arg1>********</arg1><!-- Contrase\xF1" "a -->\r\n"
                               "<arg2>\r\n"
                               "<f_operacion>14/12/2026</f_operacion><!-- Fecha de confirmaci\xF3n recepci\xF3n-->\r\n"
                               "<p_ids_transac>")
            + QByteArray::fromStdString(id)
            + "</p_ids_transac><!-- Id transacci\xF3n a confirmar -->\r\n"
              "</arg2>\r\n";
        esperado += Cierre("sendConfirmaTransacc", false);
        QCOMPARE(e.Copia("AceptaVentasRechazadas_Req.xml"), esperado);

        const QByteArray respuestas = e.Copia("AceptaVentasRechazadas_Res.xml");
        // Three reply envelopes: the two queries and the one confirmation.
        QCOMPARE(respuestas.count("</S:Envelope>"), 3);
        QVERIFY(respuestas.endsWith("\x1A"));
    }

    // After the two presses, button 4018 and then button 4012 are pressed. The accepted row then
    // gets the dispensed text and is marked deleted.
    void acceptedRowIsReportedOnceTheFilterIsOff()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega({Rechazada("A1", "555", true)});
        Recepcion(e, "A1");
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            d.Button(4017)->click();
            d.Button(4017)->click();
            d.Button(4018)->click();
            d.Button(4012)->click();
        });
        QVERIFY(tracing::TrazaVentas());
        QVERIFY(e.Lee(1).borrada);
        QCOMPARE(e.Lee(1).derror, QStringLiteral("Producto dispensado OK"));
    }

    // Two receptions of the same serial; only the id of the first is sent for confirmation.
    void theFirstListedTransactionIsConfirmed()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega({Rechazada("A1", "555", true)});
        const std::string primera = Recepcion(e, "A1");
        const std::string segunda = Recepcion(e, "A1");
        QVERIFY(primera != segunda);
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            d.Button(4017)->click();
            d.Button(4017)->click();
        });
        QVERIFY(tracing::TrazaVentas());
        const auto confirmaciones = e.sim.Requests("sendConfirmaTransacc");
        QCOMPARE(confirmaciones.size(), size_t(1));
        QCOMPARE(confirmaciones.at(0).args.at("arg2/p_ids_transac"), primera);
        QCOMPARE(e.Lee(1).derror, QStringLiteral("Producto Aceptado OK"));
    }

    // A1's query is answered with an error, so its row stays as it was and its message holds the
    // padded code and both texts. B2's confirmation gets a SOAP fault, so its row records the
    // acceptance error, written without the accent that the message text carries.
    void refusedQueryAndRefusedConfirmation()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega({Rechazada("A1", "1234", true), Rechazada("B2", "5678", true)});
        Recepcion(e, "B2");
        tracesim::Fault consulta;
        consulta.kind = tracesim::FaultKind::DError;
        consulta.text = "Usuario bloqueado";
        consulta.text2 = "Consulte al administrador";
        e.sim.ScriptFault("getTransaccionesNoConfirmadas", 1, consulta);
        tracesim::Fault confirma;
        confirma.kind = tracesim::FaultKind::SoapFault;
        confirma.text = "Falla interna";
        e.sim.ScriptFault("sendConfirmaTransacc", 1, confirma);

        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            d.Button(4017)->click();
            d.Button(4017)->click();
        });
        QVERIFY(tracing::TrazaVentas());

        const Fila a = e.Lee(1); // untouched
        QCOMPARE(a.derror, kSinRecepcion);
        QVERIFY(a.error && a.flag);
        const Fila b = e.Lee(2);
        QCOMPARE(b.derror, QStringLiteral("Error en la Aceptacion del Producto"));
        QVERIFY(b.error && !b.procesada && b.flag);
        const QStringList& m = shell::App().aMensajes;
        QCOMPARE(m.at(0), QStringLiteral("CODIGO DE TRANSACCION = 1234                \r\nUsuario bloqueado\r\n"
                                         "Consulte al administrador"));
        QCOMPARE(m.at(1), QString());
        // cMsgError is empty because B2's query, the last one made, was answered.
        QCOMPARE(shell::App().cMsgError, QString()); // the last row's query was answered
        const QList<kit::Box> resumen = BoxesTitled(e, " INFORMACION");
        QCOMPARE(resumen.size(), 1);
        QVERIFY(resumen.at(0).text.startsWith("SE PROCESARON 2 TRANSACCIONES      \r\n\r\nTRANSACCIONES OK = 0\r\n"
                                              "TRANSACCIONES CON ERRORES = 2"));
    }

    // The connection drops on the second query. A1's earlier acceptance is kept, B2 is untouched,
    // an error box replaces the summary and no reply copy is written.
    void sendFailureEndsThePress()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega({Rechazada("A1", "1", true), Rechazada("B2", "2", true)});
        Recepcion(e, "A1");
        tracesim::Fault corte;
        corte.kind = tracesim::FaultKind::Drop;
        e.sim.ScriptFault("getTransaccionesNoConfirmadas", 2, corte);
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            d.Button(4017)->click();
            d.Button(4017)->click();
        });
        QVERIFY(tracing::TrazaVentas());
        QCOMPARE(e.Lee(1).derror, QStringLiteral("Producto Aceptado OK"));
        QCOMPARE(e.Lee(2).derror, kSinRecepcion);
        QVERIFY(BoxesTitled(e, " INFORMACION").isEmpty());
        QCOMPARE(BoxesTitled(e, " ERROR").size(), 1);
        QVERIFY(e.Copia("AceptaVentasRechazadas_Res.xml").isNull());
    }

    void anAcceptedRowHeldByAnotherProgramKeepsItsOutcomeInTheMessage()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega({Rechazada("A1", "555", true)});
        Recepcion(e, "A1");
        auto otro = e.OtroPrograma();
        otro->GoTo(1);
        QVERIFY(otro->Lock());
        tracing::OpcionesVentas opciones;
        // The 200 ms wait bounds how long the screen tries to lock the held row before giving up.
        opciones.plazoBloqueo = std::chrono::milliseconds(200);
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            d.Button(4017)->click();
            d.Button(4017)->click();
        });
        QVERIFY(tracing::TrazaVentas(opciones));
        // Releasing the lock before Lee reads the row back.
        otro.reset();

        // The outcome is not written to the row. It survives in the message list and in the
        // locked-records box, and it still counts as OK in the summary.
        QCOMPARE(e.Lee(1).derror, kSinRecepcion); // not recorded
        QCOMPARE(shell::App().aMensajes.at(0), QStringLiteral("Producto Aceptado OK"));
        const QList<kit::Box> aviso = BoxesTitled(e, " REGISTROS BLOQUEADOS");
        QCOMPARE(aviso.size(), 1);
        QVERIFY(aviso.at(0).text.contains("REGISTRO 1  GTIN 07795312002103  SERIE A1: Producto Aceptado OK"));
        const QList<kit::Box> resumen = BoxesTitled(e, " INFORMACION");
        QCOMPARE(resumen.size(), 1);
        QVERIFY(resumen.at(0).text.contains("TRANSACCIONES OK = 1\r\n"));
    }

    void nothingToAccept()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        Venta mayusculas;
        mayusculas.serie = "M1";
        mayusculas.flag = true;
        // The capitalized text fails the case-sensitive filter. The grid stays empty, no request
        // is sent, and the reply copy holds only the closing 0x1A byte.
        mayusculas.derror = "NO HA INFORMADO LA RECEPCION DEL PRODUCTO";
        e.Agrega({mayusculas});
        int filas = -1;
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            d.Button(4017)->click();
            filas = Grid(d)->rowCount();
            d.Button(4017)->click();
        });
        QVERIFY(tracing::TrazaVentas());
        QCOMPARE(filas, 0);
        QVERIFY(e.sim.Requests().empty());
        QCOMPARE(e.Copia("AceptaVentasRechazadas_Res.xml"), QByteArray("\x1A"));
        const QList<kit::Box> resumen = BoxesTitled(e, " INFORMACION");
        QCOMPARE(resumen.size(), 1);
        QVERIFY(resumen.at(0).text.startsWith("SE PROCESARON 0 TRANSACCIONES"));
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform must be set before QApplication is constructed, since the platform
    // plugin is chosen then; it lets the widgets exist without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AceptacionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_aceptacion.moc"
