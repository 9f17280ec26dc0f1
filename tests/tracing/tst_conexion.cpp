// A peer that drops the connection under a request: the sales batch and the acceptance post that
// request exactly once, show the send-failure alert and end as a failed send ends them.
#include "common/FallasServicio.h"
#include "common/LoopbackPeer.h"
#include "kit/Dialog.h"
#include "shell/AppState.h"
#include "support/Entorno.h"
#include "tracing/TrazaVentas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

using namespace prueba;

namespace {

using fallas::Falla;
using fallas::kFallas;

// The exact send-failure alert: both drop tests and the failure-kind test compare the " ERROR" box
// against it.
const QString kSinConexion = QStringLiteral(
    "No Se Pudo Realizar la Traza...\r\n\r\nSin Conexión a Internet o Servidor con Problemas\r\nReintente...");

std::string Informado(int n)
{
    // The reply to request n carries codigoTransaccion 9000+n, so request 2 is answered with 9002,
    // with resultado true.
    return peer::Envelope("<ns2:sendMedicamentosResponse xmlns:ns2=\"urn:test:traza\"><return><codigoTransaccion>"
                          + std::to_string(9000 + n) + "</codigoTransaccion><resultado>true</resultado>"
                          "</return></ns2:sendMedicamentosResponse>");
}

std::string Pendiente()
{
    // A look-up reply that lists one pending transaction, id 77.
    return peer::Envelope("<r><list><_id_transaccion>77</_id_transaccion></list></r>");
}

std::string Confirmado()
{
    // A confirmation reply with associated id 78 and resultado true.
    return peer::Envelope("<r><id_transac_asociada>78</id_transac_asociada><resultado>true</resultado></r>");
}

// Every request answered by `respuesta`, except request `falla`, which meets `accion`.
peer::LoopbackPeer::Script Guion(int falla, peer::Action accion, std::function<std::string(int)> respuesta)
{
    // Captures by value so the script outlives Guion. Request numbers start at 1, and the failing
    // request gets an empty body, since its action decides what the peer does.
    return [=](int n) { return n == falla ? peer::Step{accion, {}} : peer::Step{peer::Action::Answer, respuesta(n)}; };
}

void Casos()
{
    // `falla` is the 1-based request that meets `accion`. With 2, request 1 is answered, and
    // request 2 travels on the connection kept alive after it.
    QTest::addColumn<int>("falla");
    QTest::addColumn<int>("accion");
    QTest::newRow("closed after the first request") << 1 << int(peer::Action::CloseAfterRequest);
    QTest::newRow("closed after a request on the kept-alive connection") << 2 << int(peer::Action::CloseAfterRequest);
    QTest::newRow("closed half-way through a request") << 2 << int(peer::Action::CloseHalfway);
    QTest::newRow("closed after the last request") << 3 << int(peer::Action::CloseAfterRequest);
}

void CompruebaFalla(const Entorno& e, const peer::LoopbackPeer& p, int falla)
{
    const std::vector<peer::Received> recibidas = p.Requests();
    // With `falla` 2, exactly two requests arrive: request 1 was answered, request 2 arrived once
    // with no retry, and nothing followed.
    QCOMPARE(int(recibidas.size()), falla); // the failed request arrived once; nothing after it
    const QList<kit::Box> error = BoxesTitled(e, QStringLiteral(" ERROR"));
    QCOMPARE(error.size(), 1);
    QCOMPARE(error.at(0).text, kSinConexion);
    // A dropped connection ends without the information box a completed batch shows.
    QVERIFY(BoxesTitled(e, QStringLiteral(" INFORMACION")).isEmpty());
}

Venta Marcada(const QString& serie, const QString& derror = {})
{
    Venta v;
    v.serie = serie;
    v.flag = true;
    v.derror = derror;
    // error is set only when an error text is given, so `Marcada("S1")` is a clean ticked row.
    v.error = !derror.isEmpty();
    return v;
}

// Short limits for the test: no data for 300 ms, 1.2 s in all, 64 KiB of reply.
platform::HttpLimits LimitesCortos()
{
    platform::HttpLimits limites;
    limites.connect = std::chrono::milliseconds(3000);
    limites.idle = std::chrono::milliseconds(300);
    limites.total = std::chrono::milliseconds(1200);
    // These limits apply to the failure-kind test, so that delay faults end a send in at most
    // about 1.2 s.
    limites.maxReply = 64 * 1024;
    return limites;
}

} // namespace

class ConexionTest : public QObject {
    Q_OBJECT

private slots:
    void salesBatchPostsTheDroppedRequestOnce_data() { Casos(); }

