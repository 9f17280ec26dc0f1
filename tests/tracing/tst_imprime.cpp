// The sales screen's print button: the sales report from the grid's current row, then the grid back
// at its first row. The preview needs an installed printer (scripts/setup.sh adds the PDF printer).
#include "kit/Dialog.h"
#include "kit/ListControl.h"
#include "support/PageReader.h"
#include "kit/PrinterDevice.h"
#include "reports/support/EnLaPreview.h"
#include "support/Entorno.h"
#include "tracing/TrazaVentas.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QTest>

using namespace prueba;

class ImprimeTest : public QObject {
    Q_OBJECT

private slots:
    void printsFromTheCurrentRowAndGoesBackToTheTop()
    {
        if (kit::PrinterNames().isEmpty())
            QSKIP("no printer installed: the report cannot be previewed (scripts/setup.sh adds the PDF printer)");
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QList<Venta> ventas;
        // Eight sales with serials S1 to S8 and nothing else set, so the report lines can only be
        // told apart by their serial.
        for (int i = 1; i <= 8; ++i) {
            Venta v;
            v.serie = QStringLiteral("S%1").arg(i);
            ventas << v;
        }
        e.Agrega(ventas);

        QStringList lineas;
        QString documento;
        QStringList paginas;
        int filaDespues = -1;
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            // Row index 4 is the fifth sale, S5, so the report has to start at S5 and leave S1 to
            // S4 out.
            Grid(d)->setCurrent(4, 1);
            // The hook copies the document name, the page file list and the first page's text
            // while the preview is still open. It must be set up before the click because closing
            // the preview deletes the page files checked at the end.
            EnLaPreview([&](reports::TPreview& p) {
                documento = p.oDevice->cDocument;
                paginas = p.oDevice->aMeta;
                lineas = prueba::ReadPageFile(paginas.first()).Lines();
            });
            d.Button(4024)->click();
            // Read only after the click returns, so it records where the print left the grid and
            // not the row chosen above.
            filaDespues = Grid(d)->currentRow();
        });
        QVERIFY(tracing::TrazaVentas());
        QCOMPARE(documento, QStringLiteral("VENTAS A TRAZAR"));
        const QString todo = lineas.join(QLatin1Char('\n'));
        // The blanks around each serial make the match a whole report field rather than any stray
        // text that happens to hold those characters.
        for (int i = 5; i <= 8; ++i)
            QVERIFY2(todo.contains(QStringLiteral(" S%1 ").arg(i)), qPrintable(todo));
        for (int i = 1; i <= 4; ++i)
            QVERIFY(!todo.contains(QStringLiteral(" S%1 ").arg(i)));
        QCOMPARE(filaDespues, 0);
        for (const QString& f : paginas)
            QVERIFY(!QFileInfo::exists(f)); // closing the preview deleted them
    }
};

QTEST_MAIN(ImprimeTest)
#include "tst_imprime.moc"
