// Screenshots of the sales screen and the manual event form over the main window, at 1024 x 768 under
// a window manager (scripts/screenshots.sh). Skipped without QV_SCREENSHOTS.
#include "common/VentanaActiva.h"
#include "support/Pantallazo.h"
#include "support/Entorno.h"
#include "support/Manual.h"

#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/ListControl.h"
#include "kit/RealDesk.h"
#include "kit/EntryField.h"
#include "kit/ResourceLibrary.h"
#include "shell/AppState.h"
#include "shell/MainWindow.h"
#include "tracing/TrazaManual.h"
#include "tracing/TrazaVentas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using namespace prueba;

// Each slot builds a fresh Entorno, queues a script on the desk under the dialog name its screen
// opens, then opens that screen; the script acts on the open dialog and saves screenshots of its
// window.
class PantallazosTest : public prueba::PruebaDePantallazos {
    Q_OBJECT

private slots:
    void ventas()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QList<Venta> ventas;
        // Forty sales, serials S1 to S40; the third (index 2) gets an error, a transaction number
        // and a reason, so the shot shows one failed row among plain ones.
        for (int i = 1; i <= 40; ++i) {
            Venta v;
            v.serie = QStringLiteral("S%1").arg(i);
            ventas << v;
        }
        ventas[2].error = true;
        ventas[2].nrotran = QStringLiteral("1234567");
        ventas[2].derror = QStringLiteral("El producto no se encuentra en stock del agente");
        e.Agrega(ventas);
        // Held in a local so that whatever VentanaPrincipal returns lives until the slot ends,
        // after the screen below has closed.
        const auto ventana = VentanaPrincipal();
        e.desk.QueueDialog("ventas", [](kit::Dialog& d) {
            // The sales list, control 4002, gets the focus before the shot so it shows focused.
            d.ControlAs<kit::ListControl>(4002)->setFocus();
            QVERIFY(Pantallazo(QStringLiteral("12-ventas"), d.Window()));
        });
        // Opens the sales screen, which picks up the script queued under "ventas"; the call must
        // return true.
        QVERIFY(tracing::TrazaVentas());
    }

    void trazaManual()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        const auto ventana = VentanaPrincipal();
        e.desk.QueueDialog("trazamanual", [](kit::Dialog& d) {
            QVERIFY(Pantallazo(QStringLiteral("14-trazamanual"), d.Window()));
        });
        QVERIFY(tracing::TrazaManual());
    }

    // After a send the scan field has the focus again, the results on view.
    void trazaManualTrasEnviar()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        // Stocks the pack scanned below. The scan code is "01" + GTIN + "21" + serial: "01" +
        // "07795312002103" + "21" + "55554444" gives "01077953120021032155554444".
        e.EnStock("07795312002103", "55554444");
        const auto ventana = VentanaPrincipal();
        e.desk.QueueDialog("trazamanual", [](kit::Dialog& d) {
            QVERIFY(prueba::VentanaActiva(d.Window()));
            // Chooses event 111 in combo 4007 by its index.
            Elige(d.Combo(4007), IndiceEvento("111"));
            d.Field(4002)->setFocus();
            QTest::keyClicks(d.Field(4002), QStringLiteral("01077953120021032155554444"));
            QTest::mouseClick(d.Button(4014), Qt::LeftButton);
            // Waits up to 15 s for response field 4039 to read APROBADA.
            QTRY_COMPARE_WITH_TIMEOUT(d.Field(4039)->text(), QStringLiteral("APROBADA"), 15000);
            QTRY_VERIFY(d.Field(4002)->hasFocus());
            QVERIFY(Pantallazo(QStringLiteral("15-trazamanual-enviada"), d.Window()));
        });
        QVERIFY(tracing::TrazaManual());
    }

    // A real box over the form (the send refused: no pack), then the form again with the focus in
    // the scan field.
    void trazaManualTrasUnAviso()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        const auto ventana = VentanaPrincipal();
        e.desk.QueueDialog("trazamanual", [](kit::Dialog& d) {
            QVERIFY(prueba::VentanaActiva(d.Window()));
            // Within this scope a RealDesk is the desk, so the send's refusal raises a real modal
            // QMessageBox that the timer below can find.
            kit::RealDesk real;
            kit::DeskScope scope(real);
            bool aviso = false;
            QTimer cierra;
            // Fires every 100 ms; the flag lets only the first box be shot and accepted, so later
            // ticks do nothing.
            QObject::connect(&cierra, &QTimer::timeout, &cierra, [&] {
                auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!caja || aviso)
                    return;
                aviso = true;
                Pantallazo(QStringLiteral("16-trazamanual-aviso"), caja);
                caja->accept();
            });
            cierra.start(100);
            QTest::mouseClick(d.Button(4014), Qt::LeftButton);
            // Checked right after the click with no wait, so the box must have been shown and
            // accepted while the click was handled.
            QVERIFY(aviso);
            QTRY_VERIFY(d.Field(4002)->hasFocus());
            QVERIFY(Pantallazo(QStringLiteral("17-trazamanual-tras-aviso"), d.Window()));
        });
        QVERIFY(tracing::TrazaManual());
    }
};

QV_PANTALLAZOS_MAIN(PantallazosTest)

#include "tst_pantallazos.moc"