    void salesBatchPostsTheDroppedRequestOnce()
    {
        QFETCH(int, falla);
        QFETCH(int, accion);
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega({Marcada("S1"), Marcada("S2"), Marcada("S3")});
        peer::LoopbackPeer p(Guion(falla, peer::Action(accion), Informado));
        // Points the application's service URL at the loopback peer, so every request of the batch
        // reaches it.
        shell::App().cUrl = QString::fromStdString(p.Url());

        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) { d.Button(4012)->click(); });
        QVERIFY(tracing::TrazaVentas());

        CompruebaFalla(e, p, falla);
        for (int r = 1; r <= 3; ++r) {
            const Fila f = e.Lee(uint32_t(r));
            QVERIFY(!f.borrada); // no delete pass after a failed send
            // There is one request per row. With `falla` 2, record 1 is processed while records 2
            // and 3 stay ticked and unprocessed.
            QCOMPARE(f.procesada, r < falla);
            QCOMPARE(f.flag, r >= falla);
        }
    }

    void acceptancePostsTheDroppedRequestOnce_data() { Casos(); }

    // Requests alternate: look-up (1, 3) and confirmation (2, 4).
    void acceptancePostsTheDroppedRequestOnce()
    {
        QFETCH(int, falla);
        QFETCH(int, accion);
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        const QString sinRecepcion = QStringLiteral("No ha informado la recepcion del producto");
        e.Agrega({Marcada("A1", sinRecepcion), Marcada("A2", sinRecepcion)});
        // Odd requests get the look-up reply and even ones the confirmation, so A1 uses requests 1
        // and 2, and A2 uses 3 and 4.
        peer::LoopbackPeer p(Guion(falla, peer::Action(accion), [](int n) { return n % 2 ? Pendiente() : Confirmado(); }));
        shell::App().cUrl = QString::fromStdString(p.Url());

        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            d.Button(4017)->click(); // the filter
            d.Button(4017)->click(); // the pass
        });
        QVERIFY(tracing::TrazaVentas());

        CompruebaFalla(e, p, falla);
        // Only with `falla` 3 does A1 finish both of its requests and show the acceptance text.
        // Failing at 1 or 2 leaves it untouched.
        QCOMPARE(e.Lee(1).derror, falla > 2 ? QStringLiteral("Producto Aceptado OK") : sinRecepcion);
        // A2 never completes: with `falla` 3 its look-up is the dropped request, and with 1 or 2
        // the batch ends before reaching it.
        QCOMPARE(e.Lee(2).derror, sinRecepcion);
    }

    void salesBatchUnderEveryFailureAtEveryPlace_data()
    {
        QTest::addColumn<int>("falla");
        QTest::addColumn<int>("lugar");
        // One row for each failure kind in kFallas at each place 1 to 3, the 1-based request that
        // meets it.
        for (int f = 0; f < int(std::size(kFallas)); ++f)
            for (int lugar : {1, 2, 3})
                QTest::addRow("%s at row %d", kFallas[f].nombre, lugar) << f << lugar;
    }

    void salesBatchUnderEveryFailureAtEveryPlace()
    {
        QFETCH(int, falla);
        QFETCH(int, lugar);
        const Falla& f = kFallas[falla];
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega({Marcada("F1"), Marcada("F2"), Marcada("F3")});
        for (const char* serie : {"F1", "F2", "F3"})
            e.EnStock("07795312002103", serie);
        tracesim::Fault fault;
        fault.kind = f.tipo;
        fault.delay = std::chrono::milliseconds(f.demoraMs);
        fault.text = "Rechazo de prueba";
        // Refuse is scripted with no operation name. For it, the count check below expects one
        // fewer recorded request.
        e.sim.ScriptFault(f.tipo == tracesim::FaultKind::Refuse ? "" : "sendMedicamentos", lugar, fault);
        shell::App().oLimitesHttp = LimitesCortos();

        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) { d.Button(4012)->click(); });
        QVERIFY(tracing::TrazaVentas());

        const int recibidas = int(e.sim.Requests("sendMedicamentos").size());
        if (f.fallaEnvio) {
            // With `lugar` 2, Refuse records 1 request and the other send failures record 2.
            QCOMPARE(recibidas, f.tipo == tracesim::FaultKind::Refuse ? lugar - 1 : lugar);
            const QList<kit::Box> error = BoxesTitled(e, QStringLiteral(" ERROR"));
            QCOMPARE(error.size(), 1);
            QCOMPARE(error.at(0).text, kSinConexion);
            QVERIFY(BoxesTitled(e, QStringLiteral(" INFORMACION")).isEmpty());
            for (int r = 1; r <= 3; ++r) {
                const Fila fila = e.Lee(uint32_t(r));
                QCOMPARE(fila.procesada, r < lugar);
                QCOMPARE(fila.flag, r >= lugar);
                // A send failure marks no error and deletes nothing, even on the rows already
                // processed.
                QVERIFY(!fila.error && !fila.borrada);
            }
            return;
        }
        // For failures that are not send failures, all three requests go out. Only the row at
        // `lugar` carries the error and "Rechazo de prueba"; the other rows are deleted with the
        // dispensed text.
        QCOMPARE(recibidas, 3);
        QCOMPARE(BoxesTitled(e, QStringLiteral(" INFORMACION")).size(), 1);
        for (int r = 1; r <= 3; ++r) {
            const Fila fila = e.Lee(uint32_t(r));
            QCOMPARE(fila.error, r == lugar);
            QCOMPARE(fila.borrada, r != lugar); // reported rows leave the table
            QCOMPARE(fila.derror, r == lugar ? QStringLiteral("Rechazo de prueba") : QStringLiteral("Producto dispensado OK"));
        }
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ConexionTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_conexion.moc"
