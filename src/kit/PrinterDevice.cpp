/*
 * Keeps the run's printer choice and builds PrinterDevice objects. ForPrinter takes the page
 * layout from the printer's default paper, or A4 when it has none, and derives the printable sizes
 * at kResolution. It also makes a private temporary folder. BeginPage and EndPage pairs record
 * each page into page_ and save it as a numbered file listed in aMeta; End or the destructor
 * deletes that folder. PrintPages later replays chosen page files through PlayPageFile into one
 * QPrinter job.
 */
#include "kit/PrinterDevice.h"

#include "kit/Guarded.h"

#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace kit {

namespace {

// The kit's choice of printer for the run (empty: none made yet).
QString& ChosenPrinter()
{
    // A function-local static: it lives for the whole run and stays empty until
    // SetDefaultPrinterName is called.
    static QString chosen;
    return chosen;
}

QPageLayout LayoutOf(const QString& printer)
{
    QPageSize size(QPageSize::A4);
    if (!printer.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
        if (!info.isNull() && info.defaultPageSize().isValid())
            size = info.defaultPageSize();
    }
    // Zero margins make the paint rectangle the whole sheet: A4 at 300 dpi becomes about 2480 x
    // 3508 device pixels.
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

QStringList PrinterNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString DefaultPrinterName()
{
    const QStringList names = PrinterNames();
    // The run's choice wins only while that printer is still installed; otherwise the system
    // default, then the first installed printer, is used.
    if (!ChosenPrinter().isEmpty() && names.contains(ChosenPrinter()))
        return ChosenPrinter();
    const QString system = QPrinterInfo::defaultPrinterName();
    if (!system.isEmpty())
        return system;
    return names.isEmpty() ? QString() : names.first();
}

void SetDefaultPrinterName(const QString& name)
{
    ChosenPrinter() = name;
}

std::unique_ptr<PrinterDevice> PrinterDevice::ForPrinter(const QString& printer, const QString& document)
{
    std::unique_ptr<PrinterDevice> device(new PrinterDevice);
    device->cPrinter = printer;
    device->cDocument = document;
    device->layout_ = LayoutOf(printer);
    // ApplyLayout must follow every change of layout_, so that nHorzRes, nVertRes and the
    // millimetre sizes match the paper.
    device->ApplyLayout();
    // QTemporaryDir replaces the trailing X's with random characters, so each device gets a folder
    // of its own.
    device->folder_ = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("quorvane-pages-XXXXXX")));
    if (!device->folder_->isValid())
        throw Error(QStringLiteral("Cannot make the folder of the page files: ") + device->folder_->errorString());
    return device;
}

PrinterDevice::~PrinterDevice()
{
    End();
}

void PrinterDevice::ApplyLayout()
{
    const QRectF mm = layout_.paintRect(QPageLayout::Millimeter);
    nHorzSize = mm.width();
    nVertSize = mm.height();
    const QRect px = layout_.paintRectPixels(kResolution);
    nHorzRes = px.width();
    nVertRes = px.height();
}

int PrinterDevice::GetOrientation() const
{
    return layout_.orientation() == QPageLayout::Landscape ? 2 : 1;
}

void PrinterDevice::SetOrientation(QPageLayout::Orientation orientation)
{
    layout_.setOrientation(orientation);
    ApplyLayout();
}

void PrinterDevice::BeginPage(QPainter& painter)
{
    page_ = QPicture();
    // The bounding rectangle is set to the whole page, so the saved picture spans the full page
    // and not only what was drawn on it.
    page_.setBoundingRect(QRect(0, 0, nHorzRes, nVertRes));
    painter.begin(&page_);
}

void PrinterDevice::EndPage(QPainter& painter)
{
    painter.end();
    // Names follow the page count, padded to five digits: the third page becomes page00003.qpic,
    // so the names also sort in page order.
    const QString file = QDir(folder_->path()).filePath(QStringLiteral("page%1.qpic").arg(aMeta.size() + 1, 5, 10, QLatin1Char('0')));
    if (!page_.save(file))
        throw Error(QStringLiteral("Cannot write the page file ") + file);
    page_ = QPicture();
    // The name joins aMeta only after a successful save, so a throw leaves aMeta listing written
    // files only.
    aMeta << file;
}

void PrinterDevice::End()
{
    // Resetting the QTemporaryDir removes the folder and its files. Clearing aMeta drops the names
    // of the deleted files, and a second call finds nothing left to do.
    folder_.reset();
    aMeta.clear();
}

bool PlayPageFile(QPainter& painter, const QString& file, const QRectF& target, int pageWidth, int pageHeight)
{
    QPicture picture;
    if (!picture.load(file))
        return false;
    // save/restore keeps the page's transform and clip from reaching the caller's later drawing.
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / pageWidth, target.height() / pageHeight);
    // Clipped to the page, so drawing outside the page's own rectangle never spills onto the
    // target's surroundings.
    painter.setClipRect(QRect(0, 0, pageWidth, pageHeight));
    picture.play(&painter);
    painter.restore();
    return true;
}

bool PrintPages(const PrinterDevice& device, const QList<int>& pages, const QString& printer, QString* failure)
{
    const auto fail = [&](const QString& why) {
        if (failure)
            *failure = why;
        return false;
    };
    // Out-of-range numbers are dropped, while duplicates and order are kept: pages {0, 2, 9, 2} on
    // a 3-page device print page 2 twice.
    QList<int> printable;
    for (int page : pages)
        if (page >= 1 && page <= device.aMeta.size())
            printable << page;
    // A job is never started without a page: it would come out as a blank sheet.
    if (printable.isEmpty())
        return fail(QStringLiteral("No page to print"));
    // Checked before any QPrinter is made, so an unknown printer never starts a job.
    if (printer.isEmpty() || QPrinterInfo::printerInfo(printer).isNull())
        return fail(QStringLiteral("No such printer: ") + printer);
    QPrinter job(QPrinter::HighResolution);
    job.setPrinterName(printer);
    // A page file's texts are played for the picture's own resolution: the job gets it too (the
    // output stays vector, so nothing is lost).
    job.setResolution(QPicture().logicalDpiY());
    job.setDocName(device.cDocument);
    job.setPageOrientation(device.GetOrientation() == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The pages carry their own margins: each is played into the whole printable area, that is the
    // sheet less only what the printer cannot reach.
    job.setFullPage(true);
    // The printer's minimum margins are applied to the full page, which gives the area the
    // existing comment describes.
    job.setPageMargins(job.pageLayout().minimumMargins(), job.pageLayout().units());
    QPainter painter;
    if (!painter.begin(&job))
        return fail(QStringLiteral("The print service refused the job"));
    bool first = true;
    for (int page : printable) {
        // newPage only between pages, so the job ends without a trailing blank sheet.
        if (!first)
            job.newPage();
        first = false;
        // The area is read per page, in the job's own resolution, and each page file is scaled
        // from nHorzRes x nVertRes into it.
        const QRect area = job.pageLayout().paintRectPixels(job.resolution());
        PlayPageFile(painter, device.aMeta.at(page - 1), QRectF(area), device.nHorzRes, device.nVertRes);
    }
    painter.end();
    // The state is checked after end(), when the service has taken or refused the job.
    if (job.printerState() == QPrinter::Error || job.printerState() == QPrinter::Aborted)
        return fail(QStringLiteral("The print service refused the job"));
    return true;
}

} // namespace kit
