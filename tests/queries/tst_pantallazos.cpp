// Screenshots of the pending, history and stock screens over the main window, at 1024 x 768 under a
// window manager (scripts/screenshots.sh). Skipped without QV_SCREENSHOTS.
#include "support/Pantallazo.h"
#include "support/Consultas.h"

#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/ResourceLibrary.h"
#include "queries/HistoricoPantalla.h"
#include "queries/PendientesPantalla.h"
#include "queries/StockPantalla.h"
#include "shell/AppState.h"
#include "shell/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QtTest>

#include <functional>

using namespace prueba;

class PantallazosTest : public prueba::PruebaDePantallazos {
    Q_OBJECT

private slots:
    void consultas_data()
    {
        // Each row pairs a dialog template with the screenshot's file name. The numbered names
        // keep the shots in order.
        QTest::addColumn<QString>("plantilla");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("pending") << "consultapendientes" << "16-consultapendientes";
        QTest::newRow("history") << "cancelatransaccion" << "17-cancelatransaccion";
        QTest::newRow("stock") << "stock" << "18-stock";
    }

    void consultas()
    {
        QFETCH(QString, plantilla);
        QFETCH(QString, nombre);
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // The main window is held in `ventana` until the test ends, so the dialog is shot over it.
        const auto ventana = VentanaPrincipal();
        // `nombre` is captured by value, because the script runs after this line, inside the
        // screen's call.
        e.desk.QueueDialog(plantilla, [nombre](kit::Dialog& d) { QVERIFY(Pantallazo(nombre, d.Window())); });
        // Chooses the screen's opener by template. The lambdas capture the fixture by reference
        // and are only called within this test.
        const std::function<bool()> abre = plantilla == QLatin1String("stock")
            ? std::function<bool()>([&] { return queries::Stock(e.sinPausas); })
            : plantilla == QLatin1String("consultapendientes")
                ? std::function<bool()>([&] { return queries::ConsultaPendientes(e.sinPausas); })
                : std::function<bool()>([&] { return queries::CancelarTransacciones(e.sinPausas); });
        QVERIFY(abre());
    }

    // The pending and history lists after a search: headers whole, page and list icons dark.
    void listas_data()
    {
        QTest::addColumn<QString>("plantilla");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("pending") << "consultapendientes" << "16b-consultapendientes-lista";
        QTest::newRow("history") << "cancelatransaccion" << "17b-cancelatransaccion-lista";
    }

    void listas()
    {
        QFETCH(QString, plantilla);
        QFETCH(QString, nombre);
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // Six pending rows and six history rows, serials H0001 to H0006, give both lists content
        // for the shots.
        QVERIFY(e.Pendientes(6));
        for (int i = 1; i <= 6; ++i)
            e.Historico(tracesim::Estado::Informada, "111", kGln, "", "H000" + std::to_string(i));
        const auto ventana = VentanaPrincipal();
        e.desk.QueueDialog(plantilla, [nombre](kit::Dialog& d) {
            // Searches before the shot so the list is filled.
            d.Button(4010)->click();
            QVERIFY(Pantallazo(nombre, d.Window()));
        });
        QVERIFY(plantilla == QLatin1String("consultapendientes") ? queries::ConsultaPendientes(e.sinPausas)
                                                               : queries::CancelarTransacciones(e.sinPausas));
    }
};

QV_PANTALLAZOS_MAIN(PantallazosTest)

#include "tst_pantallazos.moc"
