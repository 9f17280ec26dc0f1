/*
 * Shows a print device's recorded pages (the aMeta files) in a PreviewWindow. Construction loads
 * the preview resource library, then builds the menu, the button bar, two page views, two combos
 * and the scroll bars. Menu items, buttons, keys and the wheel lead to the same page, zoom and
 * factor methods, and PaintMeta lays the views out for one or two pages. Activate shows the window
 * maximised and, for a modal device, waits in a local event loop until it closes. OnClose releases
 * the page files, ends the device and sets lExit, so teardown runs once.
 */
#include "reports/Preview.h"

#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/Guarded.h"
#include "kit/MessageBoxes.h"
#include "kit/Report.h"
#include "kit/ResourceStrings.h"
#include "reports/PreviewWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QFileInfo>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>

namespace reports {

namespace {

// Pixel sizes. The page views start at y 40, just below the 36-pixel bar.
constexpr int kBarHeight = 36;
constexpr int kButtonSize = 30;
constexpr int kGroupGap = 8;
constexpr int kScrollBarWidth = 16;

QIcon Icono(const char* bitmap)
{
    return QIcon(kit::Bitmap(QString::fromLatin1(bitmap), kit::kPreviewRoot));
}

// The preview is owned by the active modal widget when there is one, so it stacks above it;
// otherwise by the active window, which may be null.
QWidget* VentanaDuena()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

QString RutaBibliotecaPreview()
{
    return kit::ResourceLibrary::BesideProgram(QString::fromLatin1(kBibliotecaPreview));
}

TPreview::TPreview(std::unique_ptr<kit::PrinterDevice> device, const QString& resFile)
    : oDevice(std::move(device)), cResFile(resFile), library_(resFile)
{
    aPrinters = kit::PrinterNames();
    // When the device names no printer, the default printer name is used.
    cPrinter = oDevice->cPrinter.isEmpty() ? kit::DefaultPrinterName() : oDevice->cPrinter;
    BuildWindow();
}

TPreview::~TPreview()
{
    // Disconnecting first keeps the closed signal from calling OnClose on a preview that is being
    // destroyed. The device's End also runs here, even if OnClose already called it.
    if (oWnd) {
        oWnd->disconnect();
        delete oWnd.data();
    }
    if (oDevice)
        oDevice->End();
}

QString TPreview::Text(int id) const
{
    return kit::ResourceString(id, kit::kPreviewRoot);
}

void TPreview::BuildWindow()
{
    // Without the library no window is made, and the device is ended before returning.
    if (!library_.Load()) {
        kit::ShowStop(QFileInfo(cResFile).fileName() + QStringLiteral(" no encontrado, imposible continuar..."),
                      QStringLiteral("Error de impresion"));
        oDevice->End();
        return;
    }
    oWnd = new PreviewWindow(*this, VentanaDuena());
    oWnd->setWindowTitle(QStringLiteral("Previsualización de Impresión    ") + oDevice->cDocument);
    const QIcon icono = QApplication::windowIcon();
    // The application's icon when one is set, else the "Print" bitmap.
    oWnd->setWindowIcon(icono.isNull() ? Icono("Print") : icono);
    QFont fuente = QApplication::font();
    fuente.setPixelSize(12);
    oWnd->setFont(fuente);
    oWnd->setMenuBar(BuildMenu());
    QPalette colores = oWnd->Desk()->palette();
    colores.setColor(QPalette::Window, QColor(192, 192, 192));
    oWnd->Desk()->setPalette(colores);
    oWnd->Desk()->setAutoFillBackground(true);
    // Resource string 19 is the prefix that PageIndicator puts before "n / total".
    cPageNum = Text(19);
    BuildButtonBar();
    auto* mensaje = new QLabel(Text(3));
    mensaje->setAlignment(Qt::AlignCenter);
    oWnd->statusBar()->addWidget(mensaje, 1);
    BuildViews();
    SetFactor();
    BuildCombos();
    WireScrollBars();
    QObject::connect(oWnd.data(), &PreviewWindow::closed, oWnd.data(), [this] { OnClose(); });
}

void TPreview::SetButton(QToolButton* button, const char* bitmap, int help, int tip)
{
    button->setIcon(Icono(bitmap));
    button->setStatusTip(Text(help));
    button->setToolTip(kit::ResourceStringPlain(tip, kit::kPreviewRoot));
}

void TPreview::BuildButtonBar()
{
    auto* bar = new PreviewBar(oWnd->Desk(), [this](QPainter& p) {
        p.setFont(oWnd->font());
        p.setPen(Qt::black);
        // Every label shares one baseline, 7 pixels below the bar's top plus the font's ascent.
        const int base = 7 + p.fontMetrics().ascent();
        p.drawText(363, base, QStringLiteral("Zoom:"));
        if (PageCount() > 0)
            p.drawText(460, base, PageIndicator());
        // The printer combo starts at column 750: the label takes a smaller size when the face is wide.
        const QString etiqueta = QStringLiteral("Selección de Impresora:");
        QFont fuente = oWnd->font();
        // The label must fit 116 pixels (750 - 630 - 4). The font shrinks a pixel at a time until
        // it fits, stopping at 8 pixels.
        while (fuente.pixelSize() > 8 && QFontMetrics(fuente).horizontalAdvance(etiqueta) > 750 - 630 - 4)
            fuente.setPixelSize(fuente.pixelSize() - 1);
        p.setFont(fuente);
        p.drawText(630, base, etiqueta);
    });
    bar->setObjectName(QStringLiteral("bar"));
    oBar = bar;
    struct Boton {
        const char* bitmap;
        void (TPreview::*accion)();
        bool gap;
        int help;
        int tip;
        const char* helpText;
        const char* tipText;
    };
    // A help id of 0 means the button's texts come from helpText and tipText rather than resource
    // strings. gap adds 8 pixels before a group.
    const Boton botones[] = {
        {"Top2", &TPreview::TopPage, false, 21, 7, nullptr, nullptr},
        {"Previous2", &TPreview::PrevPage, false, 22, 8, nullptr, nullptr},
        {"Next2", &TPreview::NextPage, false, 23, 9, nullptr, nullptr},
        {"Bottom2", &TPreview::BottomPage, false, 24, 10, nullptr, nullptr},
        {"Zoom2", nullptr, true, 25, 11, nullptr, nullptr},
        {"Two_Pages2", nullptr, false, 27, 13, nullptr, nullptr},
        {"Printer2", &TPreview::PrintPage, true, 29, 15, nullptr, nullptr},
        {"emailattach", &TPreview::GeneraEmail, false, 0, 0, "ENVIAR ARCHIVO POR E-MAIL", "Agrega el Archivo a un E-mail"},
        {"word", nullptr, false, 0, 0, "EXPORTAR A WORD", "Exportar el Archivo al Word"},
        {"acrobat", nullptr, false, 0, 0, "EXPORTAR EL ARCHVO CON FORMATO PDF", "Exportar el Archivo con Formato PDF"},
        {"Exit2", &TPreview::Salir, true, 30, 16, nullptr, nullptr},
    };
    // Trace: Top, Previous, Next and Bottom sit at 2, 32, 62 and 92. The gap puts Zoom at 130 and
    // Two_Pages at 160. Printer follows at 198, the e-mail, Word and PDF buttons at 228, 258 and
    // 288, and Exit at 326.
    int x = 2;
    for (const Boton& b : botones) {
        if (b.gap)
            x += kGroupGap;
        auto* boton = new QToolButton(bar);
        boton->setObjectName(QString::fromLatin1(b.bitmap));
        boton->setGeometry(x, 3, kButtonSize, kButtonSize);
        boton->setAutoRaise(true);
        boton->setIconSize(QSize(24, 24));
        boton->setCursor(Qt::PointingHandCursor);
        if (b.help)
            SetButton(boton, b.bitmap, b.help, b.tip);
        else {
            boton->setIcon(Icono(b.bitmap));
            boton->setStatusTip(QString::fromUtf8(b.helpText));
            boton->setToolTip(QString::fromUtf8(b.tipText));
        }
        x += kButtonSize;
        std::function<void()> accion;
        // Buttons without a member pointer are matched by bitmap name, because Zoom, TwoPages and
        // SaveAs take arguments.
        if (b.accion)
            accion = [this, f = b.accion] { (this->*f)(); };
        else if (QByteArray(b.bitmap) == "Zoom2")
            accion = [this] { Zoom(); };
        else if (QByteArray(b.bitmap) == "Two_Pages2")
            accion = [this] { TwoPages(); };
        else if (QByteArray(b.bitmap) == "word")
            accion = [this] { SaveAs(false); };
        else if (QByteArray(b.bitmap) == "acrobat")
            accion = [this] { SaveAs(true); };
        kit::Wire(boton, accion, kit::Click::Silent, QStringLiteral("preview"));
        // The Zoom and Two_Pages buttons are kept in members for later use.
        if (QByteArray(b.bitmap) == "Zoom2")
            oZoom = boton;
        if (QByteArray(b.bitmap) == "Two_Pages2")
            oTwoPages = boton;
    }
}

QMenuBar* TPreview::BuildMenu()
{
    auto* menu = new QMenuBar;
    // Every menu action runs through kit::RunHandled with the "preview" tag.
    const auto item = [this](QMenu* m, int texto, int ayuda, const char* bitmap, std::function<void()> accion) {
        QAction* a = m->addAction(Icono(bitmap), Text(texto));
        a->setStatusTip(Text(ayuda));
        QObject::connect(a, &QAction::triggered, m, [accion] { kit::RunHandled(QStringLiteral("preview"), accion); });
        return a;
    };
    QMenu* archivo = menu->addMenu(Text(17));
    item(archivo, 15, 29, "Printer2", [this] { PrintPage(); });
    archivo->addSeparator();
    item(archivo, 16, 30, "Exit2", [this] { Salir(); });

    QMenu* paginas = menu->addMenu(Text(18));
    item(paginas, 7, 21, "Top2", [this] { TopPage(); });
    item(paginas, 8, 22, "Previous2", [this] { PrevPage(); });
    item(paginas, 9, 23, "Next2", [this] { NextPage(); });
    item(paginas, 10, 24, "Bottom2", [this] { BottomPage(); });
    paginas->addSeparator();
    oMenuZoom = item(paginas, 11, 25, "Zoom2", [this] { Zoom(true); });
    // Zoom and UnZoom both call Zoom(true); only UnZoom starts disabled.
    oMenuUnZoom = item(paginas, 12, 26, "UnZoom2", [this] { Zoom(true); });
    oMenuUnZoom->setEnabled(false);
    QMenu* factor = paginas->addMenu(QStringLiteral("&Factor"));
    factor->menuAction()->setStatusTip(Text(32));
    for (int n = 1; n <= 9; ++n) {
        QAction* a = factor->addAction(QStringLiteral("&%1").arg(n));
        a->setCheckable(true);
        a->setStatusTip(QStringLiteral("Factor %1").arg(n));
        QObject::connect(a, &QAction::triggered, factor, [this, a] {
            const int n = a->data().toInt();
            // The blocker stops the combo's index change from running SetFactor a second time.
            const QSignalBlocker quieto(oFactor.data());
            oFactor->setCurrentIndex(n - 1);
            nZFactor = n;
            SetFactor(nZFactor);
        });
        aFactor << a;
    }
    paginas->addSeparator();
    oMenuTwoPages = item(paginas, 13, 27, "Two_pages2", [this] { TwoPages(true); });
    oMenuOnePage = item(paginas, 14, 28, "One_page2", [this] { TwoPages(true); });
    oMenuOnePage->setEnabled(false);
    return menu;
}

void TPreview::BuildViews()
{
    QCursor lupa(kit::Bitmap(QStringLiteral("search"), kit::kPreviewRoot));
    const auto vista = [&] {
        auto* v = new kit::MetaFileView(oWnd->Desk());
        v->setCursor(lupa);
        return v;
    };
    oMeta1 = vista();
    oMeta1->setObjectName(QStringLiteral("oMeta1"));
    // oMeta1 shows page 1 and alone takes keys and the wheel. oMeta2 gets page 0, which shows
    // nothing, and stays hidden until two-page layout.
    ShowPage(oMeta1, 1);
    oMeta1->onDoubleClick = [this] { SetOrg1(); };
    oMeta1->onKey = [this](int key, Qt::KeyboardModifiers) { CheckKey(key); };
    oMeta1->onWheel = [this](Qt::MouseButtons b, int delta) { CheckMouseWheel(b & Qt::MiddleButton, delta); };
    oMeta2 = vista();
    oMeta2->setObjectName(QStringLiteral("oMeta2"));
    ShowPage(oMeta2, 0);
    oMeta2->onDoubleClick = [this] { SetOrg2(); };
    oMeta2->hide();
}

void TPreview::BuildCombos()
{
    oFactor = new QComboBox(oBar);
    oFactor->setObjectName(QStringLiteral("factor"));
    for (int n = 1; n <= 9; ++n)
        oFactor->addItem(QString::number(n));
    oFactor->setGeometry(400, 3, 35, 24);
    // Index -1 (a cleared combo) is ignored; item n-1 gives factor n.
    QObject::connect(oFactor.data(), &QComboBox::currentIndexChanged, oFactor.data(), [this](int index) {
        if (index < 0)
            return;
        nZFactor = index + 1;
        kit::RunHandled(QStringLiteral("preview"), [this] { SetFactor(nZFactor); });
    });
    oPrinters = new QComboBox(oBar);
    oPrinters->setObjectName(QStringLiteral("printers"));
    oPrinters->addItems(aPrinters);
    // A printer not in the list gives indexOf -1, which max turns into the first entry.
    oPrinters->setCurrentIndex(std::max(0, int(aPrinters.indexOf(cPrinter))));
    oPrinters->setGeometry(750, 3, 250, 24);
    // textActivated fires only on a user's choice, not on the setCurrentIndex above.
    QObject::connect(oPrinters.data(), &QComboBox::textActivated, oPrinters.data(), [this](const QString& name) {
        kit::RunHandled(QStringLiteral("preview"), [this, name] { ChangePrinter(name); });
    });
}

void TPreview::WireScrollBars()
{
    oVScroll = new QScrollBar(Qt::Vertical, oWnd->Desk());
    oHScroll = new QScrollBar(Qt::Horizontal, oWnd->Desk());
    for (QScrollBar* bar : {oVScroll.data(), oHScroll.data()}) {
        bar->setRange(0, 0);
        bar->setPageStep(1);
        bar->setSingleStep(1);
        bar->hide();
        const bool vertical = bar == oVScroll.data();
        // Back steps pass kind 1 and forward steps kind 2, with page set for page steps; other
        // actions are ignored. A released drag passes kind 0 with the slider position.
        QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, vertical](int action) {
            const auto scroll = [&](int kind, bool page) { vertical ? VScroll(kind, page) : HScroll(kind, page); };
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub: scroll(1, false); break;
            case QAbstractSlider::SliderSingleStepAdd: scroll(2, false); break;
            case QAbstractSlider::SliderPageStepSub: scroll(1, true); break;
            case QAbstractSlider::SliderPageStepAdd: scroll(2, true); break;
            default: break;
            }
        });
        QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [this, bar, vertical] {
            vertical ? VScroll(0, false, bar->sliderPosition()) : HScroll(0, false, bar->sliderPosition());
        });
    }
}

