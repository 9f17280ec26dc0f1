// The print preview through the scripted desk: paging, the two-page view, zoom and its factor, the
// print dialog's range checks, the missing library and closing.
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/ScriptedDesk.h"
#include "reports/Preview.h"
#include "reports/PreviewWindow.h"
#include "reports/RptTraza.h"
#include "support/Informes.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace prueba;

namespace {

// The sales report (portrait) of `filas` rows.
std::unique_ptr<kit::PrinterDevice> PaginasVerticales(int filas)
{
    // The table lives in a static and is replaced on each call, so it outlives the return and only
    // the latest table stays alive.
    static std::unique_ptr<TablaVentas> tabla;
    tabla = std::make_unique<TablaVentas>(filas);
    return Renderiza(4, nullptr, &tabla->Tabla());
}

} // namespace

class PreviewTest : public QObject {
    Q_OBJECT

private slots:
    void opensOnPageOneUnzoomed()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // 200 pending rows give a landscape report of more than three pages.
        reports::TPreview p(PaginasPendientes(200), BibliotecaPreview());
        QVERIFY(p.IsBuilt());
        QVERIFY(p.PageCount() > 3);
        QCOMPARE(p.oWnd->windowTitle(), QStringLiteral("Previsualización de Impresión    TRANSACCIONES PENDIENTES"));
        QCOMPARE(p.PageIndicator(), QStringLiteral("Página 1 / %1").arg(p.PageCount()));
        QCOMPARE(p.oMeta1->File(), p.oDevice->aMeta.first());
        // The unzoomed one-page starting state has nothing to undo, so unzoom and one-page are off
        // and no scroll bar shows.
        QVERIFY(!p.oMenuUnZoom->isEnabled());
        QVERIFY(!p.oMenuOnePage->isEnabled());
        QVERIFY(!p.oVScroll->isVisible() && !p.oHScroll->isVisible());
    }

    void pagingBeepsAtTheEnds()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        reports::TPreview p(PaginasPendientes(200), BibliotecaPreview());
        const int n = p.PageCount();
        // Each step gives the operation, the page expected after it, and the running total of
        // beeps. Moving past either end, or jumping to the page already shown, beeps and stays
        // put.
        struct Paso {
            void (reports::TPreview::*op)();
            int pagina;
            int pitidos;
        };
        const Paso pasos[] = {
            {&reports::TPreview::PrevPage, 1, 1}, {&reports::TPreview::TopPage, 1, 2},
            {&reports::TPreview::NextPage, 2, 2}, {&reports::TPreview::BottomPage, n, 2},
            {&reports::TPreview::NextPage, n, 3}, {&reports::TPreview::BottomPage, n, 4},
            {&reports::TPreview::PrevPage, n - 1, 4}, {&reports::TPreview::TopPage, 1, 4},
        };
        for (const Paso& paso : pasos) {
            (p.*paso.op)();
            QCOMPARE(p.nPage, paso.pagina);
            QCOMPARE(desk.Beeps(), paso.pitidos);
            // The shown page file always follows nPage, which counts from 1 into aMeta.
            QCOMPARE(p.oMeta1->File(), p.oDevice->aMeta.at(p.nPage - 1));
        }
    }

    void twoPagesRefusedOnOnePageOrLandscape()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // Three portrait rows fit on one page, so there is no second page to show and the request
        // beeps.
        reports::TPreview unaPagina(PaginasVerticales(3), BibliotecaPreview());
        QCOMPARE(unaPagina.PageCount(), 1);
        unaPagina.TwoPages();
        QVERIFY(!unaPagina.lTwoPages);
        QCOMPARE(desk.Beeps(), 1);

        // Landscape pages are refused for the two-page view too, with a second beep.
        reports::TPreview apaisada(PaginasPendientes(200), BibliotecaPreview());
        QCOMPARE(apaisada.oDevice->GetOrientation(), 2);
        apaisada.TwoPages();
        QVERIFY(!apaisada.lTwoPages);
        QCOMPARE(desk.Beeps(), 2);
    }

    void twoPagesAndZoomExcludeEachOther()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // 250 portrait rows give at least three pages, so the second pane has a page at the top
        // and none at the end.
        reports::TPreview p(PaginasVerticales(250), BibliotecaPreview());
        QVERIFY(p.PageCount() >= 3);
        p.oWnd->show();
        p.TwoPages();
        QVERIFY(p.lTwoPages);
        QVERIFY(p.oMeta2->isVisible());
        QCOMPARE(p.oMeta2->File(), p.oDevice->aMeta.at(1));
        QVERIFY(p.oMenuOnePage->isEnabled() && !p.oMenuTwoPages->isEnabled());
        p.BottomPage();
        // On the last page the second pane is left empty; going back to the top refills it with
        // page 2.
        QVERIFY(!p.oMeta2->HasPage());
        p.TopPage();
        QCOMPARE(p.oMeta2->File(), p.oDevice->aMeta.at(1));

        // Zoom and the two-page view exclude each other: either one turns the other off, and
        // zooming hides the second pane.
        p.Zoom();
        QVERIFY(p.lZoom && !p.lTwoPages);
        QVERIFY(!p.oMeta2->isVisible());
        p.TwoPages();
        QVERIFY(p.lTwoPages && !p.lZoom);

        // A double click on the second page zooms into it.
        p.SetOrg2();
        QVERIFY(p.lZoom && !p.lTwoPages);
        QCOMPARE(p.nPage, 2);
        QCOMPARE(p.oMeta1->File(), p.oDevice->aMeta.at(1));
        // None of these mode changes beeped.
        QCOMPARE(desk.Beeps(), 0);
    }

    void zoomFactorAndScrollBars()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        reports::TPreview p(PaginasPendientes(100), BibliotecaPreview());
        p.oWnd->show();
        p.Zoom();
        // At factor 1 the zoomed page scrolls vertically in 20 steps and needs no horizontal bar.
        QCOMPARE(p.oVScroll->minimum(), 1);
        QCOMPARE(p.oVScroll->maximum(), 20);
        QVERIFY(p.oVScroll->isVisible());
        QVERIFY(!p.oHScroll->isVisible());
        QVERIFY(p.oMenuUnZoom->isEnabled() && !p.oMenuZoom->isEnabled());

        // Combo index 2 is factor 3, which scales the vertical range to 3 × 20 = 60, adds a
        // horizontal range of 60, and draws at 3 across and 6 down.
        p.oFactor->setCurrentIndex(2);
        QCOMPARE(p.nZFactor, 3);
        QCOMPARE(p.oVScroll->maximum(), 60);
        QCOMPARE(p.oHScroll->minimum(), 1);
        QCOMPARE(p.oHScroll->maximum(), 60);
        QVERIFY(p.oHScroll->isVisible());
        QCOMPARE(p.oMeta1->HorizontalFactor(), 3);
        QCOMPARE(p.oMeta1->VerticalFactor(), 6);
        QVERIFY(p.aFactor.at(2)->isChecked() && !p.aFactor.at(0)->isChecked());

        // A line down to position 2 shows the page from step x 2.
        p.oVScroll->setValue(1);
        // From position 1, one line down reaches 2. The step is nVertRes / 60 pixels by integer
        // division; for example 6000 gives 100, so the origin is 200 / 6000 × 10.
        p.oVScroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        const int paso = p.oDevice->nVertRes / 60;
        QCOMPARE(p.oMeta1->OriginY(), double(paso * 2) / p.oDevice->nVertRes * 10);
        // Home brings the view back to the top-left corner.
        p.CheckKey(Qt::Key_Home);
        QCOMPARE(p.oMeta1->OriginY(), 0.0);
        QCOMPARE(p.oVScroll->value(), 1);

        // Unzooming resets the factor, the combo, the checked factor action and the origin, and
        // hides both bars.
        p.Zoom();
        QVERIFY(!p.lZoom);
        QCOMPARE(p.nZFactor, 1);
        QCOMPARE(p.oFactor->currentText(), QStringLiteral("1"));
        QVERIFY(!p.oVScroll->isVisible() && !p.oHScroll->isVisible());
        QVERIFY(p.aFactor.at(0)->isChecked());
        QCOMPARE(p.oMeta1->OriginX(), 0.0);
    }

    void keysAndWheelPageWhenNotZoomed()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        reports::TPreview p(PaginasPendientes(200), BibliotecaPreview());
        // Unzoomed, PageDown and End change the page. A wheel delta of 120 with false steps back
        // one page, and with true goes to page 1.
        p.CheckKey(Qt::Key_PageDown);
        QCOMPARE(p.nPage, 2);
        p.CheckKey(Qt::Key_End);
        QCOMPARE(p.nPage, p.PageCount());
        p.CheckMouseWheel(false, 120);
        QCOMPARE(p.nPage, p.PageCount() - 1);
        p.CheckMouseWheel(true, 120);
        QCOMPARE(p.nPage, 1);
        p.CheckKey(Qt::Key_Up); // nothing unzoomed
        QCOMPARE(p.nPage, 1);
        QCOMPARE(desk.Beeps(), 0);
    }

    void printRangeChecks()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        reports::TPreview p(PaginasPendientes(200), BibliotecaPreview());
        const int n = p.PageCount();
        bool inicial = false;
        bool desdeMayor = true;
        bool hastaFuera = true;
        bool rangoBueno = false;
        desk.QueueDialog("PRINT", [&](kit::Dialog& d) {
            // On opening, both range fields are disabled, the last page defaults to the page count
            // and button 103 is checked.
            inicial = !d.Field(106)->isEnabled() && !d.Field(107)->isEnabled()
                      && d.Field(107)->text() == QString::number(n) && d.Button(103)->isChecked();
            d.Button(105)->click();
            QVERIFY(d.Field(106)->isEnabled());
            d.Field(106)->setText("2");
            d.Field(107)->setText("1");
            // A first page after the last and a last page past the end are both refused, each with
            // a beep, for two in all. The good range passes both checks.
            desdeMayor = d.Field(106)->RunCheck();
            d.Field(107)->setText(QString::number(n + 1));
            hastaFuera = d.Field(107)->RunCheck();
            d.Field(107)->setText(QString::number(n));
            rangoBueno = d.Field(106)->RunCheck() && d.Field(107)->RunCheck();
            // Button 102 closes the dialog without printing. PendingScripts then shows the script
            // was used.
            d.Button(102)->click();
        });
        p.PrintPage();
        QVERIFY(inicial);
        QVERIFY(!desdeMayor);
        QVERIFY(!hastaFuera);
        QVERIFY(rangoBueno);
        QCOMPARE(desk.Beeps(), 2);
        QVERIFY(!desk.PendingScripts());
    }

    void missingLibraryStopsWithItsName()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        auto device = PaginasPendientes(10);
        const QString pagina = device->aMeta.first();
        // With the library missing, the preview is not built, one box names the library's file,
        // and the device's page files are deleted all the same.
        reports::TPreview p(std::move(device), QStringLiteral("/nonexistent/Prev32.rcc"));
        QVERIFY(!p.IsBuilt());
        QCOMPARE(desk.Boxes().size(), 1);
        QCOMPARE(desk.Boxes().first().title, QStringLiteral("Error de impresion"));
        QCOMPARE(desk.Boxes().first().text, QStringLiteral("Prev32.rcc no encontrado, imposible continuar..."));
        QVERIFY(!QFileInfo::exists(pagina));
        p.Activate(); // returns at once
    }

    void closingReleasesThePagesAndEndsTheWait()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        auto device = PaginasVerticales(120);
        // The file list is copied before the device is moved into the preview.
        const QStringList paginas = device->aMeta;
        reports::TPreview p(std::move(device), BibliotecaPreview());
        p.Zoom();
        // Runs inside Activate's wait: it finds the open preview and calls Salir, which must end
        // the wait even while zoomed and delete every page file.
        QTimer::singleShot(0, [] {
            reports::TPreview* abierta = reports::TPreview::Open();
            QVERIFY(abierta);
            abierta->Salir();
        });
        p.Activate();
        QVERIFY(p.lExit);
        for (const QString& f : paginas)
            QVERIFY(!QFileInfo::exists(f));
    }
};

QTEST_MAIN(PreviewTest)
#include "tst_preview.moc"
