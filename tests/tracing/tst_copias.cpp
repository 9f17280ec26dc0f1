// The copies of the sales batch, the acceptance, the cancellation and the manual form with passwords
// that other values of the exchange hold (dates, serials, transaction ids): each request copy is the
// request posted and each reply copy the replies received, apart from the two password elements.
// A control character in a sale's or the manual form's serial names its cause and posts nothing.
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/ListControl.h"
#include "shell/AppState.h"
#include "support/Copias.h"
#include "support/Entorno.h"
#include "support/Manual.h"
#include "tracing/TrazaManual.h"
#include "tracing/TrazaVentas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTest>

using namespace prueba;

namespace {

// The GTIN of every sale, stock unit, reception and manual entry in these tests, so the
// simulator's records and the posted requests refer to the same product.
const char kGtin[] = "07795312002103";
// A serial and a transaction id that hold every password of the table.
const char kSerie[] = "SN20260001";
const char kTransaccion[] = "20260001";

// Control ids looked up in the manual dialog: the event combo, the button clicked, and the GTIN
// and serial fields that EnviaManual fills.
enum : int { kEventos = 4007, kEnviar = 4014, kGtinManual = 4031, kSerieManual = 4032 };

// Declares one data row per entry of kClavesDeCopia, named by and holding that password, so each
// test with a _data slot runs once for every password in the table.
void FilasDeClaves()
{
    QTest::addColumn<QString>("clave");
    for (const char* clave : kClavesDeCopia)
        QTest::newRow(clave) << QString::fromLatin1(clave);
}

// Builds a ticked sale (flag true). An empty derror leaves error false and any text sets it, so
// passing a refusal text yields a row already shown as refused, with nrotran as its transaction
// id.
Venta Marcada(const QString& serie, const QString& nrotran = {}, const QString& derror = {})
{
    Venta v;
    v.serie = serie;
    v.nrotran = nrotran;
    v.derror = derror;
    v.error = !derror.isEmpty();
    v.flag = true;
    return v;
}

// Seeds the simulator with a reception from kGlnDrogueria to kGln for kGtin and the given serial,
// leaving something unconfirmed for the acceptance and manual paths; it returns what AddReception
// returns, which the callers here ignore.
std::string Pendiente(Entorno& e, const std::string& serie)
{
    tracesim::Reception r;
    r.glnOrigen = kGlnDrogueria;
    r.glnDestino = kGln;
    r.gtin = kGtin;
    r.serie = serie;
    return e.sim.AddReception(r);
}

// The dialog script is queued before TrazaManual opens the screen. A failing QVERIFY here returns
// only from this helper, though the test is already marked failed.
void EnviaManual(Entorno& e, const QString& evento, const QString& serie)
{
    e.desk.QueueDialog("trazamanual", [&](kit::Dialog& d) {
        Elige(d.Combo(kEventos), IndiceEvento(evento));
        d.Field(kGtinManual)->setText(QString::fromLatin1(kGtin));
        d.Field(kSerieManual)->setText(serie);
        d.Button(kEnviar)->click();
    });
    QVERIFY(tracing::TrazaManual());
}

} // namespace

// Each data-driven test sets one password, runs one screen against the simulator and compares the
// copies written with the requests and replies the simulator recorded; the last two tests feed a
// control character and expect no request at all.
class CopiasTest : public QObject {
    Q_OBJECT

private slots:
    void salesBatch_data() { FilasDeClaves(); }
    void salesBatch()
    {
        QFETCH(QString, clave);
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // The row's password is installed before anything is posted, so every request and copy in
        // this test is made with it.
        e.Claves(clave.toStdString());
        // Only kSerie is in stock, so the first sale is accepted and SN1 refused; both are still
        // posted, giving the two requests checked below.
        e.EnStock(kGtin, kSerie);
        e.Agrega({Marcada(kSerie), Marcada("SN1")}); // the second is refused: not in stock
        // Button 4012 is the same one Envia in tst_envio.cpp presses for the batch send.
        e.desk.QueueDialog("ventas", [](kit::Dialog& d) { d.Button(4012)->click(); });
        QVERIFY(tracing::TrazaVentas());

        const auto pedidos = e.sim.Requests("sendMedicamentos");
        QCOMPARE(pedidos.size(), size_t(2));
        const QByteArray pedido = e.Copia("SendVentas_Req.xml");
        QVERIFY(pedido.contains(clave.toLatin1())); // the password's text stands elsewhere too
        // DifiereDelPedido returns an empty string when the copy matches the last request apart
        // from the password elements.
        QCOMPARE(DifiereDelPedido(pedido, pedidos.back(), clave.toStdString()), QString());
        // The reply copy holds every reply received, in order, not only the last, so it is
        // compared with the replies of both requests run through BytesDeCopia.
        QCOMPARE(e.Copia("SendVentas_Res.xml"), BytesDeCopia(Respuestas(pedidos)));
    }

