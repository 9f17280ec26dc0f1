// The sales list in table mode over a generated MXTRAZA: time until the first rows are drawn and
// memory, for 10,000 and 1,000,000 rows, each measured in a fresh process. Going to the last row has
// to find every shown row, which reads the whole file: its baseline is reading the file once (cat of
// it to /dev/null, same run), goal at most 2 times that. Memory should stay flat in the row count:
// the growth after the last row of the big table against the small one's, goal at most 1.25 (what
// the list keeps is bounded: a few cached blocks of row numbers and one block of rows being read).
//   bench_lists                 makes both tables (kept in $QV_BENCH_DATA when set) and prints the ratios
//   bench_lists --measure PATH  one measurement (used by the first form)
#include "kit/ListControl.h"
#include "kit/ListLook.h"
#include "kit/ListTableModel.h"
#include "kit/ListTableSource.h"
#include "tables/Table.h"
#include "BenchResult.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

long residentKb()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    long pages = 0, resident = 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return resident * 4;
}

enum SalesColumn { Sel, NroTran, FechaOp, Hora, Gtin, NroSerie, Producto, CodOs, NroAf, NroTick, DError, Coment };

QList<kit::ListColumn> salesColumns()
{
    using kit::ListColumn;
    QList<ListColumn> c(12);
    c[Sel] = ListColumn::check("Sel.", 40, "FLAG").withClickToggle();
    c[NroTran] = ListColumn::text("Número\r\nTransac.", 70, "NROTRAN");
    c[FechaOp] = ListColumn::text("Fecha\r\nDispensa", 55, "FECHAOP");
    c[Hora] = ListColumn::text("Hora", 35, "HORA");
    c[Gtin] = ListColumn::text("GTIN", 90, "GTIN");
    c[NroSerie] = ListColumn::text("Número de\r\nSerie", 90, "NROSERIE").withEdit();
    c[Producto] = ListColumn::text("Nombre del Medicamento", 277, "PRODUCTO");
    c[CodOs] = ListColumn::text("Código O.S", 60, "CODOS").withEdit();
    c[NroAf] = ListColumn::text("Número\r\nAfiliado", 100, "NROAF").withEdit();
    c[NroTick] = ListColumn::text("Número\r\nTicket", 100, "NROTICK");
    c[DError] = ListColumn::text("Descripcion del Error Producido", 700, "DERROR");
    c[Coment] = ListColumn::text("Comentario", 700, "COMENT");
    return c;
}

struct Measure {
    double openMs = 0;   // table open to first rows drawn
    double bottomMs = 0; // go to the last row and draw it
    long openKb = 0;     // resident growth after the first rows
    long bottomKb = 0;   // resident growth after the last row
};

int measure(const QString& path)
{
    QWidget window;
    window.resize(900, 500);
    kit::ListControl list(&window);
    list.setGeometry(0, 0, 900, 500);
    window.show();
    QApplication::processEvents();
    list.grab();
    const long before = residentKb();

    QElapsedTimer timer;
    timer.start();
    auto table = tables::Table::Open(path, tables::OpenMode::Shared);
    kit::ListTableSource source(*table);
    kit::ListTableModel model(source, salesColumns());
    kit::SetXBrw(list);
    kit::SetScreenListLook(list);
    list.setModel(&model);
    list.grab();
    Measure m;
    m.openMs = timer.nsecsElapsed() / 1e6;
    m.openKb = residentKb() - before;

    timer.restart();
    list.goBottom();
    list.grab();
    m.bottomMs = timer.nsecsElapsed() / 1e6;
    m.bottomKb = residentKb() - before;
    std::printf("%u %.3f %.3f %ld %ld\n", table->RecCount(), m.openMs, m.bottomMs, m.openKb, m.bottomKb);
    return 0;
}

bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(program), qPrintable(args.join(' ')),
                     p.readAllStandardError().constData());
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

bool makeTable(const QString& path, int rows)
{
    try {
        if (tables::Table::Open(path, tables::OpenMode::Shared)->RecCount() == uint32_t(rows))
            return true; // kept from an earlier run
        QFile::remove(path + ".dbf");
    } catch (const tables::TableError&) {
        // not made yet
    }
    return run(QStringLiteral(QV_BACKOFFICE), {"create-mxtraza", path})
           && run(QStringLiteral(QV_BACKOFFICE),
                  {"fill-mxtraza", path, "--rows", QString::number(rows), "--deleted-every", "97", "--flag-every", "5"});
}

// Reading the whole file once, as cat does, in milliseconds.
double catMs(const QString& file)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    p.start(QStringLiteral("cat"), {file});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool measureIn(const QString& self, const QString& path, Measure& m)
{
    QByteArray out;
    if (!run(self, {"--measure", path}, &out))
        return false;
    const QList<QByteArray> parts = out.simplified().split(' ');
    if (parts.size() != 5)
        return false;
    m = {parts[1].toDouble(), parts[2].toDouble(), parts[3].toLong(), parts[4].toLong()};
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == "--measure")
        return measure(args[2]);

    QTemporaryDir temp;
    const std::string kept = bench::DataFolder();
    const QString folder = kept.empty() ? temp.path() : QString::fromStdString(kept);
    const QString small = folder + "/lists-small/mxtraza";
    const QString big = folder + "/lists-big/mxtraza";
    QDir().mkpath(folder + "/lists-small");
    QDir().mkpath(folder + "/lists-big");
    if (!makeTable(small, 10000) || !makeTable(big, 1000000))
        return 1;
    // The small table twice, keeping the second run; the big one and cat of its file in turns, three
    // times each, keeping the medians: the file is in the page cache for all of them.
    Measure s, b;
    if (!measureIn(args[0], small, s) || !measureIn(args[0], small, s))
        return 1;
    std::vector<double> bottoms, cats;
    for (int round = 0; round < 3; ++round) {
        const double cat = catMs(big + ".dbf");
        if (!measureIn(args[0], big, b) || cat < 0)
            return 1;
        bottoms.push_back(b.bottomMs);
        cats.push_back(cat);
    }
    b.bottomMs = median(bottoms);
    const double cat = median(cats);
    std::printf("sales list, table mode over MXTRAZA (every 97th row deleted)\n");
    std::printf("%-28s %12s %12s %8s\n", "", "10,000 rows", "1,000,000", "ratio");
    std::printf("%-28s %12.1f %12.1f %8.2f\n", "open to first rows (ms)", s.openMs, b.openMs, b.openMs / s.openMs);
    std::printf("%-28s %12ld %12ld %8.2f\n", "memory after open (KB)", s.openKb, b.openKb,
                double(b.openKb) / std::max(1L, s.openKb));
    std::printf("%-28s %12.1f %12.1f %8.2f\n", "go to last row (ms)", s.bottomMs, b.bottomMs, b.bottomMs / s.bottomMs);
    std::printf("%-28s %12ld %12ld %8.2f\n", "memory after last row (KB)", s.bottomKb, b.bottomKb,
                double(b.bottomKb) / std::max(1L, s.bottomKb));
    std::printf("cat of the 1,000,000-row file to /dev/null: %.1f ms (%.1f MB)\n", cat,
                QFileInfo(big + ".dbf").size() / 1e6);
    std::printf("go to last row / cat: %.2f (goal <= 2)\n", b.bottomMs / cat);
    bench::PrintResult("lists_last_row_vs_cat", b.bottomMs / cat, 2.0);
    bench::PrintResult("lists_memory_1m_vs_10k", double(b.bottomKb) / std::max(1L, s.bottomKb), 1.25);
    return 0;
}
