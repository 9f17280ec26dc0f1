// bristane against a peer that drops the connection under a request, and against every failure
// kind of the service at the first, a middle and the last record: each record is posted once at
// most, a failed send is recorded for the sales screen and the run goes on.
#include "support/Entorno.h"

#include "common/FallasServicio.h"
#include "common/LoopbackPeer.h"
#include "kit/Desk.h"
#include "kit/ScriptedDesk.h"
#include "platform/Clock.h"
#include "reporter/Textos.h"

#include <QApplication>
#include <QtTest>

using fixture::Entorno;

namespace {

using fallas::Falla;
using fallas::kFallas;

constexpr char kGtin[] = "07795312002103";

// Three complete records with serials B1 to B3, so each request received can be told apart by its
// serial.
QString Argumento()
{
    QString arg;
    for (const char* serie : {"B1", "B2", "B3"})
        arg += QString(kGtin) + ";" + serie + ";OS9;AF9;TK9;ACTRON;<END>";
    return arg;
}

} // namespace

class TstConexion : public QObject {
    Q_OBJECT

private:
    kit::ScriptedDesk desk_;
    std::unique_ptr<kit::DeskScope> scope_;

    // Counts the recorded boxes with the given title; each comparison adds one per match.
    int Cajas(const QString& titulo) const
    {
        int n = 0;
        for (const kit::Box& b : desk_.Boxes())
            n += b.title == titulo;
        return n;
    }

private slots:
    void init()
    {
        platform::Clock::Set(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 41)));
        desk_.Clear();
        scope_ = std::make_unique<kit::DeskScope>(desk_);
    }

    void cleanup()
    {
        scope_.reset();
        platform::Clock::Set(QDateTime());
    }

    void droppedRequestIsPostedOnce_data()
    {
        // The request number, counting from one, at which the peer misbehaves, and what it does
        // then; every other request gets the accepted envelope.
        QTest::addColumn<int>("falla");
        QTest::addColumn<int>("accion");
        QTest::newRow("closed after the first request") << 1 << int(peer::Action::CloseAfterRequest);
        QTest::newRow("closed after a request on the kept-alive connection") << 2 << int(peer::Action::CloseAfterRequest);
        QTest::newRow("closed half-way through a request") << 2 << int(peer::Action::CloseHalfway);
        QTest::newRow("closed after the last request") << 3 << int(peer::Action::CloseAfterRequest);
    }

    void droppedRequestIsPostedOnce()
    {
        QFETCH(int, falla);
        QFETCH(int, accion);
        const std::string informado = peer::Envelope("<r><codigoTransaccion>9001</codigoTransaccion>"
                                                     "<resultado>true</resultado></r>");
        // The peer calls back with each request's number and answers as the returned step says.
        peer::LoopbackPeer p([&](int n) {
            return n == falla ? peer::Step{peer::Action(accion), {}} : peer::Step{peer::Action::Answer, informado};
        });
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // The settings point at the loopback peer instead of the simulator.
        e.EscribeIni(QString::fromStdString(p.Url()));

        QCOMPARE(fixture::CorreBristane(Argumento().toUtf8().constData()), 0);

        const std::vector<peer::Received> recibidas = p.Requests();
        QCOMPARE(recibidas.size(), size_t(3)); // one per record, the dropped one included, none twice
        // Every request carries its own serial, except that the dropped one may arrive incomplete
        // when the connection is closed half-way.
        for (int i = 0; i < 3; ++i)
            QVERIFY(recibidas[size_t(i)].body.find("<numero_serial>B" + std::to_string(i + 1)) != std::string::npos
                    || (i + 1 == falla && !recibidas[size_t(i)].complete));
        // Exactly one connection alert, for the dropped request and not for its neighbours.
        QCOMPARE(Cajas(reporter::kTituloErrorInternet), 1);
        const auto filas = e.Filas();
        QCOMPARE(filas.size(), size_t(1)); // only the failed record waits for the sales screen
        QCOMPARE(filas[0].nroserie, QStringLiteral("B%1").arg(falla));
        QCOMPARE(filas[0].derror, reporter::kErrorConexion);
    }

    void everyFailureAtEveryRecord_data()
    {
        QTest::addColumn<int>("falla");
        QTest::addColumn<int>("lugar");
        // Every failure kind from the shared table, at the first, middle and last record.
        for (int f = 0; f < int(std::size(kFallas)); ++f)
            for (int lugar : {1, 2, 3})
                QTest::addRow("%s at record %d", kFallas[f].nombre, lugar) << f << lugar;
    }

    void everyFailureAtEveryRecord()
    {
        QFETCH(int, falla);
        QFETCH(int, lugar);
        const Falla& f = kFallas[falla];
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // All three serials are in stock, so any row left afterwards comes from the scripted
        // failure alone.
        for (const char* serie : {"B1", "B2", "B3"})
            e.EnStock(kGtin, serie);
        e.EscribeIni(QString::fromStdString(e.Sim().Url()),
                     QStringLiteral("RespuestaMaximaKB=64\r\nEsperaMaximaSegundos=1.2\r\n"));
        tracesim::Fault fault;
        fault.kind = f.tipo;
        fault.delay = std::chrono::milliseconds(f.demoraMs);
        fault.text = "Rechazo de prueba";
        // A refusal of connections is scripted on no particular operation; as the checks show, it
        // leaves the service unreachable from that record on.
        e.Sim().ScriptFault(f.tipo == tracesim::FaultKind::Refuse ? "" : "sendMedicamentos", lugar, fault);

        QCOMPARE(fixture::CorreBristane(Argumento().toUtf8().constData(), 10000, 300), 0);

        const int recibidas = int(e.Sim().Requests("sendMedicamentos").size());
        const auto filas = e.Filas();
        if (f.tipo == tracesim::FaultKind::Refuse) {
            // Every record from there on finds no service.
            QCOMPARE(recibidas, lugar - 1);
            QCOMPARE(Cajas(reporter::kTituloErrorInternet), 4 - lugar);
            QCOMPARE(int(filas.size()), 4 - lugar);
            for (const auto& fila : filas)
                QCOMPARE(fila.derror, reporter::kErrorConexion);
            return;
        }
        // Other kinds still see all three requests, with only the scripted record left as a row.
        QCOMPARE(recibidas, 3);
        QCOMPARE(filas.size(), size_t(1));
        QCOMPARE(filas[0].nroserie, QStringLiteral("B%1").arg(lugar));
        QVERIFY(filas[0].error);
        // Kinds marked as send failures give an internet alert, the connection text and a closing
        // notice; the rest count as refusals, keep the scripted text and close with the error
        // list.
        if (f.fallaEnvio) {
            QCOMPARE(Cajas(reporter::kTituloErrorInternet), 1);
            QCOMPARE(filas[0].derror, reporter::kErrorConexion);
            QCOMPARE(Cajas(reporter::kTituloAviso), 1);
        } else {
            QCOMPARE(Cajas(reporter::kTituloErrorInternet), 0);
            QCOMPARE(filas[0].derror, QStringLiteral("Rechazo de prueba"));
            QCOMPARE(Cajas(reporter::kTituloErrores), 1);
        }
    }

    void argumentInEitherCodePage_data()
    {
        // The same accented product in UTF-8 and in Windows-1252 bytes; both must be stored as the
        // same text.
        QTest::addColumn<QByteArray>("producto");
        QTest::newRow("UTF-8") << QByteArray("PE\xC3\x91" "A \xC3\x81" "CIDO");
        QTest::newRow("Windows-1252") << QByteArray("PE\xD1" "A \xC1" "CIDO");
    }

    void argumentInEitherCodePage()
    {
        QFETCH(QByteArray, producto);
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        tracesim::Fault vacia;
        vacia.kind = tracesim::FaultKind::Empty;
        // An empty reply makes the send fail, so the record is appended and its decoded product
        // can be read back from the table.
        e.Sim().ScriptFault("sendMedicamentos", 0, vacia);
        const QByteArray arg = QByteArray(kGtin) + ";S1;OS9;AF9;TK9;" + producto + ";<END>";

        QCOMPARE(fixture::CorreBristane(arg.constData()), 0);

        const auto pedidos = e.Sim().Requests("sendMedicamentos");
        QCOMPARE(pedidos.size(), size_t(1));
        const auto filas = e.Filas();
        QCOMPARE(filas.size(), size_t(1));
        QCOMPARE(filas[0].producto, QStringLiteral("PE\u00D1A \u00C1CIDO"));
    }

    void requestThatDoesNotLoadIsRecordedWithItsCause()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // The serial holds the 0x1D control byte, which XML cannot carry, so the request is never
        // sent.
        const QByteArray arg = QByteArray(kGtin) + ";AB\x1D" "12;OS9;AF9;TK9;ACTRON;<END>";

        QCOMPARE(fixture::CorreBristane(arg.constData()), 0);

        QVERIFY(e.Sim().Requests().empty());
        QCOMPARE(Cajas(reporter::kTituloErrorInternet), 1);
        // The connection line gives way to the cause; the rest of the alert stays.
        QCOMPARE(desk_.Boxes().at(0).text,
                 QStringLiteral("ATENCION: No Se Pudo Realizar la Traza...\r\nLa solicitud no se envió: "
                                "carácter U+001D no admitido por XML en <numero_serial>")
                     + reporter::kMsgErrorInternet.mid(reporter::kMsgErrorInternet.indexOf(QStringLiteral("\r\n\r\n"))));
        const auto filas = e.Filas();
        QCOMPARE(filas.size(), size_t(1));
        // The row's error text starts with the not-sent prefix, whatever cause follows.
        QVERIFY(filas[0].derror.startsWith(reporter::kPrefijoNoEnviada));
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform lets the QApplication start without a display before qExec runs.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TstConexion test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_conexion.moc"
