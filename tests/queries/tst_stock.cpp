// The stock screen against the simulator: the code check and the search button, the request and its
// copy, 40 units, an answer without units, refusals and failures.
#include "common/QueuedInput.h"
#include "common/VentanaActiva.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/ListControl.h"
#include "queries/FilaStock.h"
#include "queries/StockPantalla.h"
#include "shell/AppState.h"
#include "support/Consultas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace prueba;
using namespace queries;

namespace {

// Operation name under which the simulator records the stock requests.
const char kOp[] = "getConsultaStock";
const char kGtinIbu[] = "07795312002103";
// Ids of the code field, the GTIN field, the search button and the count label.
enum : int { kCodigo = 4009, kGtin = 4003, kBuscar = 4010, kCuenta = 4006 };

// Queues the script for the dialog "stock" and runs Stock with the no-pause setting, expecting
// true. Controls are reached only inside the script.
void Abre(Consultas& e, const std::function<void(kit::Dialog&)>& guion)
{
    e.desk.QueueDialog("stock", guion);
    QVERIFY(Stock(e.sinPausas));
}

// Types a code and leaves the field; true when the check let it go.
bool Escribe(kit::Dialog& d, const QString& codigo)
{
    d.Field(kCodigo)->setText(codigo);
    return d.Field(kCodigo)->RunCheck();
}

// Adds cantidad units to the simulator's stock: all for kGln and kGtinIbu, with series U1 to
// Ucantidad, lot L1 and the same expiry.
void Unidades(Consultas& e, int cantidad)
{
    for (int i = 1; i <= cantidad; ++i)
        e.sim.AddStock({kGln, kGtinIbu, "U" + std::to_string(i), "L1", "31/12/2027"});
}

} // namespace

