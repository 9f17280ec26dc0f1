// The four list reports rendered to page files: titles, page header, columns, the value rules, the
// cut at the column's width, the placeholder row, landscape and the too-wide question.
#include "kit/Guarded.h"
#include "support/PageReader.h"
#include "kit/Report.h"
#include "kit/ResourceLibrary.h"
#include "kit/ScriptedDesk.h"
#include "platform/Clock.h"
#include "reports/RptTraza.h"
#include "support/Informes.h"
#include "tables/Table.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QProgressBar>
#include <QTimer>
#include <QFontMetricsF>
#include <QTest>

using namespace prueba;

namespace {

// init sets this into the clock so the issue-date line in the header has a known value.
const QDateTime kAhora(QDate(2026, 12, 14), QTime(10, 0));

// Matches substrings, because a header text can share its line with other text.
bool Contiene(const QStringList& lineas, const QString& texto)
{
    for (const QString& l : lineas)
        if (l.contains(texto))
            return true;
    return false;
}

// The bottom of the column titles: the lower of the two rules under them (the fourth rule across).
double PieDeTitulos(const prueba::PageContent& page)
{
    // Distinct heights of the horizontal rules. Exact equality removes duplicates, so segments
    // drawn at the same y count once.
    QList<double> reglas;
    for (const QLineF& l : page.lines)
        if (qFuzzyCompare(l.y1(), l.y2()) && !reglas.contains(l.y1()))
            reglas << l.y1();
    std::sort(reglas.begin(), reglas.end());
    // Returns 0 when the page has fewer than four rules; then no title lies above it and Columna
    // finds nothing.
    return reglas.size() >= 4 ? reglas.at(3) : 0;
}

// The values of page `pagina` in the column whose first title line is `titulo`.
QStringList Columna(const kit::PrinterDevice& device, int pagina, const QString& titulo)
{
    // pagina counts from 1, while aMeta is indexed from 0.
    const prueba::PageContent page = prueba::ReadPageFile(device.aMeta.at(pagina - 1));
    const double pie = PieDeTitulos(page);
    double x = -1;
    for (const prueba::PageText& t : page.texts)
        if (t.text == titulo && t.position.y() < pie)
            x = t.position.x();
    QStringList valores;
    for (const prueba::PageText& t : page.texts)
        if (qAbs(t.position.x() - x) < 0.5 && t.position.y() > pie)
            valores << t.text;
    return valores;
}

} // namespace

class InformesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { platform::Clock::Set(kAhora); }
    void cleanup() { platform::Clock::Set({}); }

    // Columns: report type; column count of the placeholder row; titles that must follow the page
    // header line in order; headers that must appear somewhere; orientation (2 is landscape); and
    // the number of drawn columns.
    void frameOfEachReport_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("columnas");
        QTest::addColumn<QStringList>("titulos");
        QTest::addColumn<QStringList>("cabeceras");
        QTest::addColumn<int>("orientacion");
        QTest::addColumn<int>("cabecerasDeColumnas");
        QTest::newRow("pending") << 1 << 17
                                 << QStringList{"TRAZABILIDAD", "CONSULTA DE TRANSACCIONES PENDIENTES"}
                                 << QStringList{"Fecha", "Nro.Global", "Numero de", "Transaccion", "Confirmacion", "Evento"}
                                 << 2 << 11;
        QTest::newRow("history") << 2 << 16
                                 << QStringList{"TRAZABILIDAD", "CONSULTA DE HISTORICO DE TRANSACCIONES",
                                                "OPERACIONES CONSULTADAS: Transacciones Confirmadas"}
                                 << QStringList{"Vencimiento", "Razon Social", "Origen"} << 2 << 10;
        QTest::newRow("reception") << 3 << 16 << QStringList{"TRAZABILIDAD", "RECEPCION DE PEDIDOS"}
                                   << QStringList{"GLN Destino", "Nro.Conf"} << 2 << 13;
    }
    void frameOfEachReport()
    {
        QFETCH(int, tipo);
        QFETCH(int, columnas);
        QFETCH(QStringList, titulos);
        QFETCH(QStringList, cabeceras);
        QFETCH(int, orientacion);
        QFETCH(int, cabecerasDeColumnas);
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.QueueAnswer(kit::kAnswerYes); // reception is wider than a landscape A4 page
        // The second argument of Vacia differs for history (0) from the other two reports (2).
        const QList<shell::Fila> filas{Vacia(columnas, tipo == 2 ? 0 : 2)};
        // The subtitle ends in blanks, but the history title line expects "Transacciones
        // Confirmadas" without them, so trailing blanks are dropped.
        auto device = Renderiza(tipo, &filas, nullptr, QStringLiteral("Transacciones Confirmadas  "));
        QCOMPARE(device->aMeta.size(), 1);
        QCOMPARE(device->GetOrientation(), orientacion);
        const QStringList lineas = Lineas(*device, 1);
        // The page header comes first, with the number right-aligned in four places.
        QCOMPARE(lineas.first(), QStringLiteral("Pag:   1"));
        // Titles start right after the page header line, at index 1.
        for (int i = 0; i < titulos.size(); ++i)
            QCOMPARE(lineas.at(1 + i), titulos.at(i));
        QVERIFY(lineas.contains(QStringLiteral("FECHA DE EMISION: 14/12/26")));
        for (const QString& c : cabeceras)
            QVERIFY2(Contiene(lineas, c), qPrintable(c));
        // The placeholder row prints nothing but its ruled row: no text below the column titles, a
        // vertical rule around and between the columns, one rule closing the table.
        const prueba::PageContent page = prueba::ReadPageFile(device->aMeta.first());
        const double pie = PieDeTitulos(page);
        for (const prueba::PageText& t : page.texts)
            QVERIFY2(t.position.y() < pie, qPrintable(t.text));
        int verticales = 0;
        int cierres = 0;
        for (const QLineF& l : page.lines) {
            // Vertical rules starting at or below the title bottom: one at each side and one
            // between each pair of columns, so 11 columns give 12 rules.
            verticales += qFuzzyCompare(l.x1(), l.x2()) && l.y1() >= pie;
            // Horizontal rules strictly below the titles; exactly one must close the table.
            cierres += qFuzzyCompare(l.y1(), l.y2()) && l.y1() > pie;
        }
        QCOMPARE(verticales, cabecerasDeColumnas + 1);
        QCOMPARE(cierres, 1);
    }

    void documentNames()
    {
        QCOMPARE(reports::NombreDocumento(1), QStringLiteral("TRANSACCIONES PENDIENTES"));
        QCOMPARE(reports::NombreDocumento(2), QStringLiteral("HISTORICO DE TRANSACCIONES"));
        QCOMPARE(reports::NombreDocumento(3), QStringLiteral("CONSULTA DE RECEPCION DE PEDIDOS"));
        QCOMPARE(reports::NombreDocumento(4), QStringLiteral("VENTAS A TRAZAR"));
    }

    void valueRules()
    {
        // The first row exercises the value rules. A timestamp keeps its date part. Product and
        // event are lowered, with only plain letters changed ("ÁCIDO FÓLICO" becomes "Ácido
        // fÓlico"). Factura skips the blank column 14 and falls back to column 15, "R-0001". The
        // second row has column 14 filled, so "F-0002" is used.
        const QList<shell::Fila> pendientes{
            Fila(17, {{4, "2026-12-01T10:20:30"}, {7, "ÁCIDO FÓLICO X 30"}, {9, "DROGUERÍA SUR"},
                      {12, "RECEPCION DE PRODUCTO"}, {14, " "}, {15, "R-0001"}, {16, "TX1"}}),
            Fila(17, {{14, "F-0002"}, {15, "R-0002"}}),
        };
        auto d1 = Renderiza(1, &pendientes);
        QCOMPARE(Columna(*d1, 1, "Fecha"), QStringList{"2026-12-01"});
        QCOMPARE(Columna(*d1, 1, "Producto"), QStringList{"Ácido fÓlico x 30"});
        QCOMPARE(Columna(*d1, 1, "Evento"), QStringList{"recepcion de producto"});
        QCOMPARE(Columna(*d1, 1, "Factura"), (QStringList{"R-0001", "F-0002"}));

        // History follows the same fallback: column 10 is empty, so Factura shows column 11.
        const QList<shell::Fila> historico{Fila(16, {{10, ""}, {11, "R-9"}, {16, "LABORATORIO NORTE"}}, 0)};
        auto d2 = Renderiza(2, &historico);
        QCOMPARE(Columna(*d2, 1, "Factura"), QStringList{"R-9"});
        QCOMPARE(Columna(*d2, 1, "Razon Social"), QStringList{"laboratorio norte"});

        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // The reception report asks about its width and is answered yes.
        desk.QueueAnswer(kit::kAnswerYes);
        // "* NO ENCONTRADA" is printed exactly as given, while a plain product name is lowered.
        const QList<shell::Fila> recepcion{Fila(16, {{7, "* NO ENCONTRADA"}}), Fila(16, {{7, "AMOXICILINA"}})};
        auto d3 = Renderiza(3, &recepcion);
        QCOMPARE(Columna(*d3, 1, "Producto"), (QStringList{"* NO ENCONTRADA", "amoxicilina"}));
    }

    void cutAtTheColumnWidth()
    {
        // Forty of a wide glyph, far more than the GTIN column holds.
        const QString largo = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
        const QList<shell::Fila> filas{Fila(17, {{5, largo + "   "}, {3, "G1   "}})};
        auto device = Renderiza(1, &filas);
        const QStringList gtin = Columna(*device, 1, "GTIN");
        QCOMPARE(gtin.size(), 1);
        QVERIFY(gtin.first().size() < largo.size());
        QVERIFY(largo.startsWith(gtin.first()));
        // The column is twelve advances of 'B' wide in Arial 7 at device resolution.
        const QFont fuente = kit::Report::DeviceFont({"ARIAL", 7, false}, kit::PrinterDevice::kResolution);
        const double ancho = 12 * QFontMetricsF(fuente).horizontalAdvance(QLatin1Char('B'));
        // The cut keeps the longest prefix that fits: the kept text fits, and one more W would
        // not.
        QVERIFY(QFontMetricsF(fuente).horizontalAdvance(gtin.first()) <= ancho);
        QVERIFY(QFontMetricsF(fuente).horizontalAdvance(gtin.first() + "W") > ancho);
        QCOMPARE(Columna(*device, 1, "Nro.Global"), QStringList{"G1"}); // trailing blanks dropped
    }

    void pageTwelveHeader()
    {
        QList<shell::Fila> filas;
        // 1200 rows, enough for at least twelve pages.
        for (int i = 1; i <= 1200; ++i)
            filas << Fila(17, {{3, QString::number(i)}});
        auto device = Renderiza(1, &filas);
        QVERIFY(device->aMeta.size() >= 12);
        // Two-digit page numbers take two of the four places: "Pag:  12".
        QCOMPARE(Lineas(*device, 12).first(), QStringLiteral("Pag:  12"));
        // Every row printed once, in order, across the pages.
        QStringList todos;
        for (int p = 1; p <= device->aMeta.size(); ++p)
            todos << Columna(*device, p, "Nro.Global");
        QCOMPARE(todos.size(), 1200);
        QCOMPARE(todos.first(), QStringLiteral("1"));
        QCOMPARE(todos.last(), QStringLiteral("1200"));
    }

    void salesFromTheCurrentRowThroughFilterSkippingDeleted()
    {
        // Twelve sales rows with row 7 deleted, which is why S7 is missing from the list expected
        // below.
        TablaVentas ventas(12, {7});
        tables::Table& t = ventas.Tabla();
        // The sales report starts at the table's current row, so S1 to S4 are left out.
        t.GoTo(5);
        auto desde5 = Renderiza(4, nullptr, &t);
        // Unlike the row-list reports, the sales report is portrait (1).
        QCOMPARE(desde5->GetOrientation(), 1);
        QCOMPARE(Columna(*desde5, 1, "Nro.Serie"), (QStringList{"S5", "S6", "S8", "S9", "S10", "S11", "S12"}));
        QCOMPARE(Columna(*desde5, 1, "Fecha").first(), QStringLiteral("10/12/26"));
        QCOMPARE(Columna(*desde5, 1, "Producto").first(), QStringLiteral("IBUPROFENO 400 MG COMPRIMIDOS"));
        const QStringList lineas = Lineas(*desde5, 1);
        QCOMPARE(lineas.at(2), QStringLiteral("LISTADO DE VENTAS A TRAZAR"));

        // Keeps only serials ending in '1', which among S1 to S12 are S1 and S11.
        t.SetFilter([](const tables::Table& f) { return f.Text("NROSERIE").trimmed().endsWith(QLatin1Char('1')); });
        // Without GoTop the report would start from row 5 and miss S1.
        t.GoTop();
        auto filtradas = Renderiza(4, nullptr, &t);
        QCOMPARE(Columna(*filtradas, 1, "Nro.Serie"), (QStringList{"S1", "S11"}));
    }

    void tooWideAsksAndDeclines()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // Two passes with the same report, first declining the width question and then accepting
        // it.
        for (int respuesta : {kit::kAnswerNo, kit::kAnswerYes}) {
            desk.QueueAnswer(respuesta);
            // One 400-wide column is wider than a landscape page. The row source yields exactly
            // one row: the first callable says whether a row remains, and the second advances.
            kit::Report informe({QStringLiteral("ANCHO")}, {{"ARIAL", 7, false}}, 0);
            informe.AddColumn({{QStringLiteral("Uno")}, [] { return QStringLiteral("x"); }, 400});
            int fila = 0;
            informe.SetRows({[&] { return fila < 1; }, [&] { ++fila; }, 1});
            auto device = kit::PrinterDevice::ForPrinter({}, QStringLiteral("ANCHO"));
            const auto resultado = informe.Render(*device, nullptr);
            // The device is turned to landscape before the question in both passes.
            QCOMPARE(device->GetOrientation(), 2);
            if (respuesta == kit::kAnswerNo) {
                QCOMPARE(resultado, kit::Report::Outcome::Declined);
                // A declined render leaves no page file.
                QVERIFY(device->aMeta.isEmpty());
            } else {
                QCOMPARE(resultado, kit::Report::Outcome::Rendered);
                QCOMPARE(device->aMeta.size(), 1);
            }
        }
        // One question box per pass.
        QCOMPARE(desk.Boxes().size(), 2);
    }

    // The engine loads the preview library before it renders; without it, its message names the
    // library's file and nothing is rendered or shown.
    void missingPreviewLibraryStopsInSpanish()
    {
        // Skipped without a printer, because the engine stops before it looks for the library.
        if (kit::DefaultPrinterName().isEmpty())
            QSKIP("no printer: the engine stops before it looks for the library");
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        kit::Report informe({QStringLiteral("PRUEBA")}, {{"ARIAL", 7, false}}, 0);
        bool mostrada = false;
        // The library path does not exist, and the message below names only the file, not the
        // folder.
        kit::RunReportPreview(informe, QStringLiteral("PRUEBA"), nullptr, QStringLiteral("/nonexistent/carpeta/Prev32.rcc"),
                              [&](std::unique_ptr<kit::PrinterDevice>) { mostrada = true; });
        QVERIFY(!mostrada);
        QCOMPARE(desk.Boxes().size(), 1);
        QCOMPARE(desk.Boxes().first().kind, kit::BoxKind::Stop);
        QCOMPARE(desk.Boxes().first().title, QStringLiteral("Error de impresion"));
        QCOMPARE(desk.Boxes().first().text, QStringLiteral("Prev32.rcc no encontrado, imposible continuar..."));
        // No wait cursor means rendering never began.
        QVERIFY(!desk.CursorChanges().contains(QStringLiteral("wait"))); // nothing was rendered
    }

    void progressStopEndsTheRendering()
    {
        // Loads the preview library from beside the executable; on failure the library's own error
        // text is shown.
        kit::ResourceLibrary biblioteca(QCoreApplication::applicationDirPath() + QStringLiteral("/Prev32.rcc"));
        QVERIFY2(biblioteca.Load(), qPrintable(biblioteca.ErrorText()));
        QList<shell::Fila> filas;
        for (int i = 1; i <= 5000; ++i)
            filas << Fila(17, {{3, QString::number(i)}});
        int mostrado = 0;
        QTimer detener;
        // The zero-interval timer keeps firing while Render runs. Once the progress window is
        // visible, it reads the bar's maximum, which should be the 5000 rows, and clicks the
        // window's button 102 to stop.
        QObject::connect(&detener, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("PREVIEW_PROC") && w->isVisible()) {
                    mostrado = qobject_cast<QProgressBar*>(w->findChild<QWidget*>(QStringLiteral("101")))->maximum();
                    qobject_cast<QAbstractButton*>(w->findChild<QWidget*>(QStringLiteral("102")))->click();
                }
        });
        detener.start(0);
        auto device = kit::PrinterDevice::ForPrinter({}, reports::NombreDocumento(1));
        const auto resultado = reports::DefineInforme(1, {}, {&filas, nullptr})->Render(*device, nullptr);
        QCOMPARE(resultado, kit::Report::Outcome::Stopped);
        QCOMPARE(mostrado, 5000);
        QVERIFY(!device->aMeta.isEmpty());
        // At most 46 rows fit on a page, so a full run needs at least 5000 / 46, about 108 pages.
        // Fewer pages show the stop cut the rendering short.
        QVERIFY(device->aMeta.size() < 5000 / 46); // a full rendering takes over a hundred pages
        // The last page file kept is whole: its header carries its own number, for example "Pag:
        // 7" after seven pages.
        QCOMPARE(prueba::ReadPageFile(device->aMeta.last()).Lines().first(),
                 QStringLiteral("Pag:%1").arg(device->aMeta.size(), 4));
    }

    void endDeletesThePageFiles()
    {
        const QList<shell::Fila> filas{Vacia(17)};
        auto device = Renderiza(1, &filas);
        const QString pagina = device->aMeta.first();
        QVERIFY(QFileInfo::exists(pagina));
        // End removes the page files and the folder that held them.
        device->End();
        QVERIFY(!QFileInfo::exists(pagina));
        QVERIFY(!QFileInfo::exists(QFileInfo(pagina).path()));
    }
};

QTEST_MAIN(InformesTest)
#include "tst_informes.moc"