QString TPreview::PageIndicator() const
{
    return cPageNum + QString::number(nPage) + QStringLiteral(" / ") + QString::number(PageCount());
}

void TPreview::ShowPage(kit::MetaFileView* view, int page)
{
    // Pages are numbered from 1. Any page outside 1..PageCount gets an empty file, as when
    // two-page layout reaches nPage + 1 past the last page.
    const bool existe = page >= 1 && page <= PageCount();
    view->SetFile(existe ? oDevice->aMeta.at(page - 1) : QString(), oDevice->nHorzRes, oDevice->nVertRes);
}

void TPreview::Activate()
{
    if (!IsBuilt())
        return;
    // Maximised; the whole screen's work area where no window manager maximises it.
    if (QScreen* pantalla = oWnd->screen())
        oWnd->setGeometry(pantalla->availableGeometry());
    oWnd->showMaximized();
    PaintMeta();
    // With no device, or one that is not modal, Activate returns right after showing.
    if (!oDevice || !oDevice->lPrvModal)
        return;
    QEventLoop espera;
    QObject::connect(oWnd.data(), &PreviewWindow::closed, &espera, &QEventLoop::quit);
    // The loop is skipped when the window has already closed, since its closed signal would not
    // come again.
    if (!lExit)
        espera.exec();
}