class StockTest : public QObject {
    Q_OBJECT

private slots:
    // The search button is off when the screen opens and stays off after a refused 13-character
    // code. It turns on only after a code the check accepts, which also fills the GTIN field with
    // kGtinIbu. The refusal shows one " ERROR" box.
    void theSearchButtonWaitsForAnAcceptedCode()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QList<bool> habilitado, aceptado;
        QString gtin;
        Abre(e, [&](kit::Dialog& d) {
            habilitado << d.Button(kBuscar)->isEnabled();
            aceptado << Escribe(d, "0107795312002");
            habilitado << d.Button(kBuscar)->isEnabled();
            aceptado << Escribe(d, "01077953120021032155555");
            habilitado << d.Button(kBuscar)->isEnabled();
            gtin = d.Field(kGtin)->text();
        });
        QCOMPARE(habilitado, QList<bool>({false, false, true}));
        QCOMPARE(aceptado, QList<bool>({false, true}));
        QCOMPARE(gtin, QString::fromLatin1(kGtinIbu));
        QCOMPARE(BoxesTitled(e, " ERROR").size(), 1);
    }

    // A code typed at full speed and the search clicked right behind it: the search asks for the
    // code just typed, not the one before; a code the check refuses searches nothing.
    void codeTypedThenSearchAsksForTheNewCode()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        const QString otro = QStringLiteral("07790000000024");
        size_t trasElRechazo = 99;
        QString foco;
        Abre(e, [&](kit::Dialog& d) {
            // The window must be active for queued typing to reach the field; VentanaActiva
            // confirms it before anything is queued.
            d.Window()->activateWindow();
            QVERIFY(prueba::VentanaActiva(d.Window()));
            QVERIFY(Escribe(d, otro)); // the code of before: the search button is on
            d.Field(kCodigo)->setFocus();
            d.Field(kCodigo)->clear();
            // Typing and the click are queued as events rather than applied at once. QTRY waits up
            // to 15 s for the one request they should cause.
            queued::Type(d.Field(kCodigo), QStringLiteral("01") + kGtinIbu + QStringLiteral("2155555"));
            queued::Click(d.Button(kBuscar));
            QTRY_COMPARE_WITH_TIMEOUT(e.sim.Requests(kOp).size(), size_t(1), 15000);
            // Settled is checked so that no queued input from this step is still pending when the
            // next one starts.
            QVERIFY(queued::Settled());

            d.Field(kCodigo)->setFocus();
            d.Field(kCodigo)->clear();
            // "0107795" is too short and the check refuses it, so the queued click that follows
            // must not send a second request.
            queued::Type(d.Field(kCodigo), QStringLiteral("0107795"));
            queued::Click(d.Button(kBuscar));
            QTRY_COMPARE_WITH_TIMEOUT(BoxesTitled(e, " ERROR").size(), 1, 15000);
            QVERIFY(queued::Settled());
            trasElRechazo = e.sim.Requests(kOp).size();
            // The focused widget's objectName is compared with the code field's id as text, so
            // focus must be back in the code field after the refusal.
            foco = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        });
        // The first request carries the GTIN taken from the newly typed code, not otro.
        QCOMPARE(e.sim.Requests(kOp).at(0).args.at("arg2"), std::string(kGtinIbu));
        QCOMPARE(trasElRechazo, size_t(1));
        QCOMPARE(foco, QString::number(kCodigo));
    }

    // The second search for the same GTIN replaces the list instead of adding to it, so 40 rows
    // remain, not 80. The column header keeps its CRLF.
    void fortyUnitsAndTheCopies()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        Unidades(e, 40);
        Medidas medidas;
        QString cuenta;
        QStringList gtins, series, envases, formas;
        Abre(e, [&](kit::Dialog& d) {
            medidas.Sigue(d.Meter(4013));
            QVERIFY(Escribe(d, kGtinIbu));
            d.Button(kBuscar)->click();
            d.Button(kBuscar)->click(); // the same GTIN again replaces the list
            cuenta = d.Label(kCuenta)->text();
            kit::ListControl* g = Grid(d);
            gtins = Columna(g, kStockGtin);
            series = Columna(g, kStockSerie);
            envases = Columna(g, kStockPresentacion);
            formas = Columna(g, kStockForma);
            QCOMPARE(g->model()->column(kStockPresentacion).header, QStringLiteral("Contenido del\r\nEnvase"));
        });
        QCOMPARE(cuenta, QStringLiteral("40"));
        QCOMPARE(series.size(), 40);
        QCOMPARE(gtins, QStringList(40, QString::fromLatin1(kGtinIbu)));
        QCOMPARE(series.first(), QStringLiteral("U1"));
        QCOMPARE(envases.first(), QStringLiteral("20 COMPRIMIDOS"));
        QCOMPARE(formas.first(), QStringLiteral("COMPRIMIDO"));
        // The bar climbs to full at the 30th unit, stays full, then goes back to 0.
        const QList<int>& v = medidas.Valores();
        QVERIFY(v.contains(29));
        QCOMPARE(v.mid(v.indexOf(29), 2), QList<int>({29, 30}));
        QCOMPARE(v.last(), 0);

        QByteArray esperado = CabeceraCompleta(kOp);
        // This request's header has a blank before the line end after the password, so the shared
        // header is patched rather than rebuilt.
        esperado.replace("********</wsse:Password>\r\n", "********</wsse:Password> \r\n");
        esperado += "<arg0>farmacia</arg0><!-- Usuario-->\r\n"
                    "<arg1>********</arg1><!-- Contrase\xF1" "a-->\r\n"
                    "<arg2>07795312002103</arg2><!-- Gtin del medicamento -->\r\n"
                    "<arg3>7790000000017</arg3><!-- Gln -->\r\n"
                    "<arg4></arg4><!-- Nombre comercial del medicamento -->\r\n"
                    "<arg5></arg5><!-- Cantidad Unidades del medicamento-->\r\n"
                    "<arg6></arg6><!-- presentaci\xF3n del medicamento -->\r\n"
                    "<arg7></arg7><!-- N\xFAmero de lote -->\r\n"
                    "<arg8></arg8><!-- N\xFAmero de serie -->\r\n"
                    "<arg9>1</arg9><!-- Pagina -->\r\n"
                    "<arg10>100</arg10><!-- Offset -->\r\n";
        esperado += Cierre(kOp, false);
        QCOMPARE(e.Copia("GetStock_Req.xml"), esperado);
        // The response copy holds the whole reply, down to the last unit's series.
        QVERIFY(e.Copia("GetStock_Res.xml").contains("<serie>U40</serie>"));
        // The SOAP action is the simulator's URL followed by "/getConsultaStock".
        QCOMPARE(e.sim.Requests(kOp).back().soapAction, e.sim.Url() + "/getConsultaStock");
    }

    // A GTIN field edited after an accepted code is sent as it stands: raw in the recorded
    // arguments, escaped in the copy.
    void aGtinTypedInTheGtinFieldIsSentAsItStands()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        Abre(e, [&](kit::Dialog& d) {
            QVERIFY(Escribe(d, kGtinIbu));
            d.Field(kGtin)->setText("0779<&>");
            d.Button(kBuscar)->click();
        });
        QCOMPARE(e.sim.Requests(kOp).back().args.at("arg2"), std::string("0779<&>"));
        QVERIFY(e.Copia("GetStock_Req.xml").contains("<arg2>0779&lt;&amp;&gt;</arg2>"));
    }

    // falla is -1 for no fault or a FaultKind cast to int. titulo is the title of the single box
    // expected, and error is the expected cMsgError.
    void repliesWithoutUnits_data()
    {
        QTest::addColumn<int>("falla");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("error");
        QTest::newRow("nothing in stock") << -1 << " AVISO" << "";
        QTest::newRow("error reply") << int(tracesim::FaultKind::DError) << "SE PRODUJO UN ERROR.." << "GTIN inexistente";
        QTest::newRow("send failure") << int(tracesim::FaultKind::Drop) << " ERROR" << "";
    }
    void repliesWithoutUnits()
    {
        QFETCH(int, falla);
        QFETCH(QString, titulo);
        QFETCH(QString, error);
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        Unidades(e, 2);
        if (falla >= 0) {
            tracesim::Fault f;
            f.kind = tracesim::FaultKind(falla);
            f.text = "GTIN inexistente";
            e.sim.ScriptFault(kOp, 2, f);
        }
        QString cuenta;
        int filas = -1;
        Abre(e, [&](kit::Dialog& d) {
            // With no fault, the first search asks for a GTIN with no units and gets the " AVISO"
            // box. With a fault, the first search uses kGtinIbu and succeeds, because the fault is
            // scripted for the second request.
            QVERIFY(Escribe(d, falla >= 0 ? kGtinIbu : "07791234000017"));
            d.Button(kBuscar)->click();
            QVERIFY(Escribe(d, kGtinIbu));
            d.Button(kBuscar)->click();
            cuenta = d.Label(kCuenta)->text();
            filas = Grid(d)->rowCount();
        });
        const QList<kit::Box> cajas = BoxesTitled(e, titulo);
        QCOMPARE(cajas.size(), 1);
        if (falla < 0) {
            QCOMPARE(cajas.at(0).text, QStringLiteral("NO SE ENCUENTRA ESTE PRODUCTO EN EL STOCK ACTUAL..."));
            QCOMPARE(cuenta, QStringLiteral("2"));
            return;
        }
        // A failed second search resets the count to 0 and the grid to the placeholder row, even
        // though the first search had listed 2 units.
        QCOMPARE(cuenta, QStringLiteral("0"));
        QCOMPARE(filas, 1);
        // An error reply leaves its text in cMsgError, and a dropped send leaves cMsgError empty.
        QCOMPARE(shell::App().cMsgError, error);
    }

    void fitsA1024By768Screen()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QSize tamano;
        Abre(e, [&](kit::Dialog& d) { tamano = d.Window()->size(); });
        // As on the pending screen, the corner is (192, 113), so the window must be at most 832 by
        // 655 to fit.
        const QPoint esquina((1024 - 753) / 2 + 57, (768 - 641) / 2 + 50);
        QVERIFY(esquina.x() + tamano.width() <= 1024 && esquina.y() + tamano.height() <= 768);
    }
};

QTEST_MAIN(StockTest)
#include "tst_stock.moc"
