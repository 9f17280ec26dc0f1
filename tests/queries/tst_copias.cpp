// The copies of the pending query and answers, the history query and the stock query with passwords
// that other values of the exchange hold: each request copy is the request posted and each reply
// copy the replies received, apart from the two password elements. A control character in a pending
// filter, a history filter or a stock code names its cause on the screen and posts nothing.
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "reception/CancelarTransacciones.h"
#include "reception/ConsultaPendientes.h"
#include "reception/Stock.h"
#include "support/Consultas.h"
#include "support/Copias.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

using namespace prueba;
using namespace reception;

namespace {

const char kGtinIbu[] = "07795312002103";
const char kSerie[] = "SN20260001";

// These are control ids shared by the three screens' dialogs.
enum : int { kBuscar = 4010, kAceptar = 4005, kMarcar = 4008, kFactura = 4029, kCodigoStock = 4009 };

// Adds one data row per password in kClavesDeCopia, so each test using it runs once for every
// password.
void FilasDeClaves()
{
    QTest::addColumn<QString>("clave");
    for (const char* clave : kClavesDeCopia)
        QTest::newRow(clave) << QString::fromLatin1(clave);
}

// The script is queued before the screen opens, so it runs while that dialog is up. The QVERIFY
// fails the test if the screen reports failure.
void AbrePendientes(Consultas& e, const std::function<void(kit::Dialog&)>& guion)
{
    e.desk.QueueDialog("consultapendientes", guion);
    QVERIFY(ConsultaPendientes(e.sinPausas));
}

void AbreHistorico(Consultas& e, const std::function<void(kit::Dialog&)>& guion)
{
    e.desk.QueueDialog("cancelatransaccion", guion);
    QVERIFY(CancelarTransacciones(e.sinPausas));
}

void AbreStock(Consultas& e, const std::function<void(kit::Dialog&)>& guion)
{
    e.desk.QueueDialog("stock", guion);
    QVERIFY(Stock(e.sinPausas));
}

// Sets the code and then runs the field's check. Its result is returned so the caller can require
// that the code is accepted before searching.
bool EscribeCodigo(kit::Dialog& d, const QString& codigo)
{
    d.Field(kCodigoStock)->setText(codigo);
    return d.Field(kCodigoStock)->RunCheck();
}

// The request copy of the last request of `operacion` and the reply copy of its reply.
void ComparaPar(const Consultas& e, const char* operacion, const char* pedido, const char* respuesta,
                const QString& clave)
{
    // Only the last request of the operation is compared, so an earlier request of the same
    // operation in the test does not count.
    const auto pedidos = e.sim.Requests(operacion);
    QVERIFY(!pedidos.empty());
    const QByteArray copia = e.Copia(pedido);
    const QByteArray copiaRespuesta = e.Copia(respuesta);
    // The password's text stands elsewhere too.
    QVERIFY(copia.contains(clave.toLatin1()) || copiaRespuesta.contains(clave.toLatin1()));
    // An empty result means the request copy matches the posted request apart from the password
    // elements. The reply copy, by contrast, must match byte for byte.
    QCOMPARE(DifiereDelPedido(copia, pedidos.back(), clave.toStdString()), QString());
    QCOMPARE(copiaRespuesta, BytesDeCopia(pedidos.back().reply));
}

} // namespace

class CopiasConsultasTest : public QObject {
    Q_OBJECT

private slots:
    void pendingQueryAndAnswers_data() { FilasDeClaves(); }
    void pendingQueryAndAnswers()
    {
        QFETCH(QString, clave);
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Claves(clave.toStdString());
        // The two pending rows give SN20260001 and SN20260002.
        QVERIFY(e.Pendientes(2, "SN2026", "10/12/2026"));
        AbrePendientes(e, [](kit::Dialog& d) {
            d.Button(kBuscar)->click();
            d.Button(kMarcar)->click();
            d.Button(kAceptar)->click();
        });
        ComparaPar(e, "getTransaccionesNoConfirmadas", "GetTransaccionesNoConfirmadas_Req.xml",
                   "GetTransaccionesNoConfirmadas_Res.xml", clave);
        const auto confirmaciones = e.sim.Requests("sendConfirmaTransacc");
        // Two pending rows lead to two sendConfirmaTransacc requests. The request copy matches the
        // last one, and the reply copy holds both replies joined by CRLF.
        QCOMPARE(confirmaciones.size(), size_t(2));
        QCOMPARE(DifiereDelPedido(e.Copia("ProcesaTransacciones_Req.xml"), confirmaciones.back(), clave.toStdString()),
                 QString());
        QCOMPARE(e.Copia("ProcesaTransacciones_Res.xml"), BytesDeCopia(Respuestas(confirmaciones, "\r\n")));
    }

