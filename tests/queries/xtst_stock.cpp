// The stock screen typed and clicked through the window system, under a window manager, against
// the simulator.
#include "kit/Busy.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/Guarded.h"
#include "queries/StockPantalla.h"
#include "support/Consultas.h"
#include "support/EntradaX.h"
#include "support/MesaX.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

using namespace prueba;

namespace {

// The GTIN seeded into the simulator's stock and typed as the code the field accepts; the shorter
// code "0177953" typed later is one the field's check refuses.
const char kGtinIbu[] = "07795312002103";
// Control ids in the stock dialog: the code field and the Buscar button, looked up through
// Dialog::Field and Dialog::Button.
enum : int { kCodigo = 4009, kBuscar = 4010 };

} // namespace

class StockX : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Fails the whole suite, with the tool's own error text, when typed input cannot be driven
        // at all, so no test runs on a half-ready window system.
        EntradaX x;
        QVERIFY2(x.Lista(), qPrintable(x.Error()));
    }

    // A short code and a click on Buscar: the check's box, answered by Enter, and Buscar is not left
    // pressed; the code mended, the next click searches once.
    void refusedClickLeavesNothingPressed()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.sim.AddStock({kGln, kGtinIbu, "U1", "L1", "31/12/2027"});
        MesaX mesa;
        kit::DeskScope scope(mesa);
        bool buscarAbajo = true;
        // Both start at values the checks after the dialog reject, so a callback that never
        // reaches the point of recording them makes the test fail.
        size_t consultasTrasLaCaja = 99;
        QStringList titulos;
        mesa.QueueDialog("stock", [&](kit::Dialog& d) {
            QVERIFY(EnPantalla(d.Window()));
            QAbstractButton* buscar = d.Button(kBuscar);
            d.Field(kCodigo)->setFocus();
            EntradaX x;
            // An accepted code first, so that Buscar is enabled.
            x.Ejecuta(GuionX().Teclea(QString::fromLatin1(kGtinIbu)).Tecla("Tab"));
            QVERIFY(x.Termino());
            QTRY_VERIFY(buscar->isEnabled());
            x.Ejecuta(GuionX()
                          .Clic(CentroDe(d.Field(kCodigo))).Con("Control_L", "a").Teclea("0177953")
                          .Clic(CentroDe(buscar))
                          .Luego(mesa.Responde(1, "Return")));
            QVERIFY(x.Termino());
            // Waits until no message box is modal, the desk reports no open box and the dialog
            // holds the focus again; only then do the pressed state and the request count describe
            // the refused click.
            QTRY_VERIFY(!qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) && !mesa.CajaActiva() && ConElFoco(d.Window()));
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.Field(kCodigo)));
            buscarAbajo = buscar->isDown();
            // Read before the mended search, so it counts only requests sent by the refused click;
            // zero is expected.
            consultasTrasLaCaja = e.sim.Requests("getConsultaStock").size();
            x.Ejecuta(GuionX().Con("Control_L", "a").Teclea(QString::fromLatin1(kGtinIbu)).Clic(CentroDe(buscar)));
            QVERIFY(x.Termino());
            // Exactly one request after the mended click shows that it searched once; the 15 s
            // timeout covers the simulator's round trip.
            QTRY_COMPARE_WITH_TIMEOUT(e.sim.Requests("getConsultaStock").size(), size_t(1), 15000);
            QTRY_VERIFY(!kit::IsBusy(d.Window()));
            // Flushes pending window-system requests so that Titulos sees every box shown during
            // the dialog.
            QGuiApplication::sync();
            titulos = mesa.Titulos();
        });
        QVERIFY(queries::Stock(e.sinPausas));
        QCOMPARE(mesa.SinRespuesta(), QStringList());
        QVERIFY(!buscarAbajo);
        QCOMPARE(consultasTrasLaCaja, size_t(0));
        // One box only, titled " ERROR" with its leading blank.
        QCOMPARE(titulos, QStringList{" ERROR"});
        QCOMPARE(e.sim.Requests("getConsultaStock").size(), size_t(1));
    }
};

int main(int argc, char** argv)
{
    kit::Application app(argc, argv);
    StockX test;
    return QTest::qExec(&test, argc, argv);
}

#include "xtst_stock.moc"