void TPreview::Salir()
{
    if (oWnd)
        oWnd->close();
}

void TPreview::OnClose()
{
    // lExit makes teardown run once. The views drop their files before the device ends.
    if (lExit)
        return;
    if (oMeta1)
        oMeta1->SetFile({}, 1, 1);
    if (oMeta2)
        oMeta2->SetFile({}, 1, 1);
    if (oDevice)
        oDevice->End();
    oWnd->hide();
    // deleteLater, because OnClose runs from the window's own closed signal.
    oWnd->deleteLater();
    lExit = true;
}

TPreview* TPreview::Open()
{
    const QWidgetList ventanas = QApplication::topLevelWidgets();
    // Searches top-level widgets from the end of the list and returns the first visible preview
    // window found.
    for (auto it = ventanas.rbegin(); it != ventanas.rend(); ++it)
        if (auto* w = qobject_cast<PreviewWindow*>(*it); w && w->isVisible())
            return &w->Preview();
    return nullptr;
}

void TPreview::PaintMeta()
{
    if (!oWnd || !oMeta1 || oWnd->isMinimized())
        return;
    QWidget* desk = oWnd->Desk();
    oBar->setGeometry(0, 0, desk->width(), kBarHeight);
    const int W = desk->width();
    const int H = desk->height() + oWnd->statusBar()->height();
    // At 120 dpi or more, 100 pixels are kept for the bars instead of 80.
    const int allowance = desk->logicalDpiY() >= 120 ? 100 : 80;
    if (!lTwoPages) {
        const bool apaisada = oDevice->nHorzSize >= oDevice->nVertSize;
        // Trace with W 1000, H 700, 96 dpi, portrait and no zoom: k is 0.4 and h is 610. Then a is
        // 228, and the view spans x 272 to 728, y 40 to 610. With zoom, w is 980 and a is 460.6,
        // so x runs from 29 to 950.
        const double k = lZoom ? 0.47 : (apaisada ? 0.8 : 0.4);
        const int w = lZoom ? W - 20 : W;
        const int h = H - (lZoom && nZFactor > 1 ? 20 : 0) - 10 - allowance;
        const double a = lZoom ? w * k : (h - 40) * k;
        const int left = std::max(int(w / 2 - a), 10);
        const int right = std::min(int(w / 2 + a), w - 20);
        oMeta1->setGeometry(QRect(QPoint(left, 40), QPoint(right, h)));
        oMeta2->hide();
        oMeta1->update();
    } else {
        const int w = W;
        const int h = H - 10 - allowance;
        // Each page is limited by height and by a quarter of the width. With W 1000 and h 610, a
        // is min(228, 235) = 228, so the pages span 22..478 and 522..978.
        const double a = std::min((h - 40) * 0.4, (w - 60) / 4.0);
        const QRect primera(QPoint(int(w / 4 - a), 40), QPoint(int(w / 4 + a), h));
        oMeta1->setGeometry(primera);
        oMeta2->setGeometry(primera.translated(w / 2, 0));
        ShowPage(oMeta2, nPage + 1);
        oMeta1->update();
        oMeta2->show();
    }
    // The scroll bars sit on the right and bottom edges under the button bar, sized again on every
    // layout.
    oVScroll->setGeometry(W - kScrollBarWidth, kBarHeight, kScrollBarWidth, desk->height() - kBarHeight - kScrollBarWidth);
    oHScroll->setGeometry(0, desk->height() - kScrollBarWidth, W - kScrollBarWidth, kScrollBarWidth);
    oMeta1->setFocus();
}