    void historyQuery_data() { FilasDeClaves(); }
    void historyQuery()
    {
        QFETCH(QString, clave);
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Claves(clave.toStdString());
        // One row is informed by kGln with no destination and one is confirmed from the drugstore
        // to kGln. The serial of the first must come back in the reply.
        e.Historico(tracesim::Estado::Informada, "111", kGln, "", kSerie, "12/12/2026");
        e.Historico(tracesim::Estado::Confirmada, "2", kDrogueria, kGln, "SN0001", "13/12/2026");
        AbreHistorico(e, [](kit::Dialog& d) { d.Button(kBuscar)->click(); });
        ComparaPar(e, "getTransaccionesWS", "ConsultaHistorico_Req.xml", "ConsultaHistorico_Res.xml", clave);
        QVERIFY(e.sim.Requests("getTransaccionesWS").back().reply.find(kSerie) != std::string::npos);
    }

    void stockQuery_data() { FilasDeClaves(); }
    void stockQuery()
    {
        QFETCH(QString, clave);
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Claves(clave.toStdString());
        // A stock entry for kGln with a serial, a lot and an expiry date, so the stock reply is
        // not empty.
        e.sim.AddStock({kGln, kGtinIbu, kSerie, "L2026", "31/12/2026"});
        AbreStock(e, [](kit::Dialog& d) {
            QVERIFY(EscribeCodigo(d, QString::fromLatin1(kGtinIbu)));
            d.Button(kBuscar)->click();
        });
        ComparaPar(e, "getConsultaStock", "GetStock_Req.xml", "GetStock_Res.xml", clave);
    }

    void aControlCharacterInAFilterOrCodeIsNamedAndNothingIsPosted_data()
    {
        QTest::addColumn<int>("pantalla");
        QTest::addColumn<QString>("texto");
        // The pending and history screens share the same alert prefix but name different elements
        // for the invoice filter: arg15 and arg14 respectively.
        const QString traza = QStringLiteral("No Se Pudo Realizar la Traza...\r\n\r\nLa solicitud no se envió: ");
        QTest::newRow("pending invoice filter")
            << 0 << traza + QStringLiteral("carácter U+0001 no admitido por XML en <arg15>");
        QTest::newRow("history invoice filter")
            << 1 << traza + QStringLiteral("carácter U+0001 no admitido por XML en <arg14>");
        QTest::newRow("stock code") << 2
                                    << QStringLiteral("No Se Pudo Realizar la Consulta de Stock...\r\n\r\n"
                                                      "La solicitud no se envió: carácter U+0001 no admitido por XML "
                                                      "en <arg2>");
    }
    void aControlCharacterInAFilterOrCodeIsNamedAndNothingIsPosted()
    {
        QFETCH(int, pantalla);
        QFETCH(QString, texto);
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // The literal is split so the hex escape ends at \x01 and the following "1" stays a
        // separate character. The stock code on the third screen is split the same way.
        const QString control = QStringLiteral("F\x01" "1");
        if (pantalla == 0) {
            AbrePendientes(e, [&](kit::Dialog& d) {
                d.Field(kFactura)->setText(control);
                d.Button(kBuscar)->click();
            });
        } else if (pantalla == 1) {
            AbreHistorico(e, [&](kit::Dialog& d) {
                d.Field(kFactura)->setText(control);
                d.Button(kBuscar)->click();
            });
        } else {
            AbreStock(e, [&](kit::Dialog& d) {
                QVERIFY(EscribeCodigo(d, QStringLiteral("01077953120\x01" "2103")));
                d.Button(kBuscar)->click();
            });
        }
        // The simulator must have received no request of any operation.
        QVERIFY(e.sim.Requests().empty());
        const QList<kit::Box> cajas = BoxesTitled(e, QStringLiteral(" ERROR"));
        QCOMPARE(cajas.size(), 1);
        QCOMPARE(cajas.at(0).kind, kit::BoxKind::Alert);
        QCOMPARE(cajas.at(0).text, texto);
    }
};

int main(int argc, char** argv)
{
    // Selects the offscreen platform so the test runs without a display. It must be set before
    // QApplication is built, because the platform is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CopiasConsultasTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_copias.moc"
