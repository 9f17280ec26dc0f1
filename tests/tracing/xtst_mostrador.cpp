// The manual event form and the sales screen at the counter, typed and clicked through the window
// system as a scanner, a keyboard and a mouse do it, under a window manager, against the simulator.
#include "kit/Busy.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/Guarded.h"
#include "kit/ListControl.h"
#include "shell/AppState.h"
#include "support/Entorno.h"
#include "support/EntradaX.h"
#include "support/Manual.h"
#include "support/MesaX.h"
#include "tracing/TrazaManual.h"
#include "tracing/TrazaVentas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>

using namespace prueba;

namespace {

enum : int {
    kScan = 4002, kGlnOrigen = 4006, kEventos = 4007, kEnviar = 4014, kFactura = 4017, kGtin = 4031,
    kSerie = 4032, kResp = 4039, kTran = 4044, kMensaje = 4048,
};

const char kGtinPrueba[] = "07795312002103";

QString Codigo(const QString& serie)
{
    return QStringLiteral("01") + QString::fromLatin1(kGtinPrueba) + QStringLiteral("21") + serie;
}

QStringList SeriesEnviadas(const tracesim::Simulator& sim)
{
    QStringList series;
    for (const tracesim::RecordedRequest& r : sim.Requests("sendMedicamentos"))
        series << QString::fromStdString(r.args.at("arg0/numero_serial"));
    return series;
}


struct Manual {
    Entorno e;
    MesaX mesa;
    std::unique_ptr<kit::DeskScope> scope;

    bool Prepara()
    {
        if (!e.Listo())
            return false;
        PreparaManual(e);
        scope = std::make_unique<kit::DeskScope>(mesa);
        return true;
    }
    // Opens the form with event 111 chosen and the scan field in focus, and runs `guion`.
    bool Abre(const std::function<void(kit::Dialog&)>& guion)
    {
        mesa.QueueDialog("trazamanual", [&](kit::Dialog& d) {
            QVERIFY(EnPantalla(d.Window()));
            Elige(d.Combo(kEventos), IndiceEvento("111"));
            d.Field(kScan)->setFocus();
            guion(d);
        });
        const bool abierta = tracing::TrazaManual();
        if (!mesa.SinRespuesta().isEmpty())
            qWarning("boxes left unanswered: %s", qPrintable(mesa.SinRespuesta().join(QStringLiteral(", "))));
        return abierta && mesa.SinRespuesta().isEmpty();
    }
};

} // namespace

