// The reception screen's print button: the reception report of the list's rows, then the list back
// at its first row. The preview needs an installed printer (scripts/setup.sh adds the PDF printer).
#include "kit/Dialog.h"
#include "kit/ListArrayModel.h"
#include "kit/ListControl.h"
#include "support/PageReader.h"
#include "kit/PrinterDevice.h"
#include "reception/RecibeProductos.h"
#include "reports/support/EnLaPreview.h"
#include "support/Recepcion.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTest>

using namespace prueba;

class ImprimeRecepcionTest : public QObject {
    Q_OBJECT

private slots:
    void printsTheListsRowsAndGoesBackToTheTop()
    {
        // Skipped rather than failed, since the preview cannot open without a printer.
        if (kit::PrinterNames().isEmpty())
            QSKIP("no printer installed: the report cannot be previewed (scripts/setup.sh adds the PDF printer)");
        Recepcion e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // A header line and two package lines, giving two rows.
        const QString archivo = e.Archivo(QStringLiteral("sur.txt"), "DROGUERIA SUR - REMITO R0001\r\n"
                                                                         + LineaEntrega(kGtinEnalapril, "ENA0001") + "\r\n"
                                                                         + LineaEntrega(kGtinEnalapril, "ENA0002") + "\r\n");
        QString documento;
        QString todo;
        int filaDespues = -1;
        e.desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
            e.desk.QueueFile(archivo);
            d.Button(4007)->click();
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            menu->actions().at(0)->trigger();
            menu->close();
            QCOMPARE(Filas(d)->rowCount(), 2);
            // The cursor is moved off the first row so that the return to it after printing can be
            // seen.
            d.ControlAs<kit::ListControl>(4002)->setCurrent(1);
            // Queued before the print click, which asks about the report's width.
            e.desk.QueueAnswer(kit::kAnswerYes); // wider than a landscape page: printed all the same
            // Runs when the preview opens: records the document's title and the text of its first
            // page for the checks after the dialog.
            EnLaPreview([&](reports::TPreview& p) {
                documento = p.oDevice->cDocument;
                todo = prueba::ReadPageFile(p.oDevice->aMeta.first()).Lines().join(QLatin1Char('\n'));
            });
            d.Button(4024)->click();
            // Read right after printing, while the dialog is still open.
            filaDespues = d.ControlAs<kit::ListControl>(4002)->currentRow();
        });
        QVERIFY(reception::RecibeProductos());
        QCOMPARE(documento, QStringLiteral("CONSULTA DE RECEPCION DE PEDIDOS"));
        QVERIFY2(todo.contains(QStringLiteral("RECEPCION DE PEDIDOS")), qPrintable(todo));
        QVERIFY(todo.contains(QStringLiteral("ENA0001")));
        QVERIFY(todo.contains(QStringLiteral("ENA0002")));
        // Printing leaves the list back at its first row, not at the row chosen before.
        QCOMPARE(filaDespues, 0);
    }
};

QTEST_MAIN(ImprimeRecepcionTest)
#include "tst_imprime.moc"