    void acceptance_data() { FilasDeClaves(); }
    void acceptance()
    {
        QFETCH(QString, clave);
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Claves(clave.toStdString());
        const QString sinRecepcion = QStringLiteral("No ha informado la recepcion del producto");
        // Both rows already carry the refusal text and a transaction id; only kSerie gets a
        // pending reception below.
        e.Agrega({Marcada(kSerie, kTransaccion, sinRecepcion), Marcada("SN1", "1000001", sinRecepcion)});
        Pendiente(e, kSerie);
        // Button 4017 is clicked twice, yet exactly one sendConfirmaTransacc is expected below.
        e.desk.QueueDialog("ventas", [](kit::Dialog& d) {
            d.Button(4017)->click();
            d.Button(4017)->click();
        });
        QVERIFY(tracing::TrazaVentas());

        const auto confirmaciones = e.sim.Requests("sendConfirmaTransacc");
        QCOMPARE(confirmaciones.size(), size_t(1));
        QCOMPARE(DifiereDelPedido(e.Copia("AceptaVentasRechazadas_Req.xml"), confirmaciones.back(),
                                  clave.toStdString()),
                 QString());
        const auto todas = e.sim.Requests();
        QCOMPARE(todas.size(), size_t(3)); // two queries and the confirmation
        // Unlike the request copy, the reply copy gathers the replies of all three requests, the
        // queries included.
        QCOMPARE(e.Copia("AceptaVentasRechazadas_Res.xml"), BytesDeCopia(Respuestas(todas)));
    }

    void cancellation_data() { FilasDeClaves(); }
    void cancellation()
    {
        QFETCH(QString, clave);
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Claves(clave.toStdString());
        // The row's transaction id equals the one seeded in the simulator's transaction below, so
        // the cancel has a matching transaction.
        e.Agrega({Marcada(kSerie, kTransaccion, QStringLiteral("Algo anterior"))});
        tracesim::Transaction t;
        t.idTransaccionGlobal = kTransaccion;
        t.idEvento = "111";
        t.glnInformador = kGln;
        t.glnOrigen = kGln;
        t.gtin = kGtin;
        t.numeroSerial = kSerie;
        e.sim.AddTransaction(t);
        // The yes answer is queued for the question box the screen raises on this path before the
        // cancel is posted.
        e.desk.QueueAnswer(kit::kAnswerYes);
        e.desk.QueueDialog("ventas", [](kit::Dialog& d) {
            // The grid's current row is set to its only row before button 4011 is clicked.
            Grid(d)->setCurrent(0);
            d.Button(4011)->click();
        });
        QVERIFY(tracing::TrazaVentas());

        const auto pedidos = e.sim.Requests("sendCancelacTransaccParcial");
        QCOMPARE(pedidos.size(), size_t(1));
        // The simulator's reply must report success, so the reply copy compared below is a success
        // reply.
        QVERIFY(pedidos.back().reply.find("<resultado>true</resultado>") != std::string::npos);
        QCOMPARE(DifiereDelPedido(e.Copia("CancelaTransaccion_Req.xml"), pedidos.back(), clave.toStdString()),
                 QString());
        // Here one reply was received, so the copy is compared with that reply alone.
        QCOMPARE(e.Copia("CancelaTransaccion_Res.xml"), BytesDeCopia(pedidos.back().reply));
    }

