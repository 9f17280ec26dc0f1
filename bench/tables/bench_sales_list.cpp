// Opening the sales list (the list control in table mode) over MXTRAZA: time to the first rows shown
// and memory, for a small and a 1,000,000-row table. Goal: first rows well under a second, memory
// flat in the number of rows. Usage: bench_sales_list [rows].
#include "backoffice/MxTrazaFill.h"
#include "kit/ListControl.h"
#include "kit/ListTableModel.h"
#include "kit/ListTableSource.h"
#include "mxtraza/MxTraza.h"
#include "tables/Table.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Resident memory in KB from the VmRSS line of /proc/self/status, or -1 when the file can't be
// opened or has no such line; e.g. "VmRSS:\t  52340 kB" loses its first 6 characters, is trimmed
// to "52340 kB", and its first word gives 52340.
long RssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

QList<kit::ListColumn> SalesColumns()
{
    using namespace mxtraza;
    return {
        kit::ListColumn::check("Sel.", 40, kFlag),
        kit::ListColumn::text("Número\r\nTransac.", 80, kNroTran),
        kit::ListColumn::text("Fecha", 70, kFechaOp),
        kit::ListColumn::text("Hora", 50, kHora),
        kit::ListColumn::text("GTIN", 110, kGtin),
        kit::ListColumn::text("Número de\r\nSerie", 90, kNroSerie),
        kit::ListColumn::text("Producto", 200, kProducto),
        kit::ListColumn::text("Código O.S", 60, kCodOs),
        kit::ListColumn::text("Afiliado", 90, kNroAf),
        kit::ListColumn::text("Ticket", 90, kNroTick),
        kit::ListColumn::text("Descripcion del Error Producido", 300, kDError),
        kit::ListColumn::text("Comentario", 700, kComent),
    };
}

// Both memory figures are growth over the resident size measured just before the table was opened.
struct Result {
    double firstRowsSeconds;
    long rssGrowthKb;
    double scrollSeconds;
    long rssAfterScrollKb;
};

Result OpenList(const QString& path)
{
    // Taken before the open, so the growth covers the table, the model and the widget.
    const long rssBefore = RssKb();
    QElapsedTimer timer;
    timer.start();
    auto table = tables::Table::Open(path, tables::OpenMode::Shared);
    kit::ListTableSource source(*table);
    kit::ListTableModel model(source, SalesColumns());
    kit::ListControl list;
    list.resize(1000, 400);
    list.setModel(&model);
    list.show();
    // Lets the widget handle the events posted by show() before the cells are read and the clock
    // is stopped.
    QApplication::processEvents();
    int shown = 0;
    // Reads every column of up to the first 20 rows, fewer when the table is smaller; shown counts
    // the valid cells only to warn when there were none.
    for (int row = 0; row < 20 && row < model.rowCount(); ++row)
        for (int col = 0; col < model.columnCount(); ++col)
            shown += model.data(model.index(row, col)).isValid();
    const double first = timer.nsecsElapsed() / 1e9;
    const long rssOpen = RssKb() - rssBefore;

    timer.restart(); // to the last row, as the End key does: every row has to be found
    // Fetching all rows first makes rowCount() the table's full count, so rowCount() - 1 is the
    // last row.
    model.fetchAll();
    list.setCurrent(model.rowCount() - 1);
    QApplication::processEvents();
    const double scroll = timer.nsecsElapsed() / 1e9;
    const long rssScroll = RssKb() - rssBefore;
    if (shown == 0)
        std::fprintf(stderr, "no cell was shown\n");
    return {first, rssOpen, scroll, rssScroll};
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, so the list can be shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int big = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    backoffice::CreateGeneratedMxTraza(dir.path() + "/small", 10000, {7, 10, 20});
    backoffice::CreateGeneratedMxTraza(dir.path() + "/big", big, {7, 10, 20});
    // This first result is discarded so that one-time start-up costs do not land in the small
    // table's figures.
    OpenList(dir.path() + "/small"); // warm the code paths once
    const Result small = OpenList(dir.path() + "/small");
    const Result large = OpenList(dir.path() + "/big");
    std::printf("rows       first rows  memory  to last row  memory\n");
    std::printf("%9d  %8.3f s  %5ld KB  %8.3f s  %5ld KB\n", 10000, small.firstRowsSeconds, small.rssGrowthKb,
                small.scrollSeconds, small.rssAfterScrollKb);
    std::printf("%9d  %8.3f s  %5ld KB  %8.3f s  %5ld KB\n", big, large.firstRowsSeconds, large.rssGrowthKb,
                large.scrollSeconds, large.rssAfterScrollKb);
    // The memory figure is large minus small after the last row, e.g. 5400 KB - 5100 KB = 300 KB.
    std::printf("first rows of %d rows: %.3f s (goal well under 1 s); ratio to 10000 rows: %.2f; memory growth "
                "beyond the small table's after the last row: %ld KB (flat: near 0)\n",
                big, large.firstRowsSeconds, large.firstRowsSeconds / small.firstRowsSeconds,
                large.rssAfterScrollKb - small.rssAfterScrollKb);
    return 0;
}
