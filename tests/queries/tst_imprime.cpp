// The print buttons of the pending and history screens: their reports of the list as it stands.
// The preview needs an installed printer (scripts/setup.sh adds the PDF printer).
#include "kit/Dialog.h"
#include "support/PageReader.h"
#include "kit/PrinterDevice.h"
#include "queries/HistoricoPantalla.h"
#include "queries/PendientesPantalla.h"
#include "reports/support/EnLaPreview.h"
#include "support/Consultas.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>

using namespace prueba;
using namespace queries;

class ImprimeConsultasTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test, so every test is skipped when no printer is installed.
    void init()
    {
        if (kit::PrinterNames().isEmpty())
            QSKIP("no printer installed: the report cannot be previewed (scripts/setup.sh adds the PDF printer)");
    }

    void historyCarriesTheChosenState()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QString documento;
        QStringList lineas;
        e.desk.QueueDialog("cancelatransaccion", [&](kit::Dialog& d) {
            QComboBox* estados = d.Combo(4018);
            // Picks the item whose text starts with "3 ". Its report must then name confirmed
            // transactions.
            estados->setCurrentIndex(estados->findText(QStringLiteral("3 "), Qt::MatchStartsWith));
            // The preview callback is registered before the print button 4007 is clicked. It reads
            // the document name and the lines of the first metafile page.
            EnLaPreview([&](reports::TPreview& p) {
                documento = p.oDevice->cDocument;
                lineas = prueba::ReadPageFile(p.oDevice->aMeta.first()).Lines();
            });
            d.Button(4007)->click();
        });
        QVERIFY(CancelarTransacciones(e.sinPausas));
        QCOMPARE(documento, QStringLiteral("HISTORICO DE TRANSACCIONES"));
        QVERIFY2(lineas.contains(QStringLiteral("OPERACIONES CONSULTADAS: Transacciones Confirmadas")),
                 qPrintable(lineas.join('\n')));
    }

    void pendingPrintsItsReport()
    {
        Consultas e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QString documento;
        e.desk.QueueDialog("consultapendientes", [&](kit::Dialog& d) {
            // Only the document name of the pending report is checked.
            EnLaPreview([&](reports::TPreview& p) { documento = p.oDevice->cDocument; });
            d.Button(4007)->click();
        });
        QVERIFY(ConsultaPendientes(e.sinPausas));
        QCOMPARE(documento, QStringLiteral("TRANSACCIONES PENDIENTES"));
    }
};

QTEST_MAIN(ImprimeConsultasTest)
#include "tst_imprime.moc"
