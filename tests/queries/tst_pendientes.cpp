// The pending-transactions screen against the simulator: opening values, filters and the request,
// paging, the list walk and its edge replies, ticks and mark-all, and the answering of ticked rows.
#include "common/CierreEnElPaso.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/ListControl.h"
#include "queries/PendientesPantalla.h"
#include "queries/FilaPendiente.h"
#include "service/XmlGet.h"
#include "shell/AppState.h"
#include "support/Consultas.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QTest>

using namespace prueba;
using namespace queries;

namespace {

// Operation name under which the simulator records each request this screen sends; Arg and the
// request lists look requests up by it.
const char kOp[] = "getTransaccionesNoConfirmadas";

// Ids of the screen's buttons, count label and page fields; every control is reached through the
// dialog by its id.
enum : int { kBuscar = 4010, kAceptar = 4005, kMarcar = 4008, kLimpiar = 4016, kCuenta = 4014, kPagina = 4042,
             kPaginas = 4043, kPrimera = 4045, kAnterior = 4046, kSiguiente = 4047, kUltima = 4048 };

// Queues the script to run once the dialog "consultapendientes" is shown, then runs
// ConsultaPendientes with the simulator's no-pause setting and expects true. Live controls exist
// only while the script runs, so each test copies what it needs into captured locals and checks
// them after Abre returns.
void Abre(Consultas& e, const std::function<void(kit::Dialog&)>& guion)
{
    e.desk.QueueDialog("consultapendientes", guion);
    QVERIFY(ConsultaPendientes(e.sinPausas));
}

// Returns one argument of a recorded kOp request, counting back from the newest: desdeElFinal 0 is
// the latest, 1 the one before it. It returns marker text instead of throwing, so a failed
// comparison prints a readable value. For example, with 2 requests and desdeElFinal 2, the size
// test 2 <= 2 gives "<sin pedido>".
std::string Arg(const Consultas& e, const char* nombre, int desdeElFinal = 0)
{
    const auto pedidos = e.sim.Requests(kOp);
    if (pedidos.size() <= size_t(desdeElFinal))
        return "<sin pedido>";
    // With 3 requests and desdeElFinal 0 this reads entry 3 - 1 - 0 = 2, the newest.
    const auto& args = pedidos.at(pedidos.size() - 1 - size_t(desdeElFinal)).args;
    const auto it = args.find(nombre);
    return it == args.end() ? "<sin elemento>" : it->second;
}

QString Texto(kit::Dialog& d, int id)
{
    return d.Field(id)->text();
}

} // namespace

