// Start-up tidy with a pack of a 1,000,000-row MXTRAZA against copying the file with cp followed by a
// sync of the copy: the pack writes a new file and syncs it before it replaces the table, so cp and
// sync is the least it can cost. Goal: at most 1.2 times that. The removal of the copy is timed too:
// the pack also frees the table file it replaces. Every timed step starts with no unwritten data of
// the others in the page cache. Usage: bench_tidy [rows] [folder]; the generated
// table is kept in $QV_BENCH_DATA when set.
#include "backoffice/MxTrazaFill.h"
#include "mxtraza/MxTraza.h"
#include "platform/Clock.h"
#include "shell/TidyMxTraza.h"
#include "tables/Table.h"
#include "BenchResult.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

double TimeProcess(const QString& program, const QStringList& args)
{
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e9;
}

// The generated table, made unless an earlier run left it with the same rows.
void MakeMaster(const QString& master, int rows)
{
    try {
        if (tables::Table::Open(master, tables::OpenMode::Shared)->RecCount() == uint32_t(rows))
            return;
        QFile::remove(master + ".dbf");
    } catch (const tables::TableError&) {
        // not made yet
    }
    backoffice::CreateGeneratedMxTraza(master, rows, {7, 10, 20});
}

// A copy of the table whose data is on disk already, so that its writing does not run into what is timed.
void CopySynced(const QString& from, const QString& to)
{
    QFile::remove(to);
    QFile::copy(from, to);
    TimeProcess(QStringLiteral("sync"), {to});
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + "/bench_tidy-XXXXXX" : QString());
    const QString root = temp.path();
    QDir().mkpath(root + "/meldorix");
    const std::string kept = bench::DataFolder();
    const QString master = kept.empty() ? root + "/master"
                                        : QString::fromStdString(kept) + QStringLiteral("/tidy-master-%1").arg(rows);
    const QString path = mxtraza::MxTrazaPath(root);

    QElapsedTimer fillTimer;
    fillTimer.start();
    MakeMaster(master, rows);
    const qint64 bytes = QFileInfo(master + ".dbf").size();
    std::printf("table: %d rows, %.1f MB, made in %.2f s\n", rows, bytes / 1e6, fillTimer.nsecsElapsed() / 1e9);

    // Best of three runs of each, alternating, to keep other load on the machine out of the ratio.
    shell::TidyHooks hooks;
    hooks.wait = [](int) { std::fprintf(stderr, "the tidy failed and would retry\n"); };
    QString clean;
    hooks.writeClean = [&](const QString& c) { clean = c; };
    double cpSeconds = 1e9, cpSyncSeconds = 1e9, tidySeconds = 1e9, removeSeconds = 1e9;
    QElapsedTimer timer;
    TimeProcess(QStringLiteral("sync"), {master + ".dbf"}); // a table just made is not written yet
    for (int run = 0; run < 3; ++run) {
        QFile::remove(root + "/copy.dbf");
        const double cp = TimeProcess(QStringLiteral("cp"), {master + ".dbf", root + "/copy.dbf"});
        cpSeconds = std::min(cpSeconds, cp);
        cpSyncSeconds = std::min(cpSyncSeconds, cp + TimeProcess(QStringLiteral("sync"), {root + "/copy.dbf"}));
        // What the pack pays beyond that: freeing the file its copy replaces.
        timer.restart();
        QFile::remove(root + "/copy.dbf");
        removeSeconds = std::min(removeSeconds, timer.nsecsElapsed() / 1e9);
        CopySynced(master + ".dbf", path + ".dbf");
        timer.restart();
        shell::TidyMxTraza(path, QString(), hooks); // no Clean: the pack runs
        tidySeconds = std::min(tidySeconds, timer.nsecsElapsed() / 1e9);
    }

    // Its parts, for the record: the pack alone, then the visit alone.
    CopySynced(master + ".dbf", path + ".dbf");
    timer.restart();
    {
        auto x = tables::Table::Open(path, tables::OpenMode::Exclusive);
        x->Pack();
    }
    const double packSeconds = timer.nsecsElapsed() / 1e9;
    timer.restart();
    shell::TidyMxTraza(path, mxtraza::FormatCleanDate(platform::Clock::Today()), hooks);
    std::printf("parts: pack %.3f s, visit %.3f s\n", packSeconds, timer.nsecsElapsed() / 1e9);

    auto t = tables::Table::Open(path, tables::OpenMode::Shared);
    std::printf("after tidy: %u rows (Clean %s)\n", t->RecCount(), qPrintable(clean));
    std::printf("cp: %.3f s  cp then sync of the copy: %.3f s  tidy with pack: %.3f s\n", cpSeconds, cpSyncSeconds,
                tidySeconds);
    std::printf("removal of the copy: %.3f s\n", removeSeconds);
    std::printf("tidy / cp: %.2f (for context)\n", tidySeconds / cpSeconds);
    std::printf("tidy / (cp, sync, then removal of the copy): %.2f (for context)\n",
                tidySeconds / (cpSyncSeconds + removeSeconds));
    std::printf("tidy / (cp then sync): %.2f (goal <= 1.2)\n", tidySeconds / cpSyncSeconds);
    bench::PrintResult("tidy_vs_cp_sync", tidySeconds / cpSyncSeconds, 1.2);
    return 0;
}
