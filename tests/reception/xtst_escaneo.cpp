// The reception screen at the counter, typed and clicked through the window system as a scanner,
// a keyboard and a mouse do it, under a window manager, against the simulator.
#include "kit/Busy.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/Guarded.h"
#include "kit/ListArrayModel.h"
#include "kit/ListControl.h"
#include "reception/FilaRecepcion.h"
#include "reception/RecibeProductos.h"
#include "support/EntradaX.h"
#include "support/MesaX.h"
#include "support/Recepcion.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

using namespace prueba;
using namespace reception;

namespace {

enum Control { kSalir = 4008, kEscaneo = 4009, kConsultar = 4010, kCampoGlnOrigen = 4016, kLimpiar = 4026 };

QString Serie(kit::Dialog& d, int fila)
{
    return Filas(d)->cell(fila, kNumeroSerial).toString().trimmed();
}

QStringList Series(kit::Dialog& d)
{
    QStringList series;
    for (int fila = 0; fila < Filas(d)->rowCount(); ++fila)
        series << Serie(d, fila);
    return series;
}

QStringList SeriesConsultadas(const tracesim::Simulator& sim)
{
    QStringList series;
    for (const tracesim::RecordedRequest& r : sim.Requests("getTransaccionesNoConfirmadas"))
        series << QString::fromStdString(r.args.at("arg18"));
    return series;
}

// The screen on the display, framed by the window manager, with the keyboard.

} // namespace

