// The sales report rendered to page files from a 10,000-row and a 100,000-row back-office table:
// pages per second and peak memory. Goal: the pages live in files, so the peak memory stays flat
// when the rows grow tenfold (the 10,000-row run is the baseline). Usage: bench_reports [rows].
#include "backoffice/MxTrazaFill.h"
#include "kit/PrinterDevice.h"
#include "kit/Report.h"
#include "reports/RptTraza.h"
#include "tables/Table.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

long StatusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

// Resets the peak so that each run reports its own.
void ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Run {
    int rows = 0;
    int pages = 0;
    double seconds = 0;
    long peakKb = 0;
};

Run Render(const QString& folder, int rows)
{
    const QString path = folder + QStringLiteral("/mxtraza%1.dbf").arg(rows);
    backoffice::CreateGeneratedMxTraza(path, rows, {7, 10, 20});
    auto table = tables::Table::Open(path, tables::OpenMode::Shared);
    table->GoTop();
    ResetPeak();
    QElapsedTimer clock;
    clock.start();
    auto device = kit::PrinterDevice::ForPrinter({}, reports::NombreDocumento(4));
    auto report = reports::DefineInforme(4, {}, {nullptr, table.get()});
    report->Render(*device, nullptr);
    Run run{rows, int(device->aMeta.size()), clock.nsecsElapsed() / 1e9, StatusKb("VmHWM:")};
    device->End();
    return run;
}

void Print(const Run& r)
{
    std::printf("%7d rows  %5d pages  %7.2f s  %8.1f pages/s  peak %7ld kB\n", r.rows, r.pages, r.seconds,
                r.pages / r.seconds, r.peakKb);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
    QTemporaryDir folder;
    const Run base = Render(folder.path(), rows);
    Print(base);
    const Run tenfold = Render(folder.path(), rows * 10);
    Print(tenfold);
    std::printf("tenfold rows: pages/s ratio %.2f, peak memory ratio %.2f (flat is about 1)\n",
                (tenfold.pages / tenfold.seconds) / (base.pages / base.seconds),
                double(tenfold.peakKb) / double(base.peakKb));
    return 0;
}