    void manualForm_data() { FilasDeClaves(); }
    void manualForm()
    {
        QFETCH(QString, clave);
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        e.Claves(clave.toStdString());
        // This pending reception is what the event-101 send queries and then confirms, per the
        // comment on the next line.
        Pendiente(e, kSerie);
        EnviaManual(e, QStringLiteral("101"), QString::fromLatin1(kSerie)); // query and confirmation
        // SN0001 is stocked only after the first send, so it is the unit the event-111 send
        // dispenses.
        e.EnStock(kGtin, "SN0001");
        EnviaManual(e, QStringLiteral("111"), QStringLiteral("SN0001"));    // the event itself

        // Pairs a simulator operation with the request and reply copy files it must leave.
        struct Par {
            const char* operacion;
            const char* pedido;
            const char* respuesta;
        };
        for (const Par& par : {Par{"getTransaccionesNoConfirmadas", "GetTransaccionesNoConfirmadasManual_Req.xml",
                                   "GetTransaccionesNoConfirmadasManual_Res.xml"},
                               Par{"sendConfirmaTransacc", "ConfirmaTransaccionesManual_Req.xml",
                                   "ConfirmaTransaccionesManual_Res.xml"},
                               Par{"sendMedicamentos", "SendMedicamento_Req.xml", "SendMedicamento_Res.xml"}}) {
            const auto pedidos = e.sim.Requests(par.operacion);
            // Across both manual sends, each of the three operations is posted exactly once.
            QCOMPARE(pedidos.size(), size_t(1));
            QCOMPARE(DifiereDelPedido(e.Copia(par.pedido), pedidos.back(), clave.toStdString()), QString());
            QCOMPARE(e.Copia(par.respuesta), BytesDeCopia(pedidos.back().reply));
        }
        QVERIFY(!e.sim.InStock(kGln, kGtin, "SN0001")); // dispensed
    }

    void aControlCharacterInASaleIsNamedAndNothingIsPosted()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // The literal is split after \x01 because a hex escape runs over every following hex
        // digit: written as one string, the escape would swallow the 1 and become 0x11.
        e.Agrega({Marcada(QStringLiteral("SN\x01" "1"))});
        e.desk.QueueDialog("ventas", [](kit::Dialog& d) { d.Button(4012)->click(); });
        QVERIFY(tracing::TrazaVentas());
        QVERIFY(e.sim.Requests().empty());
        // Exactly one error box, whose text names the code point and the element that held it.
        const QList<kit::Box> cajas = BoxesTitled(e, QStringLiteral(" ERROR"));
        QCOMPARE(cajas.size(), 1);
        QCOMPARE(cajas.at(0).text, QStringLiteral("No Se Pudo Realizar la Traza...\r\n\r\nLa solicitud no se envió: "
                                                  "carácter U+0001 no admitido por XML en <numero_serial>"));
    }

    void aControlCharacterInTheManualSerialIsNamedAndNothingIsPosted()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        // The same control character in the manual form's serial.
        EnviaManual(e, QStringLiteral("101"), QStringLiteral("SN\x01" "1"));
        QVERIFY(e.sim.Requests().empty());
        // The error box must be the only box raised, and an Alert.
        QCOMPARE(e.desk.Boxes().size(), 1);
        QCOMPARE(e.desk.Boxes().at(0).kind, kit::BoxKind::Alert);
        QCOMPARE(e.desk.Boxes().at(0).title, QStringLiteral(" ERROR"));
        // The element named is <arg18> on the manual path, where a sale names <numero_serial>.
        QCOMPARE(e.desk.Boxes().at(0).text,
                 QStringLiteral("No Se Pudo Realizar la Traza...\r\n\r\nLa solicitud no se envió: "
                                "carácter U+0001 no admitido por XML en <arg18>"));
    }
};

int main(int argc, char** argv)
{
    // The platform must be set before QApplication is constructed, since the platform plugin is
    // loaded during construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CopiasTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_copias.moc"
