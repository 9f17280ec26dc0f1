// The copies of the reception look-up and answers with passwords that other values of the exchange
// hold: each request copy is the request posted and the reply copies the replies received, apart
// from the two password elements. A refused look-up leaves the bar where its pass stopped, and a
// control character in a delivery file's serial names its cause and posts nothing.
#include "kit/Dialog.h"
#include "kit/ListArrayModel.h"
#include "reception/FilaRecepcion.h"
#include "reception/RecibeProductos.h"
#include "support/Copias.h"
#include "support/Recepcion.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QProgressBar>
#include <QTest>

using namespace prueba;
using namespace reception;

namespace {

// One data row per password in kClavesDeCopia, the row named by the password itself.
void FilasDeClaves()
{
    QTest::addColumn<QString>("clave");
    for (const char* clave : kClavesDeCopia)
        QTest::newRow(clave) << QString::fromLatin1(clave);
}

// Presses the import button and chooses the popup's first entry.
void Importa(kit::Dialog& d)
{
    d.Button(4007)->click();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // A failing QVERIFY returns from this helper only; the calling callback goes on.
    QVERIFY(menu);
    menu->actions().at(0)->trigger();
    menu->close();
}

} // namespace

class CopiasRecepcionTest : public QObject {
    Q_OBJECT

private slots:
    void lookUpAndAnswers_data() { FilasDeClaves(); }
    void lookUpAndAnswers()
    {
        QFETCH(QString, clave);
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // Each row runs the whole exchange with its own password.
        e.Claves(clave.toStdString());
        e.Pendiente("ENA20260001");
        // One pending code and one that is not: button 4010 looks both up, one request per row,
        // and 4012 then confirms, sending one request.
        e.desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            Escanea(d, Codigo(QStringLiteral("ENA20260001")));
            Escanea(d, Codigo(QStringLiteral("ENA20269"))); // not pending
            d.Button(4010)->click();
            d.Button(4012)->click();
        });
        QVERIFY(RecibeProductos());

        const auto consultas = e.sim.Requests("getTransaccionesNoConfirmadas");
        QCOMPARE(consultas.size(), size_t(2));
        const QByteArray pedido = e.Copia(QStringLiteral("GetTransaccionesNoConfirmadas_Req.xml"));
        // The password's text also appears outside the password elements, so the comparison below
        // masks the elements only, not every occurrence of the text.
        QVERIFY(pedido.contains(clave.toLatin1())); // the password's text stands elsewhere too
        QCOMPARE(DifiereDelPedido(pedido, consultas.back(), clave.toStdString()), QString());
        // The reply copy is the first look-up's reply followed by the not-found line for the
        // second row, each ending in CR LF.
        QCOMPARE(e.Copia(QStringLiteral("GetTransaccionesNoConfirmadas_Res.xml")),
                 BytesDeCopia(consultas.front().reply + "\r\nUBICACION: 2 TRANSACCION NO ENCONTRADA\r\n"));

        const auto confirmaciones = e.sim.Requests("sendConfirmaTransacc");
        QCOMPARE(confirmaciones.size(), size_t(1));
        QCOMPARE(DifiereDelPedido(e.Copia(QStringLiteral("ConfirmaTransacciones_Req.xml")), confirmaciones.back(),
                                  clave.toStdString()),
                 QString());
        QCOMPARE(e.Copia(QStringLiteral("ConfirmaTransacciones_Res.xml")),
                 BytesDeCopia(Respuestas(confirmaciones, "\r\n")));
    }

    void aRefusedLookUpLeavesTheBarWhereItsPassStopped()
    {
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Pendiente("ENA0001");
        tracesim::Fault rechazo;
        rechazo.kind = tracesim::FaultKind::DError;
        rechazo.text = "Usuario bloqueado";
        e.sim.ScriptFault("getTransaccionesNoConfirmadas", 2, rechazo);
        // Starts at -1 so that a callback that never reads the bar fails the comparison; 2 is
        // expected after the refused pass.
        int medidor = -1;
        e.desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            Escanea(d, Codigo(QStringLiteral("ENA0001")));
            Escanea(d, Codigo(QStringLiteral("ENA0002")));
            d.Button(4010)->click();
            medidor = d.Meter(4013)->value();
        });
        QVERIFY(RecibeProductos());
        // Exactly one error box for the refusal.
        QCOMPARE(BoxesTitled(e, QStringLiteral("SE PRODUJO UN ERROR..")).size(), 1);
        QCOMPARE(medidor, 2);
    }

    void aControlCharacterInADeliverySerialIsNamedAndNothingIsPosted()
    {
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        const QString archivo = e.Archivo(QStringLiteral("sur.txt"), "DROGUERIA SUR\r\n"
                                                                         + LineaEntrega(kGtinEnalapril, "ENA\x01" "1")
                                                                         + "\r\n");
        QString serie;
        e.desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            e.desk.QueueFile(archivo);
            Importa(d);
            // The import keeps the control character in the row as read from the file.
            serie = Filas(d)->cell(0, kNumeroSerial).toString();
            d.Button(4010)->click();
        });
        QVERIFY(RecibeProductos());
        QCOMPARE(serie, QStringLiteral("ENA\x01" "1"));
        // The refusal happens before anything is posted: the simulator saw no request of any kind.
        QVERIFY(e.sim.Requests().empty());
        const QList<kit::Box> cajas = BoxesTitled(e, QStringLiteral(" ERROR"));
        QCOMPARE(cajas.size(), 1);
        QCOMPARE(cajas.at(0).kind, kit::BoxKind::Alert);
        // The message names the code point and the request element that would have carried it.
        QCOMPARE(cajas.at(0).text, QStringLiteral("No Se Pudo Realizar la Traza...\r\n\r\nLa solicitud no se envió: "
                                                  "carácter U+0001 no admitido por XML en <arg18>"));
    }
};

int main(int argc, char** argv)
{
    // Set before the QApplication is built, so the test needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CopiasRecepcionTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_copias.moc"
