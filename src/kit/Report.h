#pragma once
// The report engine: a list report of title lines, a page header, ruled columns and rows, rendered
// page by page into the page files of a PrinterDevice.
//
//   kit::Report report(titles, {{"ARIAL", 11, true}, {"ROMAN", 8, true}, {"ARIAL", 7, false}}, 2);
//   report.SetPageHeader([](int page) { return "Pag:" + QString::number(page).rightJustified(4); });
//   report.SetTitleFont(0, 0);
//   report.AddColumn({{"Fecha"}, [&] { return fecha; }, 8});
//   report.SetRows({[&] { return i < n; }, [&] { ++i; }, n});
//   report.SetLeftMargin(kit::PrinterDevice::kResolution / 2);
//   kit::Report::Outcome done = report.Render(*device, owner, kit::kPreviewRoot);
//
// Layout: the page header right-aligned to the table's right edge; the title lines left-aligned at
// its left edge, an empty line keeping its height; two rules above and two below the column titles,
// vertical rules between and around the columns on every row, one rule closing the table on every
// page. Each column is as wide as its size in letters "B" of the standard font, one "B" apart, the
// block centred between the margins. Values lose their trailing blanks and are cut at the column's
// edge. A report wider than a portrait page turns to landscape; still too wide, the user is asked
// whether to go on (strings 5 and 6 of the library under `root`).
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QWidget;

namespace kit {

class PrinterDevice;

struct ReportFont {
    QString face;
    int points = 7; // character height in points
    bool bold = false;
};

struct ReportColumn {
    QStringList titles;            // one text per title line
    std::function<QString()> value; // of the current row
    int size = 10;                 // width in letters "B" of the standard font
};

struct ReportRows {
    std::function<bool()> more; // a row is current
    std::function<void()> skip; // moves to the next row
    int total = 0;              // rows expected, for the progress meter (0: unknown)
};

// The root of the preview library's resources (progress dialog, strings).
inline const QString kPreviewRoot = QStringLiteral("/preview");

class Report {
public:
    enum class Outcome { Rendered, Stopped, Declined };

    // `fonts`: the report's fonts; `standardFont` the index of the one of the page header, the
    // column titles, the data and the title lines not given another.
    Report(QStringList titleLines, std::vector<ReportFont> fonts, int standardFont);

    void SetPageHeader(std::function<QString(int page)> header) { header_ = std::move(header); }
    void SetTitleFont(int line, int font);
    void AddColumn(ReportColumn column) { columns_.push_back(std::move(column)); }
    void SetRows(ReportRows rows) { rows_ = std::move(rows); }
    void SetLeftMargin(int pixels) { leftMargin_ = pixels; }
    void SetPenPoints(double points) { penPoints_ = points; }

    // Renders every page into `device` (landscape when too wide). A progress dialog ("PREVIEW_PROC"
    // of the library under `root`, over `owner`) shows the rows done; its stop button ends the
    // rendering after the current row, the pages done being kept. Declined: too wide and the user
    // said no; nothing was rendered.
    Outcome Render(PrinterDevice& device, QWidget* owner, const QString& root = kPreviewRoot);

    // The device font of a report font at `dpi`.
    static QFont DeviceFont(const ReportFont& font, int dpi);

private:
    struct Layout;
    Layout MakeLayout(const PrinterDevice& device) const;
    double TableWidth(const Layout& layout) const;
    void StartPage(QPainter& painter, const Layout& layout, int page, double& y) const;
    void DrawRow(QPainter& painter, const Layout& layout, double y, const QStringList& texts) const;
    void CloseTable(QPainter& painter, const Layout& layout, double y) const;

    QStringList titles_;
    std::vector<int> titleFonts_;
    std::vector<ReportFont> fonts_;
    int standardFont_;
    std::function<QString(int)> header_;
    std::vector<ReportColumn> columns_;
    ReportRows rows_;
    int leftMargin_ = -1;
    double penPoints_ = 0.7;
};

// Renders `report` for the kit's default printer, under the wait cursor, and hands the device with
// its pages to `preview`. Nothing is shown when there is no printer (the kit says so), when the
// preview library `libraryFile` cannot be loaded (the engine says so) or when the user declined a
// report too wide for the page.
void RunReportPreview(Report& report, const QString& document, QWidget* owner, const QString& libraryFile,
                      const std::function<void(std::unique_ptr<PrinterDevice>)>& preview);

// The longest start of `text` (trailing blanks removed) that fits in `width` with `font`.
QString CutToWidth(const QString& text, const QFont& font, double width);

} // namespace kit
