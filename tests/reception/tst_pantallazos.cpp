// Screenshot of the reception screen with scanned rows over the main window, at 1024 x 768 under a
// window manager (scripts/screenshots.sh). Skipped without QV_SCREENSHOTS.
#include "support/Pantallazo.h"
#include "support/Recepcion.h"

#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/ListControl.h"
#include "kit/ResourceLibrary.h"
#include "reception/FilaRecepcion.h"
#include "reception/RecibeProductos.h"
#include "shell/AppState.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QtTest>

using namespace prueba;
using namespace reception;

class PantallazosTest : public prueba::PruebaDePantallazos {
    Q_OBJECT

private slots:
    void recepcion()
    {
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        const auto ventana = VentanaPrincipal();
        e.desk.QueueDialog("trazarecepcion", [](kit::Dialog& d) {
            for (const char* serie : {"ENA0001", "ENA0002", "ENA0003"})
                Escanea(d, Codigo(QString::fromLatin1(serie)));
            QVERIFY(Pantallazo(QStringLiteral("15-trazarecepcion"), d.Window()));
            // A key typed on an editable cell opens its editor with that key.
            kit::ListControl* lista = Lista(d);
            lista->setFocus();
            lista->setCurrent(1, kNumeroSerial);
            QTest::keyClicks(lista, QStringLiteral("E"));
            QVERIFY(lista->isEditing());
            QVERIFY(Pantallazo(QStringLiteral("15b-trazarecepcion-edicion"), d.Window()));
            lista->abandonEdit();
        });
        QVERIFY(reception::RecibeProductos());
    }
};

QV_PANTALLAZOS_MAIN(PantallazosTest)

#include "tst_pantallazos.moc"
