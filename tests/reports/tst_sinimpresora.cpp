// The report engine's own messages, in Spanish: no printer installed (this test reaches no print
// service) and the preview library missing.
#include "kit/PrinterDevice.h"
#include "kit/Report.h"
#include "kit/ScriptedDesk.h"
#include "reports/RptTraza.h"
#include "support/Informes.h"

#include <QApplication>
#include <QtTest>

using namespace prueba;

class SinImpresoraTest : public QObject {
    Q_OBJECT

private slots:
    void noPrinterIsSaidInSpanishAndNothingShows()
    {
        QVERIFY(kit::PrinterNames().isEmpty());
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        const QList<shell::Fila> filas{Vacia(17)};
        bool mostrada = false;
        kit::Report informe({QStringLiteral("PRUEBA")}, {{"ARIAL", 7, false}}, 0);
        kit::RunReportPreview(informe, QStringLiteral("PRUEBA"), nullptr, BibliotecaPreview(),
                              [&](std::unique_ptr<kit::PrinterDevice>) { mostrada = true; });
        QVERIFY(!mostrada);
        QVERIFY(reports::RptTraza(1, {}, {&filas, nullptr}, nullptr)); // the list report says the same
        QCOMPARE(desk.Boxes().size(), 2);
        for (const kit::Box& box : desk.Boxes()) {
            QCOMPARE(box.kind, kit::BoxKind::Stop);
            QCOMPARE(box.title, QStringLiteral("Error de impresion"));
            QCOMPARE(box.text, QStringLiteral("No hay ninguna impresora instalada."));
        }
    }
};

int main(int argc, char** argv)
{
    // A print service that is not there: no printer at all.
    qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
    QApplication app(argc, argv);
    SinImpresoraTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sinimpresora.moc"
