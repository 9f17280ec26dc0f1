// The preview's Word and PDF buttons on a real headless Writer, through the scripted desk; with no
// word processor, the e-mail button too.
#include "kit/ScriptedDesk.h"
#include "platform/AutomationObject.h"
#include "platform/WordApplication.h"
#include "reports/Preview.h"
#include "reports/PreviewWord.h"
#include "support/Informes.h"
#include "support/PaginasLeidas.h"
#include "support/WriterDePrueba.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace prueba;

namespace {

// Exports the preview's report with the Word button to .docx and .doc and with the PDF button, and
// reads every page of the three files back: each must be the preview's page, text by text.
void ExportaYLeeCadaPagina(std::unique_ptr<kit::PrinterDevice> paginas, int orientacion, const QString& valorDeFila)
{
    QTemporaryDir dir;
    kit::ScriptedDesk desk;
    kit::DeskScope scope(desk);
    // The report must come in the expected orientation, 1 for portrait and 2 for landscape in the
    // data rows, before anything is exported.
    QCOMPARE(paginas->GetOrientation(), orientacion);
    reports::TPreview p(std::move(paginas), BibliotecaPreview());
    const kit::PrinterDevice& device = *p.oDevice;
    const int cuantas = p.PageCount();
    QVERIFY(cuantas >= 3);

    // What is looked for: "Pag: N" on page N and every row's values on the page holding the row.
    QStringList todos;
    for (int pagina = 1; pagina <= cuantas; ++pagina) {
        const QStringList textos = TextosDeLaPagina(device, pagina);
        // Each page must hold exactly one Pag: text carrying its own number, any whitespace
        // between them.
        QVERIFY2(textos.filter(QRegularExpression(QStringLiteral("^Pag:\\s+%1$").arg(pagina))).size() == 1,
                 qPrintable(QStringLiteral("page %1").arg(pagina)));
        todos << textos;
    }
    // The row value given, such as S200, must appear on some page of the preview.
    QVERIFY2(todos.contains(valorDeFila), qPrintable(valorDeFila));

    const QString docx = dir.filePath("informe.docx");
    const QString doc = dir.filePath("informe97.doc");
    const QString pdf = dir.filePath("informe.pdf");
    // The same Word button writes both files; only the chosen name differs, and each save ends
    // with the Aviso box.
    for (const QString& archivo : {docx, doc}) {
        desk.QueueFile(archivo);
        p.SaveAs(false);
        QCOMPARE(desk.Boxes().last().title, QStringLiteral("Aviso"));
    }
    desk.QueueFile(pdf);
    p.SaveAs(true);
    QCOMPARE(desk.Boxes().last().title, QStringLiteral("Aviso"));

    // Both Word files are converted to PDF; value() gives an empty path for one that failed,
    // reported per format below.
    const QStringList convertidos = ComoPdf({docx, doc}, dir.filePath("convertidos"));
    const QList<QPair<QString, QString>> leidos{{"docx", convertidos.value(0)}, {"doc", convertidos.value(1)}, {"pdf", pdf}};
    for (const auto& [formato, archivo] : leidos) {
        QVERIFY2(!archivo.isEmpty(), qPrintable(formato + " not converted"));
        const QStringList diferencias = DiferenciasConLaPreview(device, archivo);
        QVERIFY2(diferencias.isEmpty(), qPrintable(formato + ": " + diferencias.join("; ")));
    }
}

} // namespace

class ExportaTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Same headless Writer setup as the e-mail test, under the name exporta.
        UsaWriterDePrueba("exporta");
    }

    void withoutWordProcessorSaysSoAndDoesNothing()
    {
        const std::function<void(reports::TPreview&)> botones[] = {
            [](reports::TPreview& p) { p.SaveAs(false); },
            [](reports::TPreview& p) { p.SaveAs(true); },
            [](reports::TPreview& p) { p.GeneraEmail(); },
        };
        for (const auto& boton : botones) {
            kit::ScriptedDesk desk;
            kit::DeskScope scope(desk);
            reports::TPreview p(PaginasPendientes(10), BibliotecaPreview());
            // Makes the next single Word.Application creation fail, so each button meets a missing
            // word processor: one ATENCION box, no file chooser, no form.
            platform::ObjectFactory::FailNext("Word.Application", 1);
            boton(p);
            QCOMPARE(desk.Boxes().size(), 1);
            QCOMPARE(desk.Boxes()[0].title, QStringLiteral(" ATENCION"));
            QCOMPARE(desk.Boxes()[0].text, QStringLiteral("Para usar este proceso debe tener  \r\nInstalado Microsoft Word en su PC..."));
            QVERIFY(desk.FileRequests().isEmpty());
            QVERIFY(desk.Dialogs().isEmpty());
        }
    }

    // Each page of the .docx, the .doc and the PDF is the report's page whole, at the page's size and
    // in its orientation, as the preview shows it.
    void exportedPagesAreTheWholeReportPages_data()
    {
        // 1 is portrait, the sales list; 2 is landscape, the pending list.
        QTest::addColumn<int>("orientacion");
        QTest::newRow("portrait sales list") << 1;
        QTest::newRow("landscape pending list") << 2;
    }

    void exportedPagesAreTheWholeReportPages()
    {
        QFETCH(int, orientacion);
        if (orientacion == 1)
            ExportaYLeeCadaPagina(VentasCompletas(200), 1, QStringLiteral("S200"));
        else
            ExportaYLeeCadaPagina(PendientesCompletas(150), 2, QStringLiteral("SERIE150"));
    }

    void wordAndPdfButtonsWriteOnePagePerReportPage()
    {
        QTemporaryDir dir;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        reports::TPreview p(PaginasPendientes(120), BibliotecaPreview());
        const int paginas = p.PageCount();
        QVERIFY(paginas >= 2);

        const QString docx = dir.filePath("informe.docx");
        desk.QueueFile(docx);
        p.SaveAs(false);
        QCOMPARE(desk.FileRequests().last().filter, QStringLiteral("Archivos de Word (*.docx) | *.docx |"));
        // The suggested name starts with File.
        QVERIFY(desk.FileRequests().last().defaultName.startsWith("File"));
        QCOMPARE(desk.Boxes().last().title, QStringLiteral("Aviso"));
        QCOMPARE(desk.Boxes().last().text,
                 QStringLiteral("Proceso de Exportación  de Archivo OK!...\r\n\r\nSe guardó en: ") + docx + "    ");
        // One entry under word/media/ per page of the preview.
        QCOMPARE(Salida("unzip", {"-Z1", docx}).count("word/media/"), paginas);
        // The document carries landscape orientation, like the pending list.
        QVERIFY(Salida("unzip", {"-p", docx, "word/document.xml"}).contains("w:orient=\"landscape\""));

        const QString pdf = dir.filePath("informe.pdf");
        desk.QueueFile(pdf);
        p.SaveAs(true);
        QCOMPARE(desk.FileRequests().last().title, QStringLiteral("Exportación de Archivos a Formato PDF"));
        QCOMPARE(desk.Boxes().last().title, QStringLiteral("Aviso"));
        const QString info = Salida("pdfinfo", {pdf});
        // pdfinfo must report exactly the preview's page count.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(paginas))), qPrintable(info));
        // After a PDF export WordPdfKnown holds a value, and that value is true.
        QVERIFY(reports::WordPdfKnown().value_or(false));

        // An empty file name gives the ERROR box and no export.
        desk.QueueFile(QString());
        p.SaveAs(false);
        QCOMPARE(desk.Boxes().last().text, QStringLiteral("ARCHIVO SIN NOMBRE...NO SE PROCESA"));
        QCOMPARE(desk.Boxes().last().title, QStringLiteral(" ERROR"));
    }
};

QTEST_MAIN(ExportaTest)
#include "tst_exporta.moc"
