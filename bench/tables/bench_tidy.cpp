// Start-up tidy with a pack of a 1,000,000-row MXTRAZA against copying the file with cp.
// Usage: bench_tidy [rows] [folder]. Prints both times and their ratio (goal: under 2).
#include "backoffice/MxTrazaFill.h"
#include "mxtraza/MxTraza.h"
#include "platform/Clock.h"
#include "shell/TidyMxTraza.h"
#include "tables/Table.h"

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + "/bench_tidy-XXXXXX" : QString());
    const QString root = temp.path();
    QDir().mkpath(root + "/meldorix");
    const QString master = root + "/master";
    const QString path = mxtraza::MxTrazaPath(root);

    QElapsedTimer fillTimer;
    fillTimer.start();
    backoffice::CreateGeneratedMxTraza(master, rows, {7, 10, 20});
    const qint64 bytes = QFileInfo(master + ".dbf").size();
    std::printf("table: %d rows, %.1f MB, made in %.2f s\n", rows, bytes / 1e6, fillTimer.nsecsElapsed() / 1e9);

    // Best of three runs of each, alternating, to keep other load on the machine out of the ratio.
    shell::TidyHooks hooks;
    hooks.wait = [](int) { std::fprintf(stderr, "the tidy failed and would retry\n"); };
    QString clean;
    hooks.writeClean = [&](const QString& c) { clean = c; };
    double cpSeconds = 1e9, syncSeconds = 1e9, tidySeconds = 1e9;
    QElapsedTimer timer;
    for (int run = 0; run < 3; ++run) {
        QFile::remove(root + "/copy.dbf");
        cpSeconds = std::min(cpSeconds, TimeProcess(QStringLiteral("cp"), {master + ".dbf", root + "/copy.dbf"}));
        // The pack syncs its new file before it replaces the table; cp does not. For context only.
        syncSeconds = std::min(syncSeconds, TimeProcess(QStringLiteral("sync"), {root + "/copy.dbf"}));
        QFile::remove(path + ".dbf");
        QFile::copy(master + ".dbf", path + ".dbf");
        timer.restart();
        shell::TidyMxTraza(path, QString(), hooks); // no Clean: the pack runs
        tidySeconds = std::min(tidySeconds, timer.nsecsElapsed() / 1e9);
    }

    // Its parts, for the record: the pack alone, then the visit alone.
    QFile::remove(path + ".dbf");
    QFile::copy(master + ".dbf", path + ".dbf");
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
    std::printf("cp: %.3f s  tidy with pack: %.3f s  ratio: %.2f (goal < 2)\n", cpSeconds, tidySeconds,
                tidySeconds / cpSeconds);
    std::printf("cp then sync of the copy: %.3f s  ratio to it: %.2f\n", cpSeconds + syncSeconds,
                tidySeconds / (cpSeconds + syncSeconds));
    return 0;
}