void TPreview::CheckKey(int key)
{
    switch (key) {
    case Qt::Key_Home:
        // Unzoomed, Home and End jump to the first or last page; zoomed, they scroll both bars to
        // one end.
        if (!lZoom)
            return TopPage();
        oVScroll->setValue(oVScroll->minimum());
        oHScroll->setValue(oHScroll->minimum());
        oMeta1->SetOrigin(0, 0);
        return;
    case Qt::Key_End:
        if (!lZoom)
            return BottomPage();
        oVScroll->setValue(oVScroll->maximum());
        oHScroll->setValue(oHScroll->maximum());
        oMeta1->SetOrigin(8, 8);
        return;
    case Qt::Key_PageUp:
        return lZoom ? oVScroll->triggerAction(QAbstractSlider::SliderPageStepSub) : PrevPage();
    case Qt::Key_PageDown:
        return lZoom ? oVScroll->triggerAction(QAbstractSlider::SliderPageStepAdd) : NextPage();
    case Qt::Key_Up:
        if (lZoom)
            oVScroll->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return;
    case Qt::Key_Down:
        if (lZoom)
            oVScroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return;
    case Qt::Key_Left:
        if (lZoom)
            oHScroll->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return;
    case Qt::Key_Right:
        // Right steps only when the horizontal bar has room to scroll.
        if (lZoom && oHScroll->maximum() > 0)
            oHScroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return;
    default:
        return;
    }
}

void TPreview::CheckMouseWheel(bool middleHeld, int delta)
{
    const bool adelante = delta > 0;
    // Unzoomed, the wheel turns pages, and holding the middle button jumps to the first or last
    // page. Zoomed, it scrolls the vertical bar and stops at either end.
    if (!lZoom) {
        if (middleHeld)
            adelante ? TopPage() : BottomPage();
        else
            adelante ? PrevPage() : NextPage();
        return;
    }
    QScrollBar* bar = oVScroll;
    if (adelante && bar->value() > bar->minimum())
        bar->triggerAction(middleHeld ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderSingleStepSub);
    else if (!adelante && bar->value() < bar->maximum())
        bar->triggerAction(middleHeld ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderSingleStepAdd);
}

void RPreview(std::unique_ptr<kit::PrinterDevice> device)
{
    // When the device is not modal, Activate returns after showing, and leaving this function
    // destroys the preview and its window.
    TPreview preview(std::move(device), RutaBibliotecaPreview());
    preview.Activate();
}

} // namespace reports
