// The history screen against the simulator: opening values, the state items and their GLN filters,
// the request and its copy, the walk with "PACIENTE", edge replies, clear, and the cancellation.
#include "common/CierreEnElPaso.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/ListControl.h"
#include "queries/HistoricoPantalla.h"
#include "queries/FilaHistorico.h"
#include "shell/AppState.h"
#include "support/Consultas.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QTest>

using namespace prueba;
using namespace queries;

namespace {

// Name under which the simulator records each history query.
const char kOp[] = "getTransaccionesWS";
enum : int { kBuscar = 4010, kCancelar = 4005, kLimpiar = 4016, kCuenta = 4014, kEstados = 4018 };

void Abre(Consultas& e, const std::function<void(kit::Dialog&)>& guion)
{
    e.desk.QueueDialog("cancelatransaccion", guion);
    QVERIFY(CancelarTransacciones(e.sinPausas));
}

// Returns an empty map when no query was made. Tests then read empty strings through operator[]
// instead of throwing.
std::map<std::string, std::string> UltimoPedido(const Consultas& e)
{
    const auto pedidos = e.sim.Requests(kOp);
    return pedidos.empty() ? std::map<std::string, std::string>() : pedidos.back().args;
}

} // namespace

class HistoricoTest : public QObject {
    Q_OBJECT

private slots:
    void openingValuesAndStateItems()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // The remittance field must still open empty even though the shared state holds R9.
        shell::App().n_remito = "R9";
        QStringList items;
        QString desde, hasta, cuenta, remito;
        int filas = -1;
        Abre(e, [&](kit::Dialog& d) {
            for (int i = 0; i < d.Combo(kEstados)->count(); ++i)
                items << d.Combo(kEstados)->itemText(i);
            desde = d.Field(4009)->text();
            hasta = d.Field(4022)->text();
            remito = d.Field(4033)->text();
            cuenta = d.Label(kCuenta)->text();
            filas = Grid(d)->rowCount();
        });
        QCOMPARE(items, ItemsEstado());
        // Every state item must be exactly 27 characters long.
        for (const QString& item : items)
            QCOMPARE(item.size(), 27);
        // The range opens one week back from the fixed today and uses two-digit years.
        QCOMPARE(desde, QStringLiteral("07/12/26"));
        QCOMPARE(hasta, QStringLiteral("14/12/26"));
        QCOMPARE(remito, QString());
        QCOMPARE(cuenta, QStringLiteral("0"));
        // An empty list still shows one row, the placeholder.
        QCOMPARE(filas, 1);
    }

    void stateItemsChooseTheGlnFilters_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QString>("origen");
        QTest::addColumn<QString>("destino");
        const QString propio = QString::fromLatin1(kGln);
        // Item 0 sends no state and no GLN filter. Items 1, 2, 4 and 5 send the own GLN as origin
        // (arg3), and item 3 sends it as destination (arg4).
        QTest::newRow("0 all") << 0 << "" << "" << "";
        QTest::newRow("1 informed") << 1 << "1" << propio << "";
        QTest::newRow("2 cancelled") << 2 << "2" << propio << "";
        QTest::newRow("3 confirmed") << 3 << "3" << "" << propio;
        QTest::newRow("4 alerted") << 4 << "4" << propio << "";
        QTest::newRow("5 loaded") << 5 << "5" << propio << "";
    }
    void stateItemsChooseTheGlnFilters()
    {
        QFETCH(int, item);
        QFETCH(QString, estado);
        QFETCH(QString, origen);
        QFETCH(QString, destino);
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        Abre(e, [&](kit::Dialog& d) {
            // Moving to 5 first guarantees a change of index even when the item chosen is the
            // current one, because setCurrentIndex to the same index emits nothing.
            d.Combo(kEstados)->setCurrentIndex(5);
            d.Combo(kEstados)->setCurrentIndex(item);
            d.Button(kBuscar)->click();
        });
        auto args = UltimoPedido(e);
        QCOMPARE(QString::fromStdString(args["arg15"]), estado);
        QCOMPARE(QString::fromStdString(args["arg3"]), origen);
        QCOMPARE(QString::fromStdString(args["arg4"]), destino);
    }

    void requestCopyByteForByte()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        Abre(e, [&](kit::Dialog& d) {
            d.Combo(kEstados)->setCurrentIndex(3);
            // The id goes to arg2 and the invoice filter is escaped into arg14. The text in 4031
            // appears nowhere in the expected request.
            d.Field(4025)->setText("123");
            d.Field(4029)->setText("F<1>&");
            d.Field(4031)->setText("NO SE ENVIA");
            d.Field(4009)->setText("01/11/26");
            // After its check, the two-digit date 01/11/26 is sent as 01/11/2026 in arg7. arg8
            // keeps the fixed today.
            QVERIFY(d.Field(4009)->RunCheck());
            d.Button(kBuscar)->click();
        });
        QByteArray esperado = CabeceraSimple(kOp, true);
        // The copy carries three spaces before the CRLF that ends the envelope's opening line, and
        // the password is masked as ******** in arg1.
        esperado.replace("xmlns:ns1=\"urn:test:traza\">\r\n", "xmlns:ns1=\"urn:test:traza\">   \r\n");
        esperado += "<arg0>farmacia</arg0>\r\n<arg1>********</arg1>\r\n"
                    "<arg2>123</arg2><!-- Id transaccion global-->\r\n"
                    "<arg3></arg3><!-- Cufe o gln agente origen-->\r\n"
                    "<arg4>7790000000017</arg4><!-- Cufe o gln agente destino-->\r\n"
                    "<arg5></arg5><!-- Gtin medicamento-->\r\n"
                    "<arg6></arg6><!-- IDevento -->\r\n"
                    "<arg7>01/11/2026</arg7><!-- Fecha Transacci\xF3n Desde -->\r\n"
                    "<arg8>14/12/2026</arg8><!-- Fecha Transacci\xF3n Hasta -->\r\n"
                    "<arg9></arg9><!-- Fecha Operaci\xF3n Desde -->\r\n"
                    "<arg10></arg10><!-- Fecha Operaci\xF3n Hasta -->\r\n"
                    "<arg11></arg11><!-- Fecha Vencimiento Desde -->\r\n"
                    "<arg12></arg12><!-- Fecha Vencimiento Hasta -->\r\n"
                    "<arg13></arg13><!-- Remito -->\r\n"
                    "<arg14>F&lt;1&gt;&amp;</arg14><!-- Factura -->\r\n"
                    "<arg15>3</arg15><!-- Estado transaccion -->\r\n"
                    "<arg16>1</arg16><!-- P\xE1gina -->\r\n"
                    "<arg17></arg17><!-- Programa -->\r\n";
        esperado += Cierre(kOp, true);
        // The comparison is byte for byte, comments included.
        QCOMPARE(e.Copia("ConsultaHistorico_Req.xml"), esperado);
        QCOMPARE(e.sim.Requests(kOp).back().soapAction, e.sim.Url() + "/getTransaccionesWS");
        // The reply copy must end with the envelope's closing tag followed by a \x1A byte.
        QVERIFY(e.Copia("ConsultaHistorico_Res.xml").endsWith("</S:Envelope>\x1A"));
    }

    // The close box is not obeyed while the query runs: every row is listed and the screen stays open.
    void closeBoxIsIgnoredWhileTheQueryRuns()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        for (int i = 1; i <= 3; ++i)
            e.Historico(tracesim::Estado::Informada, "111", kGln, "", "C" + std::to_string(i));
        CierreEnElPaso cierre;
        bool abiertaAlFinal = false;
        QString cuenta;
        Abre(e, [&](kit::Dialog& d) {
            // Arms the close box on this window before the search, so the close is requested while
            // the query runs.
            cierre.Arma(d.Window());
            d.Button(kBuscar)->click();
            cuenta = d.Label(kCuenta)->text();
            abiertaAlFinal = d.IsOpen();
        });
        QVERIFY(cierre.pedido);
        QVERIFY(cierre.ocupada);
        QVERIFY(cierre.siguioAbierta);
        QVERIFY(abiertaAlFinal);
        QCOMPARE(cuenta, QStringLiteral("3"));
    }

    void thirtyOneRowsWrapTheBarAndDispensationsGoToThePatient()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // Thirty informed rows with no destination, plus one dispensation to a laboratory, make
        // 31. Both kinds must show PACIENTE as the destination name.
        for (int i = 1; i <= 30; ++i)
            e.Historico(tracesim::Estado::Informada, "111", kGln, "", "H" + std::to_string(i));
        e.sim.AddAgent({"7792000000011", "LABORATORIO ANDINO S.A."});
        tracesim::Transaction otra;
        otra.idEvento = "111";
        // The event text keeps its trailing spaces.
        otra.dEvento = "DISPENSACION  ";
        otra.glnOrigen = otra.glnInformador = kGln;
        otra.glnDestino = "7792000000011";
        otra.gtin = "07795312002103";
        otra.numeroSerial = "H31";
        otra.fTransaccion = "13/12/2026";
        e.sim.AddTransaction(otra);
        Medidas medidas;
        QString cuenta;
        QStringList destinos, series;
        Abre(e, [&](kit::Dialog& d) {
            // Attached before the search, so every value the bar takes during the query is
            // recorded.
            medidas.Sigue(d.Meter(4012));
            d.Button(kBuscar)->click();
            cuenta = d.Label(kCuenta)->text();
            destinos = Columna(Grid(d), kHistRazonDestino);
            series = Columna(Grid(d), kHistSerie);
        });
        QCOMPARE(cuenta, QStringLiteral("31"));
        QCOMPARE(series.size(), 31);
        QCOMPARE(destinos, QStringList(31, QStringLiteral("PACIENTE")));
        const QList<int>& v = medidas.Valores();
        const qsizetype en29 = v.indexOf(29);
        QVERIFY(en29 >= 0);
        // After 29 the bar must go to 1 and then 2, and its last two values must be 30 and 0.
        QCOMPARE(v.mid(en29, 3), QList<int>({29, 1, 2}));
        QCOMPARE(v.mid(v.size() - 2), QList<int>({30, 0}));
    }

    void answersWithoutRowsFillThePlaceholder_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("alertas");
        // A Content answer with no rows raises no alert, while an error reply with "Sin permiso"
        // raises one.
        QTest::newRow("empty answer") << int(tracesim::FaultKind::Content) << 0;
        QTest::newRow("error reply") << int(tracesim::FaultKind::DError) << 1;
    }
    void answersWithoutRowsFillThePlaceholder()
    {
        QFETCH(int, tipo);
        QFETCH(int, alertas);
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Historico(tracesim::Estado::Confirmada, "3", kDrogueria, kGln, "X1");
        tracesim::Fault f;
        f.kind = tracesim::FaultKind(tipo);
        f.text = tipo == int(tracesim::FaultKind::Content) ? "<resultado>true</resultado>" : "Sin permiso";
        // The 2 aims the fault at the second getTransaccionesWS request, so the first search still
        // finds the seeded row.
        e.sim.ScriptFault(kOp, 2, f);
        QString cuenta1, cuenta2;
        int filas = -1;
        QStringList ids;
        Abre(e, [&](kit::Dialog& d) {
            d.Button(kBuscar)->click();
            cuenta1 = d.Label(kCuenta)->text();
            d.Button(kBuscar)->click(); // starts from an empty list
            cuenta2 = d.Label(kCuenta)->text();
            filas = Grid(d)->rowCount();
            ids = Columna(Grid(d), kHistIdGlobal);
        });
        QCOMPARE(cuenta1, QStringLiteral("1"));
        QCOMPARE(cuenta2, QStringLiteral("0"));
        QCOMPARE(filas, 1);
        // Only the placeholder remains, with an empty global id.
        QCOMPARE(ids, QStringList({QString()}));
        QCOMPARE(BoxesTitled(e, " ERROR").size(), alertas);
    }

    void aSendFailureLeavesTheEmptiedList()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Historico(tracesim::Estado::Confirmada, "3", kDrogueria, kGln, "X1");
        tracesim::Fault f;
        // An Empty fault makes the second search fail. The list must end emptied, with its count
        // at 0 and the status label reset.
        f.kind = tracesim::FaultKind::Empty;
        e.sim.ScriptFault(kOp, 2, f);
        QString cuenta, estado;
        int filas = -1;
        Abre(e, [&](kit::Dialog& d) {
            d.Button(kBuscar)->click();
            d.Button(kBuscar)->click();
            cuenta = d.Label(kCuenta)->text();
            estado = d.Label(4006)->text();
            filas = Grid(d)->rowCount();
        });
        QCOMPARE(BoxesTitled(e, " ERROR").size(), 1);
        QCOMPARE(cuenta, QStringLiteral("0"));
        QCOMPARE(estado, QStringLiteral("Estado del Proceso"));
        QCOMPARE(filas, 1);
    }

    void clearKeepsTheCountLabel()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        for (const char* s : {"A", "B"})
            e.Historico(tracesim::Estado::Confirmada, "3", kDrogueria, kGln, s);
        QString cuenta;
        int filas = -1;
        Abre(e, [&](kit::Dialog& d) {
            d.Button(kBuscar)->click();
            // Clearing leaves only the placeholder row, but the count label keeps the 2 from the
            // search.
            d.Button(kLimpiar)->click();
            cuenta = d.Label(kCuenta)->text();
            filas = Grid(d)->rowCount();
        });
        QCOMPARE(filas, 1);
        QCOMPARE(cuenta, QStringLiteral("2"));
    }

    void cancellationFromTheList()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Historico(tracesim::Estado::Informada, "111", kGln, "", "C0");
        const std::string id = e.Historico(tracesim::Estado::Informada, "111", kGln, "", "C1");
        // Two Yes answers are queued, one for each cancellation the script confirms.
        e.desk.QueueAnswer(kit::kAnswerYes);
        e.desk.QueueAnswer(kit::kAnswerYes);
        QStringList antes, despues;
        Abre(e, [&](kit::Dialog& d) {
            // Cancelling on the placeholder still posts a request, with arg0 sent as a single
            // space.
            d.Button(kCancelar)->click(); // the placeholder: blank values still go
            d.Button(kBuscar)->click();
            antes = Columna(Grid(d), kHistIdGlobal);
            // The row is found by its global id, not by position, and indexOf's qsizetype is
            // narrowed to int for setCurrent.
            Grid(d)->setCurrent(int(antes.indexOf(QString::fromStdString(id))), 0);
            d.Button(kCancelar)->click();
            despues = Columna(Grid(d), kHistIdGlobal);
        });
        const auto pedidos = e.sim.Requests("sendCancelacTransaccParcial");
        QCOMPARE(pedidos.size(), size_t(2));
        QCOMPARE(pedidos.at(0).args.at("arg0"), std::string(" "));
        QCOMPARE(pedidos.at(1).args.at("arg0"), id);
        QCOMPARE(pedidos.at(1).args.at("arg3"), std::string("07795312002103"));
        QCOMPARE(pedidos.at(1).args.at("arg4"), std::string("C1"));
        // The list is left as it was after the cancellation.
        QCOMPARE(despues, antes);
        QCOMPARE(BoxesTitled(e, "RESPUESTA: TRANSACCION APROBADA").size(), 1);
        bool cancelada = false;
        for (const tracesim::Transaction& t : e.sim.Transactions())
            cancelada |= t.idTransaccionGlobal == id && t.estado == tracesim::Estado::Cancelada;
        QVERIFY(cancelada);
    }

    void fitsA1024By768Screen()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QSize tamano;
        Abre(e, [&](kit::Dialog& d) { tamano = d.Window()->size(); });
        // The corner works out to (135 + 57, 63 + 50) = (192, 113), and the whole window must
        // still end within 1024 by 768.
        const QPoint esquina((1024 - 753) / 2 + 57, (768 - 641) / 2 + 50);
        QVERIFY(esquina.x() + tamano.width() <= 1024 && esquina.y() + tamano.height() <= 768);
    }
};

QTEST_MAIN(HistoricoTest)
#include "tst_historico.moc"
