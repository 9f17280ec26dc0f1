// The preview's paging, two-page view, zoom, zoom factor and scrolling.
#include "kit/Sound.h"
#include "reports/Preview.h"
#include "reports/PreviewWindow.h"

#include <QAction>
#include <QComboBox>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>

namespace reports {

// The second view shows the page after nPage, or page 0 when secondShowsNext is false, as
// BottomPage passes at the last page.
void TPreview::AfterPageMove(bool secondShowsNext)
{
    ShowPage(oMeta1, nPage);
    oBar->update();
    if (lTwoPages) {
        ShowPage(oMeta2, secondShowsNext ? nPage + 1 : 0);
        oMeta2->update();
    }
    oMeta1->setFocus();
}

void TPreview::NextPage()
{
    // At the last page it beeps and stays: with 5 pages and nPage 5, nothing moves.
    if (nPage >= PageCount())
        return kit::Beep();
    ++nPage;
    AfterPageMove(true);
}

void TPreview::PrevPage()
{
    if (nPage == 1)
        return kit::Beep();
    --nPage;
    AfterPageMove(true);
}

void TPreview::TopPage()
{
    if (nPage == 1)
        return kit::Beep();
    nPage = 1;
    AfterPageMove(true);
}

void TPreview::BottomPage()
{
    if (nPage == PageCount())
        return kit::Beep();
    nPage = PageCount();
    AfterPageMove(false);
}

void TPreview::TwoPages(bool fromMenu)
{
    lTwoPages = !lTwoPages;
    if (lTwoPages) {
        // Two pages are refused for a single page or when the device is at least as wide as tall.
        // The flag is restored and a beep is given.
        if (PageCount() == 1 || oDevice->nHorzSize >= oDevice->nVertSize) {
            lTwoPages = false;
            kit::Beep();
            return;
        }
        // Zoom and two pages exclude each other. With lZoom true, Zoom(true) toggles it off and
        // its off branch does not call back here.
        if (lZoom)
            Zoom(true);
        SetButton(oTwoPages, "One_Page2", 28, 14);
        oMenuTwoPages->setEnabled(false);
        oMenuOnePage->setEnabled(true);
    } else {
        SetButton(oTwoPages, "Two_Pages2", 27, 13);
        oMenuTwoPages->setEnabled(true);
        oMenuOnePage->setEnabled(false);
    }
    if (fromMenu)
        oTwoPages->update();
    oWnd->update();
    PaintMeta();
}

void TPreview::SetBarRanges()
{
    // With zoom factor 2 both bars range 1 to 40. With factor 1 the vertical bar is 1 to 20 and
    // the horizontal bar is 0 to 0, so it is hidden.
    const int maximo = 20 * nZFactor;
    if (lZoom) {
        oVScroll->setRange(1, maximo);
        oHScroll->setRange(nZFactor > 1 ? 1 : 0, nZFactor > 1 ? maximo : 0);
    } else {
        oVScroll->setRange(0, 0);
        oHScroll->setRange(0, 0);
    }
    oVScroll->setVisible(oVScroll->maximum() > 0);
    oHScroll->setVisible(oHScroll->maximum() > 0);
}

void TPreview::Zoom(bool fromMenu)
{
    lZoom = !lZoom;
    if (lZoom) {
        if (lTwoPages)
            TwoPages(true);
        SetButton(oZoom, "Unzoom2", 26, 12);
        oMenuZoom->setEnabled(false);
        oMenuUnZoom->setEnabled(true);
        SetBarRanges();
        oMeta1->SetZoom(true);
        oMeta1->SetFactors(nZFactor, 2 * nZFactor);
    } else {
        SetButton(oZoom, "Zoom2", 25, 11);
        oMenuZoom->setEnabled(true);
        oMenuUnZoom->setEnabled(false);
        SetBarRanges();
        oMeta1->SetZoom(false);
        nZFactor = 1;
        for (QAction* a : aFactor)
            a->setChecked(a->data().toInt() == 1);
        // The blocker keeps the combo from emitting its change signal while it is reset to the
        // first entry.
        const QSignalBlocker quieto(oFactor.data());
        oFactor->setCurrentIndex(0);
    }
    if (fromMenu)
        oZoom->update();
    PaintMeta();
}

void TPreview::SetFactor(std::optional<int> factor)
{
    // Without a factor, the actions' data is renumbered 1 to n and the current nZFactor is
    // checked.
    if (!factor) {
        for (int i = 0; i < aFactor.size(); ++i)
            aFactor[i]->setData(i + 1);
        factor = nZFactor;
    }
    for (QAction* a : aFactor)
        a->setChecked(a->data().toInt() == *factor);
    oMeta1->SetFactors(nZFactor, 2 * nZFactor);
    if (lZoom)
        SetBarRanges();
    oMeta1->setFocus();
}

void TPreview::Scroll(QScrollBar* bar, int size, bool vertical, int kind, bool pageStep, int thumb)
{
    // The bar has already moved by its own step (its value follows once the handler has run).
    if (kind == 1 ? bar->sliderPosition() <= bar->minimum() : bar->sliderPosition() > bar->maximum())
        return;
    // Example with nVertRes 2400 and maximum 20: paso is 120. A line down at slider 5 gives desde
    // = 120 × 5 = 600, so origen = 600 / 2400 × 10 = 2.5. A page step moves 20 / 10 = 2.
    const int maximo = std::max(1, bar->maximum());
    const int paso = size / maximo;
    int delta = pageStep ? maximo / 10 : 1;
    if (kind == 1)
        delta = -delta;
    // Kind 0 is a thumb drag: the bar jumps to the thumb and no step is added.
    if (kind == 0) {
        bar->setValue(thumb);
        delta = 0;
    }
    const int desde = std::clamp(paso * (bar->sliderPosition() + delta - 1), 0, size);
    // The origin is expressed in tenths of the page, from 0 to 10.
    const double origen = double(desde) / size * 10;
    if (vertical)
        oMeta1->SetOrigin(std::nullopt, origen);
    else
        oMeta1->SetOrigin(origen, std::nullopt);
}

void TPreview::VScroll(int kind, bool pageStep, int thumb)
{
    Scroll(oVScroll, oDevice->nVertRes, true, kind, pageStep, thumb);
}

void TPreview::HScroll(int kind, bool pageStep, int thumb)
{
    Scroll(oHScroll, oDevice->nHorzRes, false, kind, pageStep, thumb);
}

void TPreview::SetOrg1()
{
    // Toggles zoom on the first view.
    Zoom(true);
}

void TPreview::SetOrg2()
{
    // Does nothing when the second view holds no page. Otherwise its page becomes the first view's
    // page and nPage advances. Zoom(true) then turns zoom on, which switches two pages off.
    if (!oMeta2->HasPage())
        return;
    oMeta1->SetFile(oMeta2->File(), oDevice->nHorzRes, oDevice->nVertRes);
    ++nPage;
    oBar->update();
    Zoom(true);
}

} // namespace reports