class EscaneoX : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        EntradaX x;
        QVERIFY2(x.Lista(), qPrintable(x.Error()));
    }

    // Pack after pack with the scanner's Enter, the next begun at the user's pace: each code becomes
    // one row, in order, whatever the pace; the look-up clicked right after the last scan queries
    // every row once.
    void everyScanOneRowWhateverThePace_data()
    {
        QTest::addColumn<int>("pausa");
        for (int ms : {0, 100, 300, 500, 800, 1200})
            QTest::newRow(qPrintable(QStringLiteral("%1 ms").arg(ms))) << ms;
    }

    void everyScanOneRowWhateverThePace()
    {
        QFETCH(int, pausa);
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        const QStringList series{"ENA0001", "ENA0002", "ENA0003"};
        for (const QString& serie : series)
            e.Pendiente(serie.toStdString());
        MesaX mesa;
        kit::DeskScope scope(mesa);
        QStringList filas;
        QStringList consultadas;
        e.desk.SetStrict(false);
        mesa.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            QVERIFY(EnPantalla(d.Window()));
            d.Field(kEscaneo)->setFocus();
            GuionX guion;
            for (const QString& serie : series)
                guion.Teclea(Codigo(serie)).Tecla("Return").Pausa(pausa);
            guion.Pausa(200 - pausa > 0 ? 200 - pausa : 0).Clic(CentroDe(d.Button(kConsultar)));
            guion.Luego(mesa.Responde(1, "Return"));
            EntradaX x;
            x.Ejecuta(guion);
            QVERIFY(x.Termino());
            QTRY_VERIFY_WITH_TIMEOUT(!kit::IsBusy(d.Window()) && mesa.CajasActivadas() >= 1, 15000);
            filas = Series(d);
            consultadas = SeriesConsultadas(e.sim);
        });
        QVERIFY(RecibeProductos());
        QCOMPARE(mesa.SinRespuesta(), QStringList());
        QCOMPARE(filas, series);
        QCOMPARE(consultadas, series);
    }

    // A code without serial: the new row's serial cell takes the focus and the serial typed next is
    // stored in it.
    void codeWithoutSerialGivesTheSerialCellTheFocus()
    {
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        MesaX mesa;
        kit::DeskScope scope(mesa);
        QString serie;
        QWidget* enfocado = nullptr;
        int columna = -1;
        mesa.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            QVERIFY(EnPantalla(d.Window()));
            d.Field(kEscaneo)->setFocus();
            EntradaX x;
            x.Ejecuta(GuionX().Teclea(Codigo(QString())).Tecla("Return").Pausa(100).Teclea("ENA0009", 30).Tecla("Return"));
            QVERIFY(x.Termino());
            QTRY_COMPARE_WITH_TIMEOUT(Serie(d, 0), QStringLiteral("ENA0009"), 10000);
            enfocado = QApplication::focusWidget();
            columna = Lista(d)->currentColumn();
            serie = Serie(d, 0);
        });
        QVERIFY(RecibeProductos());
        QCOMPARE(mesa.SinRespuesta(), QStringList());
        QCOMPARE(serie, QStringLiteral("ENA0009"));
        QVERIFY(enfocado);
        QCOMPARE(columna, int(kNumeroSerial));
        QVERIFY(mesa.Cajas().isEmpty());
    }

    // A click that starts a check which shows a box: refused, the click does not act and nothing
    // stays pressed, the next click acts once; accepted (the exit after "add GLN?" answered No), the
    // click acts once.
    void clickThatStartsACheckWithABox()
    {
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        MesaX mesa;
        kit::DeskScope scope(mesa);
        QStringList titulosTrasElRechazo;
        bool limpiarAbajo = true;
        bool salirAbajo = true;
        bool abierta = true;
        mesa.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            QVERIFY(EnPantalla(d.Window()));
            QAbstractButton* limpiar = d.Button(kLimpiar);
            d.Field(kEscaneo)->setFocus();
            EntradaX x;
            // A short code, then Limpiar: the check refuses with its box, answered by Enter.
            x.Ejecuta(GuionX()
                          .Teclea(QStringLiteral("12345"))
                          .Clic(CentroDe(limpiar))
                          .Luego(mesa.Responde(1, "Return")));
            QVERIFY(x.Termino());
            QTRY_VERIFY(QApplication::focusWidget() == d.Field(kEscaneo) && !mesa.CajaActiva() && ConElFoco(d.Window()));
            titulosTrasElRechazo = mesa.Titulos();
            limpiarAbajo = limpiar->isDown();
            // The next click acts, once: its question, answered No.
            x.Ejecuta(GuionX()
                          .Clic(CentroDe(limpiar))
                          .Luego(mesa.Responde(2, "Escape")));
            QVERIFY(x.Termino());
            QTRY_VERIFY(!qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) && !mesa.CajaActiva() && ConElFoco(d.Window()));

            // An unknown origin GLN, then Salir held down until the box shows: "add GLN?" answered No,
            // and the screen closes.
            QAbstractButton* salir = d.Button(kSalir);
            x.Ejecuta(GuionX().Clic(CentroDe(d.Field(kCampoGlnOrigen))).Teclea(QStringLiteral("7798888888888"), 20));
            QVERIFY(x.Termino());
            QTRY_COMPARE(d.Field(kCampoGlnOrigen)->text(), QStringLiteral("7798888888888"));
            x.Ejecuta(GuionX()
                          .Presiona(CentroDe(salir))
                          .Espera([&mesa] { return mesa.CajasActivadas() >= 3; })
                          .Suelta()
                          .Luego(mesa.Responde(3, "Escape")));
            QVERIFY(x.Termino());
            QTRY_VERIFY_WITH_TIMEOUT(!d.Window()->isVisible(), 10000);
            salirAbajo = salir->isDown();
            abierta = d.Window()->isVisible();
        });
        QVERIFY(RecibeProductos());
        QCOMPARE(mesa.SinRespuesta(), QStringList());
        QCOMPARE(titulosTrasElRechazo, QStringList{"AVISO"});
        QVERIFY(!limpiarAbajo);
        QCOMPARE(mesa.Titulos(), (QStringList{"AVISO", "Por favor conteste...", "Porfavor responda..."}));
        QVERIFY(!salirAbajo);
        QVERIFY(!abierta);
    }
};

int main(int argc, char** argv)
{
    kit::Application app(argc, argv);
    EscaneoX test;
    return QTest::qExec(&test, argc, argv);
}

#include "xtst_escaneo.moc"
