/*
 * Renders a table report into a PrinterDevice's page files. Render tries portrait, then landscape
 * when the table is too wide, and asks before going on when even landscape is too narrow.
 * MakeLayout turns fonts, margins and column sizes into device-pixel geometry. The row loop pulls
 * rows through rows_.more and rows_.skip and the columns' value callbacks. It draws with DrawRow
 * and breaks pages with CloseTable, EndPage, BeginPage and StartPage. A Progress dialog, when its
 * template exists, moves every 50 rows and can stop the pass. RunReportPreview checks printer and
 * library, renders under a wait cursor and hands the device on.
 */
#include "kit/Report.h"

#include "kit/Busy.h"
#include "kit/Dialog.h"
#include "kit/MessageBoxes.h"
#include "kit/PrinterDevice.h"
#include "kit/ResourceLibrary.h"
#include "kit/ResourceStrings.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QProgressBar>
#include <algorithm>
#include <memory>

namespace kit {

namespace {

// Control numbers of the meter and the stop button in the PREVIEW_PROC template.
enum ProgressControl { kProgressMeter = 101, kProgressStop = 102 };

constexpr double kDefaultMarginInches = 0.2;
constexpr int kRowsBetweenMessages = 50;

double PointsToPixels(double points, int dpi)
{
    // 10 points at 300 dpi gives 10 * 300 / 72 = 41.67 pixels.
    return points * dpi / 72.0;
}

// The progress dialog of a rendering; without the library's template, rendering goes on without it.
class Progress {
public:
    Progress(QWidget* owner, const QString& root, int total)
    {
        // Without the template dialog_ and meter_ stay null, and Step still pumps messages every
        // 50 rows.
        if (DialogTemplatePathExists(root))
            dialog_ = std::make_unique<Dialog>(QStringLiteral("PREVIEW_PROC"), owner, root);
        if (!dialog_)
            return;
        meter_ = dialog_->Meter(kProgressMeter);
        meter_->setRange(0, std::max(total, 1));
        meter_->setValue(0);
        // The stop button only sets a flag; rendering sees it at the next Step that pumps
        // messages.
        dialog_->OnClick(kProgressStop, [this] { stop_ = true; }, Click::Silent);
        // Non-modal so the rendering loop keeps running while it is shown.
        dialog_->Window()->setModal(false);
        dialog_->Window()->show();
    }
    ~Progress()
    {
        if (dialog_ && dialog_->Window())
            dialog_->Window()->hide();
    }
    // Moves the meter and lets the dialog take the stop button; true when the user stopped.
    bool Step(int done)
    {
        // Only every 50th row updates and pumps: Step(100) does, Step(99) just returns the flag,
        // so a stop click waits for the next multiple of 50.
        if (done % kRowsBetweenMessages != 0)
            return stop_;
        if (meter_)
            meter_->setValue(std::min(done, meter_->maximum()));
        ProcessPendingMessages();
        return stop_;
    }

private:
    static bool DialogTemplatePathExists(const QString& root)
    {
        return !DialogTemplatePath(QStringLiteral("PREVIEW_PROC"), root).isEmpty();
    }
    std::unique_ptr<Dialog> dialog_;
    QProgressBar* meter_ = nullptr;
    bool stop_ = false;
};

} // namespace

struct Report::Layout {
    std::vector<QFont> fonts;
    QFont standard;
    double row = 0;      // line height of the standard font
    double ascent = 0;   // of the standard font
    // The column unit and the space between columns.
    double gap = 0;      // one letter "B"
    double pen = 0;
    double left = 0;     // left margin
    double right = 0;    // right edge of the printable part
    double bottom = 0;   // lowest line a row may reach
    double top = 0;
    std::vector<double> x; // left of each column's text
    std::vector<double> width;
    double ruleLeft = 0;
    double ruleRight = 0;
    int titleRows = 1;
};

Report::Report(QStringList titleLines, std::vector<ReportFont> fonts, int standardFont)
    : titles_(std::move(titleLines)), fonts_(std::move(fonts)), standardFont_(standardFont)
{
    // Every title line starts in the standard font until SetTitleFont changes it.
    titleFonts_.assign(titles_.size(), standardFont_);
}

void Report::SetTitleFont(int line, int font)
{
    // Line numbers outside the title lines are ignored.
    if (line >= 0 && line < int(titleFonts_.size()))
        titleFonts_[line] = font;
}

QFont Report::DeviceFont(const ReportFont& font, int dpi)
{
    // "ROMAN" is a Windows vector face: a serif face stands for it. Printed texts keep their letters
    // only in TrueType faces, which the Arial and Times metric twins are.
    const bool roman = font.face.compare(QStringLiteral("ROMAN"), Qt::CaseInsensitive) == 0;
    QFont result(roman ? QStringLiteral("Times New Roman") : font.face);
    result.setStyleHint(roman ? QFont::Serif : QFont::SansSerif);
    // A 10-point font at 300 dpi gets qRound(41.67) = 42 pixels; at least 1.
    result.setPixelSize(std::max(1, qRound(PointsToPixels(font.points, dpi))));
    result.setBold(font.bold);
    return result;
}

QString CutToWidth(const QString& text, const QFont& font, double width)
{
    QString value = text;
    // Trailing spaces go first, then characters are chopped from the end one at a time until the
    // text fits, down to an empty text.
    while (!value.isEmpty() && value.back().isSpace())
        value.chop(1);
    const QFontMetricsF metrics(font);
    while (!value.isEmpty() && metrics.horizontalAdvance(value) > width)
        value.chop(1);
    return value;
}

Report::Layout Report::MakeLayout(const PrinterDevice& device) const
{
    const int dpi = PrinterDevice::kResolution;
    Layout l;
    for (const ReportFont& f : fonts_)
        l.fonts.push_back(DeviceFont(f, dpi));
    l.standard = l.fonts.at(standardFont_);
    const QFontMetricsF metrics(l.standard);
    l.row = metrics.lineSpacing();
    l.ascent = metrics.ascent();
    l.gap = metrics.horizontalAdvance(QLatin1Char('B'));
    l.pen = PointsToPixels(penPoints_, dpi);
    // 0.2 inch at 300 dpi is 60 pixels.
    const double margin = dpi * kDefaultMarginInches;
    // A negative leftMargin_ takes the default margin; the right, top and bottom always use it.
    l.left = leftMargin_ >= 0 ? leftMargin_ : margin;
    l.right = device.nHorzRes - margin;
    l.top = margin;
    l.bottom = device.nVertRes - margin;
    for (const ReportColumn& c : columns_) {
        // A column's size counts letter widths: size 10 with a 30-pixel "B" gives 300 pixels.
        l.width.push_back(c.size * l.gap);
        l.titleRows = std::max<int>(l.titleRows, c.titles.size());
    }
    const double table = TableWidth(l);
    // The table is centred between the margins; a table wider than that starts at the left margin.
    double x = l.left + std::max(0.0, (l.right - l.left - table) / 2);
    for (double w : l.width) {
        l.x.push_back(x);
        x += w + l.gap;
    }
    // The outer rules sit half a gap outside the first and last columns; with no columns both sit
    // at the left margin.
    l.ruleLeft = l.x.empty() ? l.left : l.x.front() - l.gap / 2;
    l.ruleRight = l.x.empty() ? l.left : l.x.back() + l.width.back() + l.gap / 2;
    return l;
}

double Report::TableWidth(const Layout& layout) const
{
    double total = 0;
    for (double w : layout.width)
        total += w;
    if (layout.width.size() > 1)
        total += (layout.width.size() - 1) * layout.gap;
    return total;
}

void Report::StartPage(QPainter& painter, const Layout& l, int page, double& y) const
{
    painter.setPen(QPen(Qt::black, l.pen, Qt::SolidLine, Qt::FlatCap));
    y = l.top;
    if (header_) {
        painter.setFont(l.standard);
        const QString text = header_(page);
        const double w = QFontMetricsF(l.standard).horizontalAdvance(text);
        // The header text is right-aligned to the table's right rule and takes one row.
        painter.drawText(QPointF(l.ruleRight - w, y + l.ascent), text);
        y += l.row;
    }
    for (int i = 0; i < titles_.size(); ++i) {
        const QFont& font = l.fonts.at(titleFonts_[i]);
        const QFontMetricsF metrics(font);
        if (!titles_[i].isEmpty()) {
            painter.setFont(font);
            painter.drawText(QPointF(l.ruleLeft, y + metrics.ascent()), titles_[i]);
        }
        // An empty title line still takes its font's line spacing.
        y += metrics.lineSpacing();
    }
    // Two rules, the column titles, two rules.
    const double step = l.pen * 2;
    painter.drawLine(QLineF(l.ruleLeft, y, l.ruleRight, y));
    painter.drawLine(QLineF(l.ruleLeft, y + step, l.ruleRight, y + step));
    // With a 1-point pen at 300 dpi (4.17 pixels), the rules lie 8.33 pixels apart and y moves
    // 12.5 pixels past the first.
    y += step + l.pen;
    // Column titles are cut at the column's edge as values are.
    for (int line = 0; line < l.titleRows; ++line) {
        QStringList texts;
        for (const ReportColumn& c : columns_)
            texts << (line < c.titles.size() ? c.titles[line] : QString());
        DrawRow(painter, l, y, texts);
        y += l.row;
    }
    painter.drawLine(QLineF(l.ruleLeft, y, l.ruleRight, y));
    painter.drawLine(QLineF(l.ruleLeft, y + step, l.ruleRight, y + step));
    y += step + l.pen;
}

void Report::DrawRow(QPainter& painter, const Layout& l, double y, const QStringList& texts) const
{
    painter.setFont(l.standard);
    for (size_t i = 0; i < columns_.size(); ++i) {
        // texts.value gives an empty text for a column past the end of texts.
        const QString value = CutToWidth(texts.value(int(i)), l.standard, l.width[i]);
        if (!value.isEmpty())
            painter.drawText(QPointF(l.x[i], y + l.ascent), value);
        // Each column gets a vertical rule half a gap to its left; the rule after the loop closes
        // the right side.
        const double rule = l.x[i] - l.gap / 2;
        painter.drawLine(QLineF(rule, y, rule, y + l.row));
    }
    painter.drawLine(QLineF(l.ruleRight, y, l.ruleRight, y + l.row));
}

void Report::CloseTable(QPainter& painter, const Layout& l, double y) const
{
    painter.drawLine(QLineF(l.ruleLeft, y, l.ruleRight, y));
}

Report::Outcome Report::Render(PrinterDevice& device, QWidget* owner, const QString& root)
{
    // Every Render starts in portrait, so a device an earlier render turned landscape is tried in
    // portrait again.
    device.SetOrientation(QPageLayout::Portrait);
    Layout l = MakeLayout(device);
    if (TableWidth(l) > l.right - l.left) {
        device.SetOrientation(QPageLayout::Landscape);
        l = MakeLayout(device);
        // A declined report returns before BeginPage, so the device holds no page files.
        if (TableWidth(l) > l.right - l.left
            && !AskYesNo(ResourceString(5, root), ResourceString(6, root)))
            return Outcome::Declined;
    }

    Progress progress(owner, root, rows_.total);
    QPainter painter;
    int page = 1;
    double y = 0;
    device.BeginPage(painter);
    StartPage(painter, l, page, y);
    int done = 0;
    int onPage = 0;
    bool stopped = false;
    while (rows_.more && rows_.more()) {
        // The onPage check lets a page take at least one row even when the header alone reaches
        // past the bottom, so no page is ever left empty.
        if (y + l.row > l.bottom && onPage > 0) {
            onPage = 0;
            CloseTable(painter, l, y);
            device.EndPage(painter);
            device.BeginPage(painter);
            StartPage(painter, l, ++page, y);
        }
        QStringList texts;
        for (const ReportColumn& c : columns_)
            texts << (c.value ? c.value() : QString());
        DrawRow(painter, l, y, texts);
        y += l.row;
        ++onPage;
        // Skipped only after all column values were read for this row.
        rows_.skip();
        if (progress.Step(++done)) {
            stopped = true;
            break;
        }
    }
    // A stopped pass still closes the table and saves its last page, so the rows drawn so far stay
    // in the device.
    CloseTable(painter, l, y);
    device.EndPage(painter);
    return stopped ? Outcome::Stopped : Outcome::Rendered;
}

void RunReportPreview(Report& report, const QString& document, QWidget* owner, const QString& libraryFile,
                      const std::function<void(std::unique_ptr<PrinterDevice>)>& preview)
{
    // Without any printer nothing is rendered and no device is made.
    const QString printer = DefaultPrinterName();
    if (printer.isEmpty()) {
        ShowStop(QStringLiteral("No hay ninguna impresora instalada."), QStringLiteral("Error de impresion"));
        return;
    }
    ResourceLibrary library(libraryFile);
    if (!library.Load()) {
        qWarning("%s", qPrintable(library.ErrorText()));
        ShowStop(QFileInfo(libraryFile).fileName() + QStringLiteral(" no encontrado, imposible continuar..."),
                 QStringLiteral("Error de impresion"));
        return;
    }
    // Can throw kit::Error when the page folder cannot be made.
    std::unique_ptr<PrinterDevice> device = PrinterDevice::ForPrinter(printer, document);
    {
        // The wait cursor covers only the rendering and is restored when the block ends, also on
        // the Declined return.
        WaitCursor wait;
        // A declined report drops the device here, and its destructor deletes the page folder; a
        // stopped one still goes to the preview.
        if (report.Render(*device, owner, kPreviewRoot) == Report::Outcome::Declined)
            return;
    }
    // The preview callback takes ownership of the device and its page files.
    preview(std::move(device));
}

} // namespace kit
