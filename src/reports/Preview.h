#pragma once
// The print preview of a rendered report: page views, paging, two pages, zoom, printer choice and
// printing. Its strings, bitmaps, cursor, icon and dialogs come from the preview library, a resource
// file loaded by name at run time (its files under ":/preview").
#include "kit/MetaFileView.h"
#include "kit/PrinterDevice.h"
#include "kit/ResourceLibrary.h"
#include "reports/PreviewWindow.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QMainWindow;
class QMenuBar;
class QScrollBar;
class QToolButton;
class QWidget;

namespace kit {
class Dialog;
}

namespace reports {

inline constexpr char kBibliotecaPreview[] = "Prev32.rcc";
// The preview library beside the program.
QString RutaBibliotecaPreview();

class TPreview {
public:
    // New: the preview of `device`'s pages, with the library at `resFile`. IsBuilt() is false when
    // the library could not be loaded (the user was told; the device is released).
    TPreview(std::unique_ptr<kit::PrinterDevice> device, const QString& resFile);
    ~TPreview();
    TPreview(const TPreview&) = delete;
    TPreview& operator=(const TPreview&) = delete;

    bool IsBuilt() const { return oWnd != nullptr; }
    // Shows the window maximised; for a modal device waits until it has closed.
    void Activate();
    // The exit button: closes the window.
    void Salir();

    // Paging, views, zoom factor and scrolling.
    void NextPage();
    void PrevPage();
    void TopPage();
    void BottomPage();
    void TwoPages(bool fromMenu = false);
    void Zoom(bool fromMenu = false);
    void SetFactor(std::optional<int> factor = std::nullopt);
    void VScroll(int kind, bool pageStep = false, int thumb = 0);
    void HScroll(int kind, bool pageStep = false, int thumb = 0);
    void SetOrg1();
    void SetOrg2();
    void PaintMeta();
    void CheckKey(int key);
    void CheckMouseWheel(bool middleHeld, int delta);

    // The Word (false) and PDF (true) buttons: the pages saved through the word processor.
    void SaveAs(bool pdf);
    // The e-mail button: the pages converted to a document in the current folder, then the e-mail form.
    void GeneraEmail();

    // Printing and the printer choice.
    void PrintPage();
    void PrintPrv(kit::Dialog* dialog, int option, int first, int last);
    void ChangePrinter(const QString& printer);

    int PageCount() const { return oDevice ? int(oDevice->aMeta.size()) : 0; }
    // The page indicator as the bar draws it.
    QString PageIndicator() const;

    // The preview window on screen (the last one opened), or null.
    static TPreview* Open();

    // Data of the preview.
    QPointer<PreviewWindow> oWnd;
    QWidget* oBar = nullptr;
    std::unique_ptr<kit::PrinterDevice> oDevice;
    QPointer<kit::MetaFileView> oMeta1;
    QPointer<kit::MetaFileView> oMeta2;
    QPointer<QComboBox> oFactor;
    QPointer<QComboBox> oPrinters;
    QPointer<QToolButton> oTwoPages;
    QPointer<QToolButton> oZoom;
    QPointer<QScrollBar> oVScroll;
    QPointer<QScrollBar> oHScroll;
    QAction* oMenuZoom = nullptr;
    QAction* oMenuTwoPages = nullptr;
    QAction* oMenuUnZoom = nullptr;
    QAction* oMenuOnePage = nullptr;
    QList<QAction*> aFactor;
    QString cResFile;
    QStringList aPrinters;
    QString cPrinter;
    int nPage = 1;
    int nZFactor = 1;
    bool lTwoPages = false;
    bool lZoom = false;
    bool lExit = false;
    QString cPageNum;

private:
    friend class PreviewWindow;
    void BuildWindow();
    void BuildButtonBar();
    QMenuBar* BuildMenu();
    void BuildViews();
    void BuildCombos();
    void WireScrollBars();
    void OnClose();
    void ShowPage(kit::MetaFileView* view, int page);
    void AfterPageMove(bool secondShowsNext);
    void SetBarRanges();
    void SetButton(QToolButton* button, const char* bitmap, int help, int tip);
    void Scroll(QScrollBar* bar, int size, bool vertical, int kind, bool pageStep, int thumb);
    QString Text(int id) const;

    kit::ResourceLibrary library_;
};

// Shows `device`'s pages in a preview and returns once it is closed (the device is released then).
void RPreview(std::unique_ptr<kit::PrinterDevice> device);

} // namespace reports
