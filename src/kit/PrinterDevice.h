#pragma once
// Printers and the printer device of a report.
//
// The printers are the print service's queues (CUPS through Qt's print support). The kit keeps a
// default printer of its own for the run: it starts as the system's default and a preview's printer
// choice replaces it; the system-wide default is never changed.
//
// A PrinterDevice holds the pages of one report as page files (one QPicture file per page, in a
// temporary folder of its own), with the page size of the printer it was made for:
//
//   auto device = kit::PrinterDevice::ForPrinter(kit::DefaultPrinterName(), "VENTAS A TRAZAR");
//   QPainter p; device->BeginPage(p); ...draw in device pixels...; device->EndPage(p);
//   kit::PrintPages(*device, {1, 2}, device->cPrinter, &failure);
//   device->End();                         // deletes the page files (the destructor does it too)
#include <QPageLayout>
#include <QPicture>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QPainter;

namespace kit {

QStringList PrinterNames();
// The kit's default printer: the one chosen during the run, else the system's default, else the
// first installed printer; empty when there is none.
QString DefaultPrinterName();
void SetDefaultPrinterName(const QString& name);

class PrinterDevice {
public:
    // A device for `printer`, with its default paper (A4 when it says none). An empty name makes a
    // device with A4 paper and no printer behind it (its pages can be previewed, not printed).
    static std::unique_ptr<PrinterDevice> ForPrinter(const QString& printer, const QString& document);
    ~PrinterDevice();
    PrinterDevice(const PrinterDevice&) = delete;
    PrinterDevice& operator=(const PrinterDevice&) = delete;

    QStringList aMeta;    // the page files, in page order
    QString cDocument;    // document name (spooler job title)
    QString cPrinter;     // the printer the pages go to
    int nHorzRes = 0;     // printable width and height in device pixels
    int nVertRes = 0;
    double nHorzSize = 0; // the same in millimetres
    double nVertSize = 0;
    bool lPrvModal = true;

    static constexpr int kResolution = 300; // device pixels per inch
    int GetOrientation() const; // 1 portrait, 2 landscape
    void SetOrientation(QPageLayout::Orientation orientation);

    // Starts a page: `painter` draws on a new page picture in device pixels.
    void BeginPage(QPainter& painter);
    // Ends it: the picture goes to the next page file. Throws kit::Error when it cannot be written.
    void EndPage(QPainter& painter);
    // Releases the device: the page files and their folder are deleted. Idempotent.
    void End();

private:
    PrinterDevice() = default;
    void ApplyLayout();
    QPageLayout layout_;
    std::unique_ptr<QTemporaryDir> folder_;
    QPicture page_;
};

// Plays a page file onto `painter`, scaled to `target`, the page being `pageWidth` x `pageHeight`
// device pixels. False when the file cannot be read.
bool PlayPageFile(QPainter& painter, const QString& file, const QRectF& target, int pageWidth, int pageHeight);

// Prints the given pages (numbers from 1) of `device` on `printer` as one job named after the
// document, each page scaled to the whole printable area; numbers outside the device are skipped.
// False with the reason in `failure` when none of the pages exists (no job is started), the print
// service has no such printer or refuses the job; an accepted job is not followed further.
bool PrintPages(const PrinterDevice& device, const QList<int>& pages, const QString& printer, QString* failure);

} // namespace kit
