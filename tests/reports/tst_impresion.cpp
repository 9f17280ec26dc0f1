// Printing through the print service: reports rendered for the PDF printer, printed from the
// preview and read back from the PDF. Needs the print service with its "PDF" queue
// (scripts/setup.sh); without it these tests say so and skip.
#include "common/QueuedInput.h"
#include "common/VentanaActiva.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/PrinterDevice.h"
#include "kit/ScriptedDesk.h"
#include "platform/Clock.h"
#include "reports/Preview.h"
#include "reports/RptTraza.h"
#include "support/EnLaPreview.h"
#include "support/Informes.h"
#include "tables/Table.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QRegularExpression>
#include <QTest>

using namespace prueba;

namespace {

int Paginas(const QString& texto)
{
    return int(texto.count(QLatin1Char('\f')));
}

} // namespace

class ImpresionTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Every test is skipped when ImpresoraPdf returns an empty name, because without the PDF
        // queue nothing can be printed and read back.
        if (ImpresoraPdf().isEmpty())
            QSKIP("no print service with a PDF printer here (scripts/setup.sh installs one)");
        // Clears the default printer before each test, since printing can leave the chosen printer
        // as the default (printsTheRangeAndKeepsTheChosenPrinter checks this) and it would leak
        // into later tests.
        kit::SetDefaultPrinterName({});
        // Fixes the clock so the issue date printed in the report header is a known value.
        platform::Clock::Set(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    }
    // Undoes the fixed time from init by setting an empty value.
    void cleanup() { platform::Clock::Set({}); }

    void onePageReportPrintsAtOnce()
    {
        // While the scope lives, the scripted desk records beeps and message boxes; Boxes() is
        // checked empty below to show that printing a single page raised no box.
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // Four sales rows; the report lists their serials S1 to S4, checked below.
        TablaVentas ventas(4);
        QString impresora;
        // Taken before printing and passed to TextoPdfNuevo, so only output produced from this
        // moment on is read.
        const QDateTime desde = QDateTime::currentDateTime();
        EnLaPreview([&](reports::TPreview& p) {
            // Records the printer the preview opened on before switching. It is checked non-empty
            // because init cleared the default printer.
            impresora = p.cPrinter;
            p.ChangePrinter(ImpresoraPdf());
            p.PrintPage(); // one page: no dialog
        });
        // Report type 4 takes its rows from the table, the second member of the pair. The row-list
        // reports below pass the list as the first member instead.
        QVERIFY(reports::RptTraza(4, {}, {nullptr, &ventas.Tabla()}, nullptr));
        QVERIFY(!impresora.isEmpty());
        QVERIFY(desk.Boxes().isEmpty());
        const QString texto = TextoPdfNuevo(desde);
        QVERIFY2(!texto.isEmpty(), "no PDF came out of the PDF printer");
        // One form feed means exactly one page reached the PDF.
        QCOMPARE(Paginas(texto), 1);
        QVERIFY(texto.contains(QStringLiteral("LISTADO DE VENTAS A TRAZAR")));
        QVERIFY(texto.contains(QStringLiteral("FECHA DE EMISION: 14/12/26")));
        // The page file writes the header as "Pag:" plus the number right-aligned in four places,
        // so the regex accepts any run of blanks between them.
        QVERIFY(texto.contains(QRegularExpression(QStringLiteral("Pag:\\s+1"))));
        for (const char* serie : {"S1", "S2", "S3", "S4"})
            QVERIFY2(texto.contains(QString::fromLatin1(serie)), serie);
        QVERIFY(texto.contains(QStringLiteral("IBUPROFENO 400 MG COMPRIMIDOS")));
    }

    void printsTheRangeAndKeepsTheChosenPrinter()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        QList<shell::Fila> filas;
        // 200 rows make a report longer than three pages (checked below), so a range of pages 2 to
        // 3 leaves pages out at both ends.
        for (int i = 1; i <= 200; ++i)
            filas << Fila(17, {{3, QStringLiteral("G%1").arg(i)}, {7, QStringLiteral("PARACETAMOL")}});
        // Dialog script: button 105 switches the dialog to a page range and enables fields 106 and
        // 107, which take the first and last page; button 101 prints.
        desk.QueueDialog("PRINT", [](kit::Dialog& d) {
            d.Button(105)->click();
            d.Field(106)->setText("2");
            d.Field(107)->setText("3");
            d.Button(101)->click();
        });
        int paginas = 0;
        const QDateTime desde = QDateTime::currentDateTime();
        EnLaPreview([&](reports::TPreview& p) {
            // The page count is read in the preview so the test can show that the range printed
            // fewer pages than the report has.
            paginas = p.PageCount();
            p.ChangePrinter(ImpresoraPdf());
            p.PrintPage();
        });
        QVERIFY(reports::RptTraza(1, {}, {&filas, nullptr}, nullptr));
        QVERIFY(paginas > 3);
        const QString texto = TextoPdfNuevo(desde);
        QVERIFY2(!texto.isEmpty(), "no PDF came out of the PDF printer");
        // Pages 2 and 3 give two form feeds.
        QCOMPARE(Paginas(texto), 2);
        QVERIFY(texto.contains(QRegularExpression(QStringLiteral("Pag:\\s+2\\b"))));
        QVERIFY(texto.contains(QRegularExpression(QStringLiteral("Pag:\\s+3\\b"))));
        // The trailing \b keeps this from matching page 10 to 19. Without it, "Pag:  12" would
        // count as page 1.
        QVERIFY(!texto.contains(QRegularExpression(QStringLiteral("Pag:\\s+1\\b"))));
        // The rows were given in capitals, but the report prints product names in lower case.
        QVERIFY(texto.contains(QStringLiteral("paracetamol")));

        // The next report of the run opens on the printer chosen.
        QString siguiente;
        // A second report is run only to read which printer its preview's printer box shows on
        // opening.
        EnLaPreview([&](reports::TPreview& p) { siguiente = p.oPrinters->currentText(); });
        QVERIFY(reports::RptTraza(1, {}, {&filas, nullptr}, nullptr));
        QCOMPARE(siguiente, ImpresoraPdf());
        // The choice also becomes the default printer, which is why init and
        // refusedJobNamesThePrinter clear it.
        QCOMPARE(kit::DefaultPrinterName(), ImpresoraPdf());
    }

    // Each page is played into the whole printable area (the PDF printer can reach the whole sheet):
    // a text the page file has at x device pixels is printed at x times the sheet's width over the
    // page's, whether near the left or the right edge.
    void pagesFillTheWholePrintableArea()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // One reception row. The reception layout is wider than a landscape sheet, so the width
        // question is answered yes in advance.
        const QList<shell::Fila> filas{Fila(16, {{3, QStringLiteral("T0001")}, {5, QStringLiteral("07795312002103")}})};
        desk.QueueAnswer(kit::kAnswerYes); // wider than a landscape sheet: printed all the same
        double primera = -1;
        double pagina = -1;
        int ancho = 0;
        const QDateTime desde = QDateTime::currentDateTime();
        EnLaPreview([&](reports::TPreview& p) {
            // Reads the first page file straight from the device to get the device-pixel x of the
            // "Numero de" title and of the page header.
            const prueba::PageContent contenido = prueba::ReadPageFile(p.oDevice->aMeta.first());
            for (const prueba::PageText& t : contenido.texts) {
                // More than one column title can start with "Numero de", so the leftmost one is
                // kept.
                if (t.text.startsWith(QStringLiteral("Numero de")) && (primera < 0 || t.position.x() < primera))
                    primera = t.position.x();
                if (t.text.startsWith(QStringLiteral("Pag:")))
                    pagina = t.position.x();
            }
            // The page width in device pixels; it is the denominator of the scale from page-file
            // pixels to PDF points.
            ancho = p.oDevice->nHorzRes;
            p.ChangePrinter(ImpresoraPdf());
            p.PrintPage();
        });
        QVERIFY(reports::RptTraza(3, {}, {&filas, nullptr}, nullptr));
        QVERIFY(primera > 0 && pagina > primera && ancho > 0);
        // Only a PDF whose name contains the document name "RECEPCION" is taken.
        const QString pdf = PdfNuevo(desde, QStringLiteral("RECEPCION"));
        QVERIFY2(!pdf.isEmpty(), "no PDF came out of the PDF printer");
        QSizeF hoja;
        // Words come with their boxes in PDF points, and the sheet size is returned through hoja.
        const QList<PalabraPdf> palabras = PalabrasPdf(pdf, &hoja);
        // The print service writes a landscape job on a portrait sheet turned a quarter: the page's
        // left edge is then the sheet's bottom edge.
        const bool girada = hoja.width() < hoja.height();
        // The page's width is the sheet's long side in either orientation.
        const double largo = girada ? hoja.height() : hoja.width();
        QVERIFY(largo > 800); // A4 across: 842 points
        // On a turned sheet the distance from the page's left edge is the sheet height minus the
        // box bottom; for example, a box ending at 800 on an 842-point-high sheet is 42 points
        // from the left.
        const auto desdeLaIzquierda = [&](const QRectF& caja) { return girada ? hoja.height() - caja.bottom() : caja.left(); };
        double xNumero = -1;
        double xPag = -1;
        for (const PalabraPdf& w : palabras) {
            // Only the word "Numero" is matched, because PDF words split "Numero de"; the leftmost
            // copy pairs with the leftmost title above.
            if (w.texto == QStringLiteral("Numero") && (xNumero < 0 || desdeLaIzquierda(w.caja) < xNumero))
                xNumero = desdeLaIzquierda(w.caja);
            if (w.texto.startsWith(QStringLiteral("Pag:")))
                xPag = desdeLaIzquierda(w.caja);
        }
        // Points per device pixel; with, say, 842 points over 3500 pixels a page-file x of 1000
        // lands near 241 points.
        const double escala = largo / ancho;
        qInfo("first column at %.1f pt (page file %.1f pt), page header at %.1f pt (page file %.1f pt)", xNumero,
              primera * escala, xPag, pagina * escala);
        // Each position must land within one point, near both the left and the right edge, which
        // proves the page is stretched over the whole width rather than offset.
        QVERIFY(qAbs(xNumero - primera * escala) < 1.0);
        QVERIFY(qAbs(xPag - pagina * escala) < 1.0);
    }

    // First page 2 and last page 1, with Print clicked right behind the last key: the range check
    // refuses (a beep, the focus kept) and nothing is printed; a good range then prints its pages.
    void aRefusedRangePrintsNothing()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        QList<shell::Fila> filas;
        for (int i = 1; i <= 200; ++i)
            filas << Fila(17, {{3, QStringLiteral("G%1").arg(i)}, {7, QStringLiteral("PARACETAMOL")}});
        int beepsTrasElRechazo = -1;
        bool abiertoTrasElRechazo = false;
        QString foco;
        // Unlike the range test, this script drives the dialog with queued key and mouse input, so
        // the range check runs as focus moves, as it would for a user.
        desk.QueueDialog("PRINT", [&](kit::Dialog& d) {
            // The window must be active for the queued keystrokes to reach its fields.
            d.Window()->activateWindow();
            QVERIFY(prueba::VentanaActiva(d.Window()));
            QTest::mouseClick(d.Button(105), Qt::LeftButton);
            // Waits until the click on 105 has enabled the first-page field.
            QTRY_VERIFY(d.Field(106)->isEnabled());
            d.Field(106)->setFocus();
            queued::Type(d.Field(106), QStringLiteral("2"));
            queued::Click(d.Field(107));
            queued::Type(d.Field(107), QStringLiteral("1"));
            queued::Click(d.Button(101));
            // Up to 15 seconds for the single beep from the refused range (first page 2 after last
            // page 1).
            QTRY_COMPARE_WITH_TIMEOUT(desk.Beeps(), 1, 15000);
            // All queued input must be settled before the state below is read, otherwise the
            // readings could come from halfway through the sequence.
            QVERIFY(queued::Settled());
            beepsTrasElRechazo = desk.Beeps();
            abiertoTrasElRechazo = d.IsOpen();
            // Control object names carry the control ids, so the refused field keeping focus shows
            // up as "107".
            foco = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            // Makes the range 2 to 3 and prints again from the still-open dialog.
            d.Field(107)->setText(QStringLiteral("3"));
            queued::Click(d.Button(101));
            QTRY_VERIFY_WITH_TIMEOUT(!d.IsOpen(), 15000); // printed, the dialog closes
        });
        const QDateTime desde = QDateTime::currentDateTime();
        EnLaPreview([&](reports::TPreview& p) {
            p.ChangePrinter(ImpresoraPdf());
            p.PrintPage();
        });
        QVERIFY(reports::RptTraza(1, {}, {&filas, nullptr}, nullptr));
        // Exactly one beep shows the refusal happened once and the good range did not beep.
        QCOMPARE(beepsTrasElRechazo, 1);
        QVERIFY(abiertoTrasElRechazo);
        QCOMPARE(foco, QStringLiteral("107"));
        QVERIFY(desk.Boxes().isEmpty());
        const QString texto = TextoPdfNuevo(desde);
        QVERIFY2(!texto.isEmpty(), "no PDF came out of the PDF printer");
        // Only the good range printed: two pages, with nothing left over from the refused attempt.
        QCOMPARE(Paginas(texto), 2);
        QVERIFY(texto.contains(QRegularExpression(QStringLiteral("Pag:\\s+2\\b"))));
        QVERIFY(texto.contains(QRegularExpression(QStringLiteral("Pag:\\s+3\\b"))));
    }

    // No page to print: no job is started.
    void noPageNoJob()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // A placeholder row still renders one page, so each refusal below comes from the page list
        // and not from an empty report.
        const QList<shell::Fila> filas{Vacia(17)};
        QList<bool> impresos;
        QStringList fallas;
        EnLaPreview([&](reports::TPreview& p) {
            // Three page lists that name no printable page: none at all, page 0 (pages count from
            // 1), and pages past the end.
            for (const QList<int>& paginas : {QList<int>{}, QList<int>{0}, QList<int>{p.PageCount() + 1, p.PageCount() + 5}}) {
                QString falla;
                // Printing is called directly on the device. It returns false and fills falla when
                // it refuses.
                impresos << kit::PrintPages(*p.oDevice, paginas, ImpresoraPdf(), &falla);
                fallas << falla;
            }
        });
        QVERIFY(reports::RptTraza(1, {}, {&filas, nullptr}, nullptr));
        QCOMPARE(impresos, (QList<bool>{false, false, false}));
        // All three refusals give the same message, and since every call returns false no print
        // job starts.
        QCOMPARE(fallas, QStringList(3, QStringLiteral("No page to print")));
    }

    void refusedJobNamesThePrinter()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        const QList<shell::Fila> filas{Vacia(17)};
        EnLaPreview([](reports::TPreview& p) {
            // A printer name the print service does not know, so the job is refused.
            p.ChangePrinter(QStringLiteral("NO_HAY_TAL_IMPRESORA"));
            p.PrintPage();
        });
        QVERIFY(reports::RptTraza(1, {}, {&filas, nullptr}, nullptr));
        // The failure appears as one box, titled as a print error, that names the printer.
        QCOMPARE(desk.Boxes().size(), 1);
        QCOMPARE(desk.Boxes().first().title, QStringLiteral("Error de impresion"));
        QVERIFY(desk.Boxes().first().text.contains(QStringLiteral("NO_HAY_TAL_IMPRESORA")));
        // The chosen printer can become the default (see the range test), so it is cleared so that
        // later code does not inherit the unknown name.
        kit::SetDefaultPrinterName({});
    }
};

QTEST_MAIN(ImpresionTest)
#include "tst_impresion.moc"
