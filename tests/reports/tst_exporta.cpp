// The preview's Word and PDF buttons on a real headless Writer, through the scripted desk; with no
// word processor, the e-mail button too.
#include "kit/ScriptedDesk.h"
#include "platform/AutomationObject.h"
#include "platform/WordApplication.h"
#include "reports/Preview.h"
#include "reports/PreviewWord.h"
#include "support/Informes.h"
#include "support/WriterDePrueba.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace prueba;

class ExportaTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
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
            platform::ObjectFactory::FailNext("Word.Application", 1);
            boton(p);
            QCOMPARE(desk.Boxes().size(), 1);
            QCOMPARE(desk.Boxes()[0].title, QStringLiteral(" ATENCION"));
            QCOMPARE(desk.Boxes()[0].text, QStringLiteral("Para usar este proceso debe tener  \r\nInstalado Microsoft Word en su PC..."));
            QVERIFY(desk.FileRequests().isEmpty());
            QVERIFY(desk.Dialogs().isEmpty());
        }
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
        QVERIFY(desk.FileRequests().last().defaultName.startsWith("File"));
        QCOMPARE(desk.Boxes().last().title, QStringLiteral("Aviso"));
        QCOMPARE(desk.Boxes().last().text,
                 QStringLiteral("Proceso de Exportación  de Archivo OK!...\r\n\r\nSe guardó en: ") + docx + "    ");
        QCOMPARE(Salida("unzip", {"-Z1", docx}).count("word/media/"), paginas);
        QVERIFY(Salida("unzip", {"-p", docx, "word/document.xml"}).contains("w:orient=\"landscape\""));

        const QString pdf = dir.filePath("informe.pdf");
        desk.QueueFile(pdf);
        p.SaveAs(true);
        QCOMPARE(desk.FileRequests().last().title, QStringLiteral("Exportación de Archivos a Formato PDF"));
        QCOMPARE(desk.Boxes().last().title, QStringLiteral("Aviso"));
        const QString info = Salida("pdfinfo", {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(paginas))), qPrintable(info));
        QVERIFY(reports::WordPdfKnown().value_or(false));

        desk.QueueFile(QString());
        p.SaveAs(false);
        QCOMPARE(desk.Boxes().last().text, QStringLiteral("ARCHIVO SIN NOMBRE...NO SE PROCESA"));
        QCOMPARE(desk.Boxes().last().title, QStringLiteral(" ERROR"));
    }
};

QTEST_MAIN(ExportaTest)
#include "tst_exporta.moc"
