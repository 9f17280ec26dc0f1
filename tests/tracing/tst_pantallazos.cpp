// Screenshots of the sales screen and the manual event form over the main window, at 1024 x 768 under
// a window manager (scripts/screenshots.sh). Skipped without QV_SCREENSHOTS.
#include "support/Pantallazo.h"
#include "support/Entorno.h"
#include "support/Manual.h"

#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/ListControl.h"
#include "kit/ResourceLibrary.h"
#include "shell/AppState.h"
#include "shell/MainWindow.h"
#include "tracing/TrazaManual.h"
#include "tracing/TrazaVentas.h"

#include <QApplication>
#include <QtTest>

using namespace prueba;

class PantallazosTest : public prueba::PruebaDePantallazos {
    Q_OBJECT

private slots:
    void ventas()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QList<Venta> ventas;
        for (int i = 1; i <= 40; ++i) {
            Venta v;
            v.serie = QStringLiteral("S%1").arg(i);
            ventas << v;
        }
        ventas[2].error = true;
        ventas[2].nrotran = QStringLiteral("1234567");
        ventas[2].derror = QStringLiteral("El producto no se encuentra en stock del agente");
        e.Agrega(ventas);
        const auto ventana = VentanaPrincipal();
        e.desk.QueueDialog("ventas", [](kit::Dialog& d) {
            d.ControlAs<kit::ListControl>(4002)->setFocus();
            QVERIFY(Pantallazo(QStringLiteral("12-ventas"), d.Window()));
        });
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
};

QV_PANTALLAZOS_MAIN(PantallazosTest)

#include "tst_pantallazos.moc"
