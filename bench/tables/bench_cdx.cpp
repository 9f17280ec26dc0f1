// Appends of 100,000 rows to a table with a structural index of three tags against the same appends
// to the table without an index, shared and exclusive. Usage: bench_cdx [rows] [folder].
// Prints both times and their ratio (goal: under 3).
#include "BenchResult.h"
#include "support/CdxFixture.h"

#include "tables/Table.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

using testkit::cdxfile::TagSpec;

void MakeTable(const QString& path, bool indexed)
{
    tables::Table::Create(path, {{"GTIN", 'C', 14, 0}, {"NROSERIE", 'C', 20, 0}, {"FECHAOP", 'D', 8, 0},
                                 {"HORA", 'C', 5, 0}, {"DERROR", 'C', 60, 0}, {"PROCESADA", 'L', 1, 0}},
                          tables::Format::FoxPro2);
    if (!indexed)
        return;
    QFile dbf(path + ".dbf");
    dbf.open(QIODevice::ReadWrite);
    dbf.seek(28);
    dbf.write("\x01", 1);
    dbf.close();
    QFile cdx(path + ".cdx");
    cdx.open(QIODevice::WriteOnly);
    // Key lengths follow the fields: GTIN 14, UPPER(NROSERIE) 20, and DTOS(FECHAOP)+HORA gives 8
    // date digits plus 5 = 13.
    cdx.write(testkit::cdxfile::Make({TagSpec{"GTIN", "gtin", "", 14, true, 0x60, 0, {}},
                                      TagSpec{"SERIE", "UPPER(nroserie)", "", 20, true, 0x60, 0, {}},
                                      TagSpec{"CUANDO", "DTOS(fechaop)+hora", "", 13, true, 0x60, 0, {}}}));
}

// The open and the Close both fall inside the timed span, so writing out the table and its index
// counts toward the seconds returned.
double Appends(const QString& path, tables::OpenMode mode, int rows)
{
    QElapsedTimer timer;
    timer.start();
    auto t = tables::Table::Open(path, mode);
    uint32_t serial = 12345;
    for (int i = 0; i < rows; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence never overflows.
        serial = serial * 1103515245u + 12345u; // serials arrive in no order
        t->Append();
        // Only 97 distinct GTINs: i = 100 gives i % 97 = 3, so "07795312000003", 14 characters.
        t->Put("GTIN", QString("0779531200%1").arg(i % 97, 4, 10, QChar('0')));
        t->Put("NROSERIE", QString("s%1").arg(serial, 8, 16, QChar('0')));
        // One new date every 500 rows, so 100,000 rows span 200 days.
        t->Put("FECHAOP", QDate(2026, 1, 1).addDays(i / 500));
        // For i = 3725 the hour is 3725 / 60 % 24 = 14 and the minute 3725 % 60 = 5, giving
        // "14:05".
        t->Put("HORA", QString("%1:%2").arg(i / 60 % 24, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')));
        t->Put("DERROR", QString("PRODUCTO DISPENSADO OK!"));
        t->UnlockAll();
    }
    t->Close();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for a non-numeric argument, which means no appends.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    // An empty template puts the folder in the system temporary location; a given folder gets a
    // unique bench_cdx-XXXXXX subfolder, removed when temp goes out of scope.
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + "/bench_cdx-XXXXXX" : QString());
    std::printf("%d appends, three tags: GTIN, UPPER(NROSERIE), DTOS(FECHAOP)+HORA\n", rows);
    for (const auto mode : {tables::OpenMode::Shared, tables::OpenMode::Exclusive}) {
        // Best of two runs of each, alternating, to keep other load on the machine out of the ratio.
        double plain = 1e9, indexed = 1e9;
        for (int run = 0; run < 2; ++run) {
            // Mode and run in the name give each of the four runs its own files.
            const QString base = temp.path() + QString("/t%1%2").arg(int(mode)).arg(run);
            MakeTable(base + "plain", false);
            plain = std::min(plain, Appends(base + "plain", mode, rows));
            MakeTable(base + "indexed", true);
            indexed = std::min(indexed, Appends(base + "indexed", mode, rows));
            QFile::remove(base + "plain.dbf");
            QFile::remove(base + "indexed.dbf");
            QFile::remove(base + "indexed.cdx");
        }
        const bool shared = mode == tables::OpenMode::Shared;
        std::printf("%-9s without index: %.3f s  with three tags: %.3f s  ratio: %.2f (goal < 3)\n",
                    shared ? "shared" : "exclusive", plain, indexed, indexed / plain);
        // Reports the indexed-to-plain ratio against the goal of 3.
        bench::PrintResult(shared ? "cdx_appends_shared" : "cdx_appends_exclusive", indexed / plain, 3);
    }
    return 0;
}