class MostradorX : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        EntradaX x;
        QVERIFY2(x.Lista(), qPrintable(x.Error()));
    }

    // Two packs scanned 200 ms apart: the form shows the second one whole and Enviar reports exactly
    // that pack; after the send, a click into the scan field empties the results and the invoice.
    void twoScansThenSendReportsTheSecondPack()
    {
        Manual m;
        QVERIFY(m.Prepara());
        m.e.EnStock(kGtinPrueba, "98765432");
        m.e.EnStock(kGtinPrueba, "55554444");
        QString gtin, serie, scan, resp, tran, facturaEnviada;
        QString respTrasElClic = QStringLiteral("?"), tranTrasElClic = QStringLiteral("?"), facturaTrasElClic;
        QWidget* focoTrasEnviar = nullptr;
        QVERIFY(m.Abre([&](kit::Dialog& d) {
            EntradaX x;
            x.Ejecuta(GuionX()
                          .Teclea(Codigo("98765432")).Tecla("Return").Pausa(200)
                          .Teclea(Codigo("55554444")).Tecla("Return"));
            QVERIFY(x.Termino());
            QTRY_COMPARE_WITH_TIMEOUT(d.Field(kSerie)->text(), QStringLiteral("55554444"), 10000);
            gtin = d.Field(kGtin)->text();
            serie = d.Field(kSerie)->text();
            scan = d.Field(kScan)->text();
            x.Ejecuta(GuionX()
                          .Clic(CentroDe(d.Field(kFactura))).Teclea("B000100000001", 20)
                          .Clic(CentroDe(d.Button(kEnviar))));
            QVERIFY(x.Termino());
            QTRY_VERIFY_WITH_TIMEOUT(!d.Field(kResp)->text().isEmpty(), 15000);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.Field(kScan)));
            focoTrasEnviar = QApplication::focusWidget();
            resp = d.Field(kResp)->text();
            tran = d.Field(kTran)->text();
            facturaEnviada = shell::App().n_factura;
            x.Ejecuta(GuionX().Clic(CentroDe(d.Field(kScan))));
            QVERIFY(x.Termino());
            QTRY_VERIFY(d.Field(kResp)->text().isEmpty());
            respTrasElClic = d.Field(kResp)->text();
            tranTrasElClic = d.Field(kTran)->text();
            facturaTrasElClic = shell::App().n_factura;
        }));
        QCOMPARE(gtin, QString::fromLatin1(kGtinPrueba));
        QCOMPARE(serie, QStringLiteral("55554444"));
        QCOMPARE(scan, Codigo("55554444"));
        QCOMPARE(SeriesEnviadas(m.e.sim), QStringList{"55554444"});
        QCOMPARE(m.e.sim.Requests("sendMedicamentos").at(0).args.at("arg0/gtin"), std::string(kGtinPrueba));
        QCOMPARE(m.e.sim.Requests("sendMedicamentos").at(0).args.at("arg0/n_factura"), std::string("B000100000001"));
        QCOMPARE(resp, QStringLiteral("APROBADA"));
        QCOMPARE(tran, QString::fromStdString(m.e.sim.Transactions().at(0).idTransaccion));
        QVERIFY(focoTrasEnviar);
        QCOMPARE(facturaEnviada, QStringLiteral("B000100000001"));
        QCOMPARE(respTrasElClic, QString());
        QCOMPARE(tranTrasElClic, QString());
        QCOMPARE(facturaTrasElClic, QString(13, QLatin1Char(' ')));
        QVERIFY(m.mesa.Cajas().isEmpty());
    }

    // Alt+E typed while the scan check of a new pack still waits: the send acts once, with that pack.
    void acceleratorDuringTheScanCheckSendsTheNewPackOnce()
    {
        Manual m;
        QVERIFY(m.Prepara());
        m.e.EnStock(kGtinPrueba, "98765432");
        m.e.EnStock(kGtinPrueba, "55554444");
        QString resp;
        QVERIFY(m.Abre([&](kit::Dialog& d) {
            EntradaX x;
            x.Ejecuta(GuionX()
                          .Teclea(Codigo("98765432")).Tecla("Return").Pausa(700)
                          .Teclea(Codigo("55554444")).Tecla("Return").Pausa(100).Con("Alt_L", "e"));
            QVERIFY(x.Termino());
            QTRY_VERIFY_WITH_TIMEOUT(!d.Field(kResp)->text().isEmpty(), 15000);
            QTRY_VERIFY(!kit::IsBusy(d.Window()));
            QGuiApplication::sync();
            resp = d.Field(kResp)->text();
        }));
        QCOMPARE(SeriesEnviadas(m.e.sim), QStringList{"55554444"});
        QCOMPARE(resp, QStringLiteral("APROBADA"));
    }

    // A click that starts a check which shows a box. Refused (a short GTIN, a click on the serial
    // field): after the box the next click on Enviar sends at once and nothing stays pressed.
    // Accepted (an unknown origin GLN, "add GLN?" answered No): the click on Enviar sends, once.
    void clickThatStartsACheckWithABox_data()
    {
        QTest::addColumn<bool>("acepta");
        QTest::addColumn<bool>("sostenido"); // the button held down until the box shows
        QTest::newRow("refused, quick click") << false << false;
        QTest::newRow("refused, held click") << false << true;
        QTest::newRow("accepted, quick click") << true << false;
        QTest::newRow("accepted, held click") << true << true;
    }

    void clickThatStartsACheckWithABox()
    {
        QFETCH(bool, acepta);
        QFETCH(bool, sostenido);
        Manual m;
        QVERIFY(m.Prepara());
        m.e.EnStock(kGtinPrueba, "98765432");
        bool enviarAbajo = true;
        QStringList enviadasTrasLaCaja;
        QVERIFY(m.Abre([&](kit::Dialog& d) {
            QAbstractButton* enviar = d.Button(kEnviar);
            kit::EntryField* campo = d.Field(acepta ? kGlnOrigen : kGtin);
            const QString valor = acepta ? QStringLiteral("7799999999999") : QStringLiteral("123");
            EntradaX x;
            x.Ejecuta(GuionX()
                          .Teclea(Codigo("98765432")).Tecla("Return")
                          .Clic(CentroDe(campo)).Con("Control_L", "a").Teclea(valor, 20));
            QVERIFY(x.Termino());
            QTRY_COMPARE(campo->text(), valor);
            // The click that starts the check, and the box it shows answered by `respuesta`.
            GuionX guion;
            const auto clicConCaja = [&](QWidget* destino, const QString& respuesta) {
                const auto caja = [&m] { return m.mesa.CajasActivadas() >= 1; };
                if (sostenido)
                    guion.Presiona(CentroDe(destino)).Espera(caja).Suelta();
                else
                    guion.Clic(CentroDe(destino));
                guion.Luego(m.mesa.Responde(1, respuesta)).EsperaFoco(d.Window());
            };
            if (acepta) {
                clicConCaja(enviar, QStringLiteral("Escape"));
            } else {
                clicConCaja(d.Field(kSerie), QStringLiteral("Return"));
                guion.Pausa(100).Con("Control_L", "a").Teclea(QString::fromLatin1(kGtinPrueba), 20)
                    .Clic(CentroDe(enviar));
            }
            x.Ejecuta(guion);
            QVERIFY(x.Termino());
            QTRY_VERIFY_WITH_TIMEOUT(!d.Field(kResp)->text().isEmpty(), 15000);
            enviadasTrasLaCaja = SeriesEnviadas(m.e.sim);
            enviarAbajo = enviar->isDown();
        }));
        QCOMPARE(m.mesa.Titulos(), QStringList{acepta ? QStringLiteral("Porfavor responda...") : QStringLiteral("ERROR")});
        QCOMPARE(enviadasTrasLaCaja, QStringList{"98765432"});
        QVERIFY(!enviarAbajo);
        QCOMPARE(m.e.sim.Requests("sendMedicamentos").at(0).args.at("arg0/gln_origen"),
                 std::string(acepta ? "7799999999999" : kGln));
    }

    // The title bar's close box while the scan check refuses: the form stays and shows the check's
    // box; with nothing to check it closes.
    void closeBoxDuringARefusingCheck()
    {
        Manual m;
        QVERIFY(m.Prepara());
        bool abiertaTrasLaCaja = false;
        bool cerrada = false;
        QVERIFY(m.Abre([&](kit::Dialog& d) {
            EntradaX x;
            x.Ejecuta(GuionX()
                          .Teclea(QStringLiteral("12345")).Tecla("Tab").Pausa(100)
                          .Clic(BotonCerrarDe(d.Window()))
                          .Luego(m.mesa.Responde(1, "Return")));
            QVERIFY(x.Termino());
            QTRY_VERIFY(!qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) && !m.mesa.CajaActiva() && ConElFoco(d.Window()));
            // A close kept for after the check would have been done by the time this runs.
            bool despues = false;
            QMetaObject::invokeMethod(qApp, [&despues] { despues = true; }, Qt::QueuedConnection);
            QTRY_VERIFY(despues);
            abiertaTrasLaCaja = d.Window()->isVisible();
            // Apart from the first click by more than a double click's time.
            x.Ejecuta(GuionX().Pausa(600).Clic(BotonCerrarDe(d.Window())));
            QVERIFY(x.Termino());
            cerrada = QTest::qWaitFor([&] { return !d.Window()->isVisible(); }, 10000);
        }));
        QCOMPARE(m.mesa.Titulos(), QStringList{"AVISO"});
        QVERIFY(abiertaTrasLaCaja);
        QVERIFY(cerrada);
    }

    // A double click on Enviar while the service takes 1.5 s to answer: one request, and the form
    // shows its approval.
    void doubleClickOnSendSendsOnce()
    {
        Manual m;
        QVERIFY(m.Prepara());
        m.e.EnStock(kGtinPrueba, "98765432");
        tracesim::Fault lento;
        lento.kind = tracesim::FaultKind::Delay;
        lento.delay = std::chrono::milliseconds(1500);
        m.e.sim.ScriptFault("sendMedicamentos", 1, lento);
        QString resp;
        QVERIFY(m.Abre([&](kit::Dialog& d) {
            EntradaX x;
            x.Ejecuta(GuionX().Teclea(Codigo("98765432")).Tecla("Return").Pausa(100)
                          .DobleClic(CentroDe(d.Button(kEnviar))));
            QVERIFY(x.Termino());
            QTRY_VERIFY_WITH_TIMEOUT(!d.Field(kResp)->text().isEmpty(), 15000);
            QTRY_VERIFY(!kit::IsBusy(d.Window()));
            // Whatever the window system still held of the double click has been read by now.
            QGuiApplication::sync();
            resp = d.Field(kResp)->text();
        }));
        QCOMPARE(SeriesEnviadas(m.e.sim), QStringList{"98765432"});
        QCOMPARE(resp, QStringLiteral("APROBADA"));
        QVERIFY(m.mesa.Cajas().isEmpty());
    }

    // The sales screen's send double clicked while the service takes 1.5 s: one request per row,
    // the summary of one approval.
    void doubleClickOnTheSalesSendSendsOnce()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        Venta venta;
        venta.serie = QStringLiteral("S1");
        venta.flag = true;
        e.Agrega({venta});
        e.EnStock(kGtinPrueba, "S1");
        tracesim::Fault lento;
        lento.kind = tracesim::FaultKind::Delay;
        lento.delay = std::chrono::milliseconds(1500);
        e.sim.ScriptFault("sendMedicamentos", 1, lento);
        MesaX mesa;
        kit::DeskScope scope(mesa);
        QString mensaje;
        mesa.QueueDialog("ventas", [&](kit::Dialog& d) {
            QVERIFY(EnPantalla(d.Window()));
            EntradaX x;
            x.Ejecuta(GuionX()
                          .DobleClic(CentroDe(d.Button(4012)))
                          .Luego(mesa.Responde(1, "Return")));
            QVERIFY(x.Termino());
            QTRY_VERIFY(!kit::IsBusy(d.Window()) && !qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            QGuiApplication::sync();
            mensaje = d.ControlAs<QPlainTextEdit>(4009)->toPlainText();
        });
        QVERIFY(tracing::TrazaVentas());
        QCOMPARE(mesa.SinRespuesta(), QStringList());
        QCOMPARE(e.sim.Requests("sendMedicamentos").size(), size_t(1));
        QCOMPARE(mesa.Titulos(), QStringList{" INFORMACION"});
        QVERIFY2(mesa.Cajas().at(0).text.contains(QStringLiteral("TRANSACCIONES OK = 1\r\nTRANSACCIONES CON ERRORES = 0")),
                 qPrintable(mesa.Cajas().at(0).text));
        QCOMPARE(e.Registros(), 1u);
        QVERIFY(e.Lee(1).borrada); // reported: deleted from the table
        QVERIFY2(mensaje.trimmed().isEmpty(), qPrintable(mensaje));
    }
};

int main(int argc, char** argv)
{
    kit::Application app(argc, argv);
    MostradorX test;
    return QTest::qExec(&test, argc, argv);
}

#include "xtst_mostrador.moc"