class PendientesTest : public QObject {
    Q_OBJECT

private slots:
    // Opening resets the values other screens leave in the shared state. With gtin, n_factura and
    // nPagina set beforehand, the screen still shows one placeholder row, count "00000", page 1 of
    // 1 and empty origin and GTIN fields. It also writes 13 blanks into n_factura and 1 into
    // nPagina.
    void openingValuesWhateverOtherScreensLeft()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // The application state is shared and outlives screens, which is what lets this test plant
        // leftovers before opening.
        shell::AppState& app = shell::App();
        app.gtin = "07795312002103";
        app.n_factura = "F1";
        app.nPagina = 7;
        QString cuenta, pagina, paginas, desde, hasta, destino, origen, gtin;
        // Starts at -1 so that a script which never ran cannot pass the row-count check.
        int filas = -1;
        QStringList origenes;
        Abre(e, [&](kit::Dialog& d) {
            filas = Grid(d)->rowCount();
            cuenta = d.Label(kCuenta)->text();
            pagina = Texto(d, kPagina);
            paginas = Texto(d, kPaginas);
            desde = Texto(d, 4009);
            hasta = Texto(d, 4022);
            destino = Texto(d, 4036);
            origen = Texto(d, 4035);
            gtin = Texto(d, 4027);
            for (int i = 0; i < d.Combo(4018)->count(); ++i)
                origenes << d.Combo(4018)->itemText(i);
        });
        // An empty list still holds one placeholder row.
        QCOMPARE(filas, 1);
        QCOMPARE(cuenta, QStringLiteral("00000"));
        QCOMPARE(pagina, QStringLiteral("1"));
        QCOMPARE(paginas, QStringLiteral("1"));
        QCOMPARE(desde, QStringLiteral("15/09/26"));
        QCOMPARE(hasta, QStringLiteral("14/12/26"));
        QCOMPARE(destino, QString::fromLatin1(kGln));
        QCOMPARE(origen, QString());
        // The field stays empty even though app.gtin was set before opening.
        QCOMPARE(gtin, QString());
        QCOMPARE(app.n_factura, QString(13, ' '));
        QCOMPARE(app.nPagina, 1);
        QVERIFY(origenes.size() > 1);
        // The origin list opens with a prompt padded to 64 characters. The next entry equals its
        // own lower-case form, so it holds no upper-case letters.
        QCOMPARE(origenes.first(), QStringLiteral("Seleccione GLN de Origen").leftJustified(64));
        QCOMPARE(origenes.at(1), origenes.at(1).toLower());
    }

    // Choosing entry 1 puts a 13-character, blank-padded GLN into gln_origen and its trimmed form
    // into field 4035. Going back to the prompt at index 0 resets gln_origen to 13 blanks, so the
    // prompt never leaves a stale origin filter.
    void originChoiceSetsTheOriginFilter()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QString elegido, trasPrimera, campo;
        Abre(e, [&](kit::Dialog& d) {
            QComboBox* origenes = d.Combo(4018);
            origenes->setCurrentIndex(1);
            elegido = shell::App().gln_origen;
            campo = Texto(d, 4035);
            origenes->setCurrentIndex(0);
            trasPrimera = shell::App().gln_origen;
        });
        QCOMPARE(elegido.size(), 13);
        QVERIFY(!elegido.trimmed().isEmpty());
        QCOMPARE(campo, elegido.trimmed());
        QCOMPARE(trasPrimera, QString(13, ' '));
    }

    // Text typed into the fields goes out raw in the recorded arguments but is escaped in the
    // written request copy. Pressing button 4040 makes arg16 "1", and field 4031 ends up in arg18.
    // A date mask left blank passes the check and is sent as "00/00/0".
    void searchSendsTheFiltersEscapedAndTheCopyByteForByte()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        Abre(e, [&](kit::Dialog& d) {
            d.Field(4029)->setText("A<&>1");
            d.Field(4031)->setText("SERIE 1");
            d.Button(4040)->click();
            d.Field(4009)->setText("  /  /  ");
            QVERIFY(d.Field(4009)->RunCheck());
            d.Button(kBuscar)->click();
        });
        // The simulator records the text of each element, so "A<&>1" comes back unescaped; the
        // expected copy below shows the same value as entities.
        QCOMPARE(Arg(e, "arg15"), std::string("A<&>1"));
        QCOMPARE(Arg(e, "arg16"), std::string("1"));
        // A blank date is sent as "00/00/0" and is not widened to a four-digit year, unlike arg9.
        QCOMPARE(Arg(e, "arg8"), std::string("00/00/0"));
        QCOMPARE(Arg(e, "arg9"), std::string("14/12/2026"));

        // The expected copy is the shared header followed by one line per argument, each with its
        // trailing comment and CRLF. arg20 is absent between arg19 (page 1) and arg21 (offset
        // 100).
        QByteArray esperado = CabeceraCompleta(kOp);
        esperado += "<arg0>farmacia</arg0><!-- Usuario -->\r\n"
                    "<arg1>********</arg1><!-- Contrase\xF1" "a -->\r\n"
                    "<arg2></arg2><!-- Id transaccion global-->\r\n"
                    "<arg3></arg3><!-- Cufe o gln agente informador-->\r\n"
                    "<arg4></arg4><!-- Cufe o gln agente origen-->\r\n"
                    "<arg5>7790000000017</arg5><!-- Cufe o gln agente destino-->\r\n"
                    "<arg6></arg6><!-- Gtin medicamento-->\r\n"
                    "<arg7></arg7><!-- id evento -->\r\n"
                    "<arg8>00/00/0</arg8><!-- Fecha Transacci\xF3n Desde -->\r\n"
                    "<arg9>14/12/2026</arg9><!-- Fecha Transacci\xF3n Hasta -->\r\n"
                    "<arg10></arg10>\r\n<arg11></arg11>\r\n<arg12></arg12>\r\n<arg13></arg13>\r\n"
                    "<arg14></arg14><!-- Remito -->\r\n"
                    "<arg15>A&lt;&amp;&gt;1</arg15><!-- Factura -->\r\n"
                    "<arg16>1</arg16>\r\n"
                    "<arg17></arg17>\r\n"
                    "<arg18>SERIE 1</arg18><!-- NRO Serie -->\r\n"
                    "<arg19>1</arg19><!-- P\xE1gina -->\r\n"
                    "<arg21>100</arg21><!-- Offset -->\r\n";
        esperado += Cierre(kOp, true);
        // The request copy is compared whole, so any change to spacing, comments, argument order
        // or line endings in the written request fails here.
        QCOMPARE(e.Copia("GetTransaccionesNoConfirmadas_Req.xml"), esperado);
        // The response copy is checked only at its tail: the closing envelope followed by a single
        // 0x1A byte.
        QVERIFY(e.Copia("GetTransaccionesNoConfirmadas_Res.xml").endsWith("</S:Envelope>\x1A"));
    }

    // The date check refuses three values in turn: a from-date after the to-date, a to-date before
    // the from-date, and 31/02, which is not a date. A later valid from-date is then accepted and
    // used by the search.
    void datesOutOfOrderKeepTheFocus()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QList<bool> aceptadas;
        Abre(e, [&](kit::Dialog& d) {
            d.Field(4009)->setText("15/12/26");
            aceptadas << d.Field(4009)->RunCheck(); // later than the to-date
            d.Field(4022)->setText("01/01/26");
            aceptadas << d.Field(4022)->RunCheck(); // earlier than the from-date
            d.Field(4009)->setText("31/02/26");
            aceptadas << d.Field(4009)->RunCheck(); // no date
            d.Field(4009)->setText("01/12/26");
            aceptadas << d.Field(4009)->RunCheck();
            d.Button(kBuscar)->click();
        });
        // Only the fourth value passes, because 01/12/26 comes before the to-date 14/12/26.
        QCOMPARE(aceptadas, QList<bool>({false, false, false, true}));
        // The two-digit year 26 goes out as 2026.
        QCOMPARE(Arg(e, "arg8"), std::string("01/12/2026"));
        QCOMPARE(Arg(e, "arg9"), std::string("14/12/2026"));
    }

    // With 250 pending and 100 per page there are 3 pages. Trace: search 1/3, then Siguiente gives
    // 2/3 and 3/3 and wraps to 1/3. Anterior on page 1 stays at 1/3, Ultima goes to 3/3, Primera
    // to 1/3, and Anterior again stays at 1/3. Typing 2 and pressing Siguiente gives 3/3, and a
    // new search returns to 1/3.
    void pagingWrapsAndSearchStartsAgainAtPageOne()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QVERIFY(e.Pendientes(250));
        QStringList paginasVistas;
        QString cuenta;
        int filas = 0;
        Abre(e, [&](kit::Dialog& d) {
            // Records "page/pages" as the fields show them after each press.
            const auto vista = [&] { paginasVistas << Texto(d, kPagina) + "/" + Texto(d, kPaginas); };
            d.Button(kBuscar)->click();
            vista();
            cuenta = d.Label(kCuenta)->text();
            filas = Grid(d)->rowCount();
            for (int id : {kSiguiente, kSiguiente, kSiguiente, kAnterior, kUltima, kPrimera, kAnterior}) {
                d.Button(id)->click();
                vista();
            }
            d.Field(kPagina)->setText("2");
            // Siguiente steps from the value in the page field, not from the last page fetched,
            // which is why 2 becomes 3.
            d.Button(kSiguiente)->click(); // steps from the page typed
            vista();
            d.Button(kBuscar)->click();
            vista();
        });
        // The count label shows the rows read for the current page (100), not the 250 pending in
        // total.
        QCOMPARE(cuenta, QStringLiteral("100"));
        QCOMPARE(filas, 100);
        QCOMPARE(paginasVistas, QStringList({"1/3", "2/3", "3/3", "1/3", "1/3", "3/3", "1/3", "1/3", "3/3", "1/3"}));
        QStringList pedidas;
        for (const auto& r : e.sim.Requests(kOp))
            pedidas << QString::fromStdString(r.args.at("arg19"));
        // Every press sends a request, even Anterior on page 1, which asks for page 1 again; the
        // asked pages match the shown pages one for one.
        QCOMPARE(pedidas, QStringList({"1", "2", "3", "1", "1", "3", "1", "1", "3", "1"}));
    }

    // A page count that is not a number ("dos") leaves the page field at 0, with a count of 0 and
    // only the placeholder row. Ultima then asks for page 0, the page count on display.
    void aReplyWithoutPageCountAsksForPageZeroOnLast()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        tracesim::Fault sinPaginas;
        sinPaginas.kind = tracesim::FaultKind::Content;
        sinPaginas.text = "<cantPaginas>dos</cantPaginas><resultado>true</resultado>";
        e.sim.ScriptFault(kOp, 1, sinPaginas);
        QString paginas, cuenta;
        int filas = -1;
        Abre(e, [&](kit::Dialog& d) {
            d.Button(kBuscar)->click();
            paginas = Texto(d, kPaginas);
            cuenta = d.Label(kCuenta)->text();
            filas = Grid(d)->rowCount();
            d.Button(kUltima)->click();
        });
        QCOMPARE(paginas, QStringLiteral("0"));
        QCOMPARE(cuenta, QStringLiteral("0"));
        QCOMPARE(filas, 1);
        QCOMPARE(Arg(e, "arg19"), std::string("0"));
    }

    void exactlyOneHundredElementsWrapTheBar()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // Exactly 100 pending fill one page, so this search reads every element.
        QVERIFY(e.Pendientes(100));
        Medidas medidas;
        QString cuenta;
        QStringList series;
        Abre(e, [&](kit::Dialog& d) {
            // The meter is followed before the search, so Medidas records every value the search
            // sets on it.
            medidas.Sigue(d.Meter(4012));
            d.Button(kBuscar)->click();
            cuenta = d.Label(kCuenta)->text();
            series = Columna(Grid(d), kPendSerie);
        });
        QCOMPARE(cuenta, QStringLiteral("100"));
        QCOMPARE(series.size(), 100);
        QCOMPARE(series.first(), QStringLiteral("P0001"));
        QCOMPARE(series.last(), QStringLiteral("P0100"));
        // The bar's last moves: 99 for the 99th element, 1 for the 100th, then 0 after the pause.
        const QList<int>& v = medidas.Valores();
        QVERIFY(v.size() >= 3);
        QCOMPARE(v.mid(v.size() - 3), QList<int>({99, 1, 0}));
        // The bar never shows 100, even though 100 elements were read.
        QVERIFY(!v.contains(100));
    }

    // A reply that carries rows and also a _d_error element shows the error text once in an "
    // ERROR" box, and its 3 rows are still counted.
    void anErrorReplyWithRowsIsShownAndListed()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QVERIFY(e.Pendientes(3));
        tracesim::Fault conError;
        conError.kind = tracesim::FaultKind::Extra;
        conError.text = "<_d_error>Consulta parcial</_d_error>";
        e.sim.ScriptFault(kOp, 1, conError);
        QString cuenta;
        Abre(e, [&](kit::Dialog& d) {
            d.Button(kBuscar)->click();
            cuenta = d.Label(kCuenta)->text();
        });
        QCOMPARE(BoxesTitled(e, " ERROR").size(), 1);
        QCOMPARE(BoxesTitled(e, " ERROR").at(0).text, QStringLiteral("Consulta parcial"));
        QCOMPARE(cuenta, QStringLiteral("3"));
    }

    // Each row gives a reply body, the expected row count, count text and page-count text, and the
    // number of boxes of any title.
    void malformedRepliesListWhatTheWalkReads_data()
    {
        QTest::addColumn<QString>("retorno");
        QTest::addColumn<int>("filas");
        QTest::addColumn<QString>("cuenta");
        QTest::addColumn<QString>("paginas");
        QTest::addColumn<int>("alertas");
        // No XML: a send failure; nothing changes.
        QTest::newRow("unclosed list") << "<cantPaginas>4</cantPaginas><list><_gtin>1</_gtin>" << 1 << "00000" << "1" << 1;
        // The leading blank is skipped and digits are read up to the x, so " 4x" gives 4 pages;
        // the closed list counts one row.
        QTest::newRow("digits then text") << "<cantPaginas> 4x</cantPaginas><list><_gtin>1</_gtin></list>" << 1 << "1"
                                          << "4" << 0;
        // An element whose only child is a blank is not counted. With no cantPaginas the page
        // field shows 0.
        QTest::newRow("list of blanks") << "<list><_gtin> </_gtin></list>" << 1 << "0" << "0" << 0;
        // Rows without an id or a GTIN keep filling the one row the list holds.
        QTest::newRow("children missing") << "<list></list><list></list>" << 1 << "0" << "0" << 0;
        // A negative page count shows as 0, and with no list no rows are counted.
        QTest::newRow("negative count") << "<cantPaginas>-3</cantPaginas>" << 1 << "0" << "0" << 0;
        // An id alone is enough for an element to count: two lists give two rows and a count of 2.
        QTest::newRow("id only, twice") << "<list><_id_transaccion_global>9</_id_transaccion_global></list>"
                                           "<list><_id_transaccion_global>8</_id_transaccion_global></list>"
                                        << 2 << "2" << "0" << 0;
    }
    void malformedRepliesListWhatTheWalkReads()
    {
        QFETCH(QString, retorno);
        QFETCH(int, filas);
        QFETCH(QString, cuenta);
        QFETCH(QString, paginas);
        QFETCH(int, alertas);
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        tracesim::Fault f;
        f.kind = tracesim::FaultKind::Content;
        f.text = retorno.toStdString();
        e.sim.ScriptFault(kOp, 0, f);
        int vistas = -1;
        QString texto, pags;
        Abre(e, [&](kit::Dialog& d) {
            d.Button(kBuscar)->click();
            vistas = Grid(d)->rowCount();
            texto = d.Label(kCuenta)->text();
            pags = Texto(d, kPaginas);
        });
        QCOMPARE(vistas, filas);
        QCOMPARE(texto, cuenta);
        QCOMPARE(pags, paginas);
        // Boxes of every title are counted, so a message added to or dropped from any of these
        // replies fails its row.
        QCOMPARE(e.desk.Boxes().size(), alertas);
    }

    // Elements lacking children take the next element's values, one of them from far ahead and long
    // enough for the list to keep it once for every row that shows it.
    void sparseRepliesListWhatTheWalkReads()
    {
        // The text keeps the entity "&amp;" as written. The grid value is compared with this
        // string unchanged, so the walk shows it without unescaping.
        const std::string largo = "DROGUERIA DEL SUR SOCIEDAD ANONIMA &amp; CIA";
        std::string retorno = "<cantPaginas>1</cantPaginas>";
        // Builds 40 elements with ids 100 to 139. A GTIN appears only when i is a multiple of 3
        // (0, 3 ... 39), and the long name appears only at i = 37.
        for (int i = 0; i < 40; ++i) {
            retorno += "<list><_id_transaccion_global>" + std::to_string(100 + i) + "</_id_transaccion_global>";
            if (i % 3 == 0)
                retorno += "<_gtin>0779531200" + std::to_string(1000 + i) + "</_gtin>";
            if (i == 37)
                retorno += "<_razon_social_origen>" + largo + "</_razon_social_origen>";
            retorno += "</list>";
        }
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        tracesim::Fault f;
        f.kind = tracesim::FaultKind::Content;
        f.text = retorno;
        e.sim.ScriptFault(kOp, 0, f);
        QStringList ids, gtins, razones;
        QString cuenta;
        Abre(e, [&](kit::Dialog& d) {
            d.Button(kBuscar)->click();
            ids = Columna(Grid(d), kPendIdGlobal);
            gtins = Columna(Grid(d), kPendGtin);
            razones = Columna(Grid(d), kPendRazonOrigen);
            cuenta = d.Label(kCuenta)->text();
        });
        QStringList idsWalk, gtinsWalk, razonesWalk;
        // The expected columns come from ListSlices and XmlGet over the same reply, so the grid
        // must read each element exactly as those functions do. The checks below pin single cases
        // of that reading.
        for (std::string_view slice : service::ListSlices(retorno)) {
            idsWalk << QString::fromStdString(service::XmlGet("_id_transaccion_global", slice));
            gtinsWalk << QString::fromStdString(service::XmlGet("_gtin", slice));
            razonesWalk << QString::fromStdString(service::XmlGet("_razon_social_origen", slice));
        }
        QCOMPARE(cuenta, QStringLiteral("40"));
        QCOMPARE(ids, idsWalk);
        QCOMPARE(gtins, gtinsWalk);
        QCOMPARE(razones, razonesWalk);
        // Element 1 has no GTIN and shows element 3's.
        QCOMPARE(gtins.at(1), QStringLiteral("07795312001003"));
        // Element 0 takes the name that exists only at element 37.
        QCOMPARE(razones.first(), QString::fromStdString(largo));
        // Element 39, the last, has no name and nothing after it, so its name is empty.
        QCOMPARE(razones.last(), QString());
    }

    // With 150 pending there are 2 pages. The request sent by Siguiente gets an HTML reply, which
    // shows one " ERROR" box. The grid drops to the placeholder row, while the count (100, from
    // page 1), the page field (2) and the page count (2) keep their values.
    void aSendFailureKeepsTheCountAndThePageCount()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QVERIFY(e.Pendientes(150));
        tracesim::Fault corte;
        corte.kind = tracesim::FaultKind::Html;
        e.sim.ScriptFault(kOp, 2, corte);
        QString cuenta, pagina, paginas;
        int filas = -1;
        Abre(e, [&](kit::Dialog& d) {
            d.Button(kBuscar)->click();
            d.Button(kSiguiente)->click();
            cuenta = d.Label(kCuenta)->text();
            pagina = Texto(d, kPagina);
            paginas = Texto(d, kPaginas);
            filas = Grid(d)->rowCount();
        });
        QCOMPARE(BoxesTitled(e, " ERROR").size(), 1);
        QVERIFY(BoxesTitled(e, " ERROR").at(0).text.startsWith(QStringLiteral("No Se Pudo Realizar la Traza...")));
        QCOMPARE(cuenta, QStringLiteral("100"));
        QCOMPARE(pagina, QStringLiteral("2"));
        QCOMPARE(paginas, QStringLiteral("2"));
        QCOMPARE(filas, 1);
    }

    // Before any search only the placeholder row exists. A double click on its confirm cell leaves
    // column 0 unticked, yet e.desk.Clicks() rises by one. Space on the same cell ticks it. After
    // the search, the confirm and alert ticks of a real row exclude each other.
    void ticksOnThePlaceholderAndByHand()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QVERIFY(e.Pendientes(2));
        bool tildadaPorDobleClic = true, tildadaPorEspacio = false;
        QList<bool> fila0;
        int clicsAntes = 0, clicsDespues = 0;
        Abre(e, [&](kit::Dialog& d) {
            kit::ListControl* g = Grid(d);
            g->setFocus();
            clicsAntes = e.desk.Clicks();
            // Focus is given to the grid first so the key clicks that follow reach it.
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->cellRect(0, kPendConfirmar).center());
            clicsDespues = e.desk.Clicks();
            tildadaPorDobleClic = g->model()->data(g->model()->index(0, 0), Qt::EditRole).toBool();
            g->setCurrent(0, kPendConfirmar);
            QTest::keyClick(g, Qt::Key_Space);
            tildadaPorEspacio = g->model()->data(g->model()->index(0, 0), Qt::EditRole).toBool();

            d.Button(kBuscar)->click();
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->cellRect(0, kPendAlertar).center());
            g->setCurrent(0, kPendConfirmar);
            QTest::keyClick(g, Qt::Key_Space); // confirm ticked: the alert goes
            for (int c : {kPendConfirmar, kPendAlertar})
                fila0 << g->model()->data(g->model()->index(0, c), Qt::EditRole).toBool();
            g->setCurrent(0, kPendAlertar);
            QTest::keyClick(g, Qt::Key_Space); // and the reverse
            for (int c : {kPendConfirmar, kPendAlertar})
                fila0 << g->model()->data(g->model()->index(0, c), Qt::EditRole).toBool();
        });
        QVERIFY(!tildadaPorDobleClic);
        QCOMPARE(clicsDespues, clicsAntes + 1);
        QVERIFY(tildadaPorEspacio);
        QCOMPARE(fila0, QList<bool>({true, false, false, true}));
    }

    // The mark-all state survives a search. Before the search the press ticks the placeholder.
    // After the search, the three real rows start unticked, but the state is still "marked", so
    // the next press clears them and the one after ticks all three.
    void markAllStateOutlivesSearches()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QVERIFY(e.Pendientes(3));
        QList<QList<bool>> marcas;
        Abre(e, [&](kit::Dialog& d) {
            kit::ListControl* g = Grid(d);
            const auto anota = [&] {
                QList<bool> m;
                for (int f = 0; f < g->rowCount(); ++f)
                    m << g->model()->data(g->model()->index(f, 0), Qt::EditRole).toBool();
                marcas << m;
            };
            d.Button(kMarcar)->click(); // the placeholder alone is ticked
            anota();
            d.Button(kBuscar)->click();
            // Ticks the alert of row 1 by hand. Mark-all later ticks the confirm column without
            // clearing this alert, as the check at the end of the script shows.
            g->setCurrent(1, kPendAlertar);
            QTest::keyClick(g, Qt::Key_Space);
            anota();
            d.Button(kMarcar)->click(); // the state was marked: this press clears
            anota();
            d.Button(kMarcar)->click();
            anota();
            QVERIFY(g->model()->data(g->model()->index(1, kPendAlertar), Qt::EditRole).toBool());
        });
        // Each inner list holds column 0 of every row at one snapshot; the first snapshot has one
        // entry because only the placeholder row exists.
        QCOMPARE(marcas, QList<QList<bool>>({{true}, {false, false, false}, {false, false, false}, {true, true, true}}));
    }

    // With 120 pending, page 2 holds 20 rows. Limpiar goes back to one placeholder row and page 1
    // of 1 but leaves the count label at 20.
    void clearKeepsNothingButTheCount()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QVERIFY(e.Pendientes(120));
        QString cuenta, pagina, paginas;
        int filas = -1;
        Abre(e, [&](kit::Dialog& d) {
            d.Button(kBuscar)->click();
            d.Button(kSiguiente)->click();
            d.Button(kLimpiar)->click();
            cuenta = d.Label(kCuenta)->text();
            pagina = Texto(d, kPagina);
            paginas = Texto(d, kPaginas);
            filas = Grid(d)->rowCount();
        });
        QCOMPARE(filas, 1);
        QCOMPARE(pagina, QStringLiteral("1"));
        QCOMPARE(paginas, QStringLiteral("1"));
        QCOMPARE(cuenta, QStringLiteral("20"));
    }

    // The close box is not obeyed while the search or the answering runs: the pass goes to its end
    // and the screen stays open.
    void closeBoxIsIgnoredWhileAPassRuns_data()
    {
        // false arms the close before the search. true arms it after mark-all, so it lands during
        // the answering of the three ticked rows.
        QTest::addColumn<bool>("responde");
        QTest::newRow("search") << false;
        QTest::newRow("answer") << true;
    }
    void closeBoxIsIgnoredWhileAPassRuns()
    {
        QFETCH(bool, responde);
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QVERIFY(e.Pendientes(3));
        CierreEnElPaso cierre;
        bool abiertaAlFinal = false;
        int filas = 0;
        Abre(e, [&](kit::Dialog& d) {
            if (!responde)
                cierre.Arma(d.Window());
            d.Button(kBuscar)->click();
            if (responde) {
                d.Button(kMarcar)->click();
                cierre.Arma(d.Window());
                d.Button(kAceptar)->click();
            }
            filas = Grid(d)->rowCount();
            abiertaAlFinal = d.IsOpen();
        });
        QVERIFY(cierre.pedido);
        QVERIFY(cierre.ocupada);
        QVERIFY(cierre.siguioAbierta);
        QVERIFY(abiertaAlFinal);
        // Both passes run to their end, so all 3 rows are still listed.
        QCOMPARE(filas, 3);
        // Answering three ticked rows sends three confirmations, and the search alone sends none.
        QCOMPARE(e.sim.Requests("sendConfirmaTransacc").size(), size_t(responde ? 3 : 0));
    }

    // Of 4 rows, row 0 gets a confirm tick, row 1 an alert tick and row 3 a confirm tick. The
    // second confirmation, row 3's, is refused. Only ticked rows are sent, and the pass finishes
    // with a single " INFO" box.
    void processingAnswersTickedRowsAndKeepsTheCopies()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QVERIFY(e.Pendientes(4));
        tracesim::Fault rechazo;
        rechazo.kind = tracesim::FaultKind::DError;
        rechazo.text = "Transaccion YA Confirmada";
        // The refusal is scripted for the second confirmation sent, which is row 3's because rows
        // are answered in order.
        e.sim.ScriptFault("sendConfirmaTransacc", 2, rechazo);
        QStringList medicamentos, confirmaciones, ids;
        Abre(e, [&](kit::Dialog& d) {
            kit::ListControl* g = Grid(d);
            d.Button(kBuscar)->click();
            ids = Columna(g, kPendIdTransaccion);
            g->setCurrent(0, kPendConfirmar);
            QTest::keyClick(g, Qt::Key_Space);
            g->setCurrent(1, kPendAlertar);
            QTest::keyClick(g, Qt::Key_Space);
            g->setCurrent(3, kPendConfirmar);
            QTest::keyClick(g, Qt::Key_Space);
            d.Button(kAceptar)->click();
            medicamentos = Columna(g, kPendMedicamento);
            confirmaciones = Columna(g, kPendConfirmacion);
        });
        // A refused row has its medicine text replaced by an asterisk followed by the refusal in
        // lower case.
        QCOMPARE(medicamentos.at(3), QStringLiteral("*transaccion ya confirmada"));
        QCOMPARE(medicamentos.at(0), QStringLiteral("IBUPROFENO 400"));
        QVERIFY(!confirmaciones.at(0).trimmed().isEmpty() && confirmaciones.at(0) != "ALERTADA");
        QVERIFY(!confirmaciones.at(1).trimmed().isEmpty());
        // Row 2 had no tick and row 3 was refused, so both keep a single blank.
        QCOMPARE(confirmaciones.at(2), QStringLiteral(" "));
        QCOMPARE(confirmaciones.at(3), QStringLiteral(" "));
        QCOMPARE(e.sim.Requests("sendConfirmaTransacc").size(), size_t(2));
        QCOMPARE(e.sim.Requests("sendAlertaTransacc").size(), size_t(1));
        QCOMPARE(BoxesTitled(e, " INFO").size(), 1);
        QCOMPARE(BoxesTitled(e, " INFO").at(0).text, QStringLiteral("PROCESO FINALIZADO..."));

        // The request copy holds only the last request sent, row 3's confirmation, so each send
        // replaces it. Unlike the search request, a blank follows </arg0> here.
        QByteArray confirma = CabeceraCompleta("sendConfirmaTransacc");
        confirma += "<arg0>farmacia</arg0> <!-- Usuario -->\r\n<arg1>********</arg1><!-- Contrase\xF1" "a -->\r\n"
                    "<arg2>\r\n<f_operacion>14/12/2026</f_operacion><!-- Fecha de confirmaci\xF3n recepci\xF3n-->\r\n"
                    "<p_ids_transac>" + ids.at(3).toLatin1() + "</p_ids_transac><!-- Id transacci\xF3n a confirmar -->\r\n"
                    "</arg2>\r\n";
        confirma += Cierre("sendConfirmaTransacc", false);
        QCOMPARE(e.Copia("ProcesaTransacciones_Req.xml"), confirma);
        const QByteArray respuestas = e.Copia("ProcesaTransacciones_Res.xml");
        // Replies are appended instead: three envelopes (two confirmations and one alert), each
        // followed by CRLF, and a 0x1A byte at the end.
        QCOMPARE(respuestas.count("</S:Envelope>\r\n"), 3);
        QVERIFY(respuestas.endsWith("\r\n\x1A"));
    }

    // With all 3 rows marked, the second confirmation is dropped and the pass stops there. Only
    // row 0 shows a confirmation, two requests were made, no response copy exists and only an "
    // ERROR" box appears. The meter is left at 2.
    void aSendFailureHalfWayLeavesTheLaterRowsAsTheyWere()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QVERIFY(e.Pendientes(3));
        tracesim::Fault corte;
        corte.kind = tracesim::FaultKind::Drop;
        e.sim.ScriptFault("sendConfirmaTransacc", 2, corte);
        QStringList confirmaciones;
        int medidor = -1;
        Abre(e, [&](kit::Dialog& d) {
            d.Button(kBuscar)->click();
            d.Button(kMarcar)->click();
            d.Button(kAceptar)->click();
            confirmaciones = Columna(Grid(d), kPendConfirmacion);
            medidor = d.Meter(4012)->value();
        });
        QVERIFY(!confirmaciones.at(0).trimmed().isEmpty());
        QCOMPARE(confirmaciones.mid(1), QStringList({" ", " "}));
        QCOMPARE(e.sim.Requests("sendConfirmaTransacc").size(), size_t(2));
        QVERIFY(e.Copia("ProcesaTransacciones_Res.xml").isNull());
        QCOMPARE(BoxesTitled(e, " INFO").size(), 0);
        QCOMPARE(BoxesTitled(e, " ERROR").size(), 1);
        QCOMPARE(medidor, 2);
        int confirmadas = 0;
        // The simulator should end with exactly one transaction confirmed under idEvento "2".
        for (const tracesim::Transaction& t : e.sim.Transactions())
            confirmadas += t.estado == tracesim::Estado::Confirmada && t.idEvento == "2";
        QCOMPARE(confirmadas, 1);
    }

    // Aceptar with nothing ticked sends nothing but still shows " INFO". After mark-all, the first
    // Aceptar sends 2 confirmations and the second sends the same 2 again, because the ticks stay
    // set. That gives 3 " INFO" boxes and 4 requests in total.
    void nothingTickedSendsNothingAndStillFinishes()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QVERIFY(e.Pendientes(2));
        QStringList confirmaciones;
        Abre(e, [&](kit::Dialog& d) {
            d.Button(kBuscar)->click();
            d.Button(kAceptar)->click();
            d.Button(kMarcar)->click();
            d.Button(kAceptar)->click();
            d.Button(kAceptar)->click(); // the same rows again: refused as already answered
            confirmaciones = Columna(Grid(d), kPendMedicamento);
        });
        QCOMPARE(BoxesTitled(e, " INFO").size(), 3);
        QCOMPARE(e.sim.Requests("sendConfirmaTransacc").size(), size_t(4));
        // The repeated answer is refused, and the refusal replaces the medicine text of row 0.
        QVERIFY(confirmaciones.at(0).startsWith(QStringLiteral("*la transaccion")));
    }

    void fitsA1024By768Screen()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QSize tamano;
        Abre(e, [&](kit::Dialog& d) { tamano = d.Window()->size(); });
        // The corner works out to (271 / 2 + 57, 127 / 2 + 50) = (192, 113) with integer division.
        // The window therefore fits only if it is at most 832 wide and 655 tall.
        const QPoint esquina((1024 - 753) / 2 + 57, (768 - 641) / 2 + 50);
        QVERIFY(esquina.x() + tamano.width() <= 1024 && esquina.y() + tamano.height() <= 768);
    }
};

QTEST_MAIN(PendientesTest)
#include "tst_pendientes.moc"
