// The start-up tidy of MXTRAZA: pack by the Clean date rule, reported rows deleted, ticks cleared,
// the guarded retry after 3 seconds, Clean written every time.
#include "mxtraza/MxTraza.h"
#include "platform/Clock.h"
#include "shell/TidyMxTraza.h"
#include "tables/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace shell;
using namespace mxtraza;
using tables::OpenMode;
using tables::Table;

namespace {

// Fixed today, 14 Dec 2026; SetUp sets the clock to it so Clean dates and the pack rule compare
// against a known day.
const QDate kToday(2026, 12, 14);

struct Row {
    bool flag, procesada, error, deleted;
    const char* serie;
};

// Fails the n-th write, for the failure-in-the-middle case.
class FailingIo : public tables::FileIo {
public:
    // failAt 0 never fails; writes counts PWrite calls from 1, so failAt 1 fails the very first
    // write.
    long failAt = 0;
    long writes = 0;
    ssize_t PWrite(int fd, const void* b, size_t s, off_t o) override
    {
        // Only the matching call fails and every later write goes to the real file, so a retry
        // after the wait can succeed.
        if (failAt && ++writes == failAt) {
            errno = EIO;
            return -1;
        }
        return FileIo::PWrite(fd, b, s, o);
    }
};

class Tidy : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Clock::Set(QDateTime(kToday, QTime(9, 0)));
        // Make creates the table under MELDORIX, so the subfolder must exist first.
        QDir().mkpath(dir.path() + "/MELDORIX");
        path = MxTrazaPath(dir.path());
        // The hooks record requested waits and Clean values instead of sleeping or writing
        // settings, and the tests check those vectors.
        hooks.wait = [this](int ms) { waits.push_back(ms); };
        hooks.writeClean = [this](const QString& clean) { cleans.push_back(clean); };
    }
    void TearDown() override { platform::Clock::Set({}); }

    void Make(const std::vector<Row>& rows)
    {
        // Resolve gives the existing file for the path, or empty when there is none, so Make can
        // rebuild the table from scratch inside loops.
        const QString existing = Table::Resolve(path);
        if (!existing.isEmpty())
            QFile::remove(existing);
        Table::Create(dir.path() + "/MELDORIX/MXTRAZA", MxTrazaFields(), tables::Format::FoxPro2);
        auto t = Table::Open(path, OpenMode::Exclusive);
        for (const Row& r : rows) {
            t->Append();
            t->Put(mxtraza::kFlag, r.flag);
            t->Put(mxtraza::kProcesada, r.procesada);
            t->Put(mxtraza::kError, r.error);
            t->Put(mxtraza::kNroSerie, r.serie);
            // Delete comes after the Puts, so the row keeps its data but is marked deleted.
            if (r.deleted)
                t->Delete();
        }
    }

    struct Seen {
        QString serie;
        bool deleted, flag;
    };
    std::vector<Seen> Rows()
    {
        tables::TableOptions all;
        // Deleted rows are listed too, so a row only marked deleted can be told apart from one
        // packed away.
        all.hideDeleted = false;
        auto t = Table::Open(path, OpenMode::Shared, all);
        std::vector<Seen> seen;
        for (t->GoTop(); !t->Eof(); t->Skip())
            seen.push_back({t->Text(mxtraza::kNroSerie).trimmed(), t->Deleted(), t->Logical(mxtraza::kFlag)});
        return seen;
    }

    QTemporaryDir dir;
    QString path;
    TidyHooks hooks;
    std::vector<int> waits;
    std::vector<QString> cleans;
};

// Only REPORTED (flag and procesada set, no error) ends up deleted; BOTHTRUE has the error set and
// is kept. OLDDELETED is deleted from the start, so only a pack removes it.
const std::vector<Row> kRows = {
    {true, true, false, false, "REPORTED"},  {true, true, true, false, "BOTHTRUE"},
    {true, false, false, false, "PENDING"},  {false, false, true, false, "REFUSED"},
    {false, false, false, true, "OLDDELETED"},
};

TEST_F(Tidy, CleanDateDecidesThePack)
{
    struct Case {
        QString clean;
        bool packs;
    } cases[] = {
        {FormatCleanDate(kToday.addDays(-8)), true}, {FormatCleanDate(kToday.addDays(-7)), false},
        {FormatCleanDate(kToday), false},            {"", true},
        {"  /  /  ", true},                          {"not a date", true},
        {"31/02/26", true},
    };
    for (const Case& c : cases) {
        Make(kRows);
        TidyMxTraza(path, c.clean, hooks);
        const auto rows = Rows();
        const bool oldGone = std::none_of(rows.begin(), rows.end(), [](const Seen& s) { return s.serie == "OLDDELETED"; });
        EXPECT_EQ(oldGone, c.packs) << c.clean.toStdString();
        // The table opens on the first try, so no wait is requested.
        EXPECT_TRUE(waits.empty()) << c.clean.toStdString();
        // Packed or not, the reported row deleted by this start stays in the file, marked deleted,
        // and no row keeps its tick.
        const auto reported = std::find_if(rows.begin(), rows.end(), [](const Seen& s) { return s.serie == "REPORTED"; });
        ASSERT_NE(reported, rows.end()) << c.clean.toStdString();
        EXPECT_TRUE(reported->deleted) << c.clean.toStdString();
        EXPECT_EQ(rows.size(), c.packs ? 4u : 5u) << c.clean.toStdString();
        EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](const Seen& s) { return s.flag; })) << c.clean.toStdString();
    }
}

TEST_F(Tidy, ReportedRowsDeletedOthersKeptEveryTickCleared)
{
    Make(kRows);
    TidyMxTraza(path, FormatCleanDate(kToday.addDays(-1)), hooks);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 5u);
    const std::vector<std::pair<QString, bool>> expected = {
        {"REPORTED", true}, {"BOTHTRUE", false}, {"PENDING", false}, {"REFUSED", false}, {"OLDDELETED", true}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].serie, expected[i].first);
        EXPECT_EQ(rows[i].deleted, expected[i].second) << rows[i].serie.toStdString();
        if (rows[i].serie != "OLDDELETED") {
            EXPECT_FALSE(rows[i].flag) << rows[i].serie.toStdString();
        }
    }
    // Clean is written as today in dd/MM/yy form.
    EXPECT_EQ(cleans, std::vector<QString>{"14/12/26"});

    // The next start more than 7 days later packs the rows deleted now.
    platform::Clock::Set(QDateTime(kToday.addDays(8), QTime(9, 0)));
    TidyMxTraza(path, cleans.back(), hooks);
    const auto after = Rows();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].serie, "BOTHTRUE");
    EXPECT_EQ(cleans.back(), "22/12/26");
}

TEST_F(Tidy, MissingTableWaitsOnceAndStillWritesClean)
{
    // A missing table gets one 3000 ms wait and a second attempt that also finds nothing; no table
    // is created, yet Clean is still written.
    TidyMxTraza(path, "01/01/26", hooks);
    EXPECT_EQ(waits, std::vector<int>{3000});
    EXPECT_EQ(cleans, std::vector<QString>{"14/12/26"});
    EXPECT_TRUE(Table::Resolve(path).isEmpty());
}

TEST_F(Tidy, TableHeldElsewhereIsRetriedAfterTheWait)
{
    Make(kRows);
    // The open shared handle blocks the first attempt; the wait hook releases it, so the second
    // attempt tidies.
    auto holder = Table::Open(path, OpenMode::Shared);
    hooks.wait = [&](int ms) {
        waits.push_back(ms);
        holder.reset(); // the other program lets go meanwhile
    };
    TidyMxTraza(path, FormatCleanDate(kToday), hooks);
    EXPECT_EQ(waits, std::vector<int>{3000});
    EXPECT_TRUE(Rows()[0].deleted); // the second attempt tidied

    // Held through both attempts: nothing changes, no error escapes, Clean is written.
    Make(kRows);
    auto stubborn = Table::Open(path, OpenMode::Shared);
    hooks.wait = [this](int ms) { waits.push_back(ms); };
    // The empty Clean would pack, but the held table blocks both attempts with one wait between
    // them. The vectors are not cleared, so the totals count both calls: two waits and two Clean
    // values.
    TidyMxTraza(path, "", hooks);
    EXPECT_EQ(waits.size(), 2u);
    EXPECT_FALSE(Rows()[0].deleted);
    EXPECT_EQ(Rows().size(), 5u);
    EXPECT_EQ(cleans.size(), 2u);
}

TEST_F(Tidy, FailureInTheMiddleRestartsFromTheOpen)
{
    // Without a pack (a write of a row fails) and with one (a write of the packed copy fails: its
    // header, its end mark, its count).
    for (const QString& clean : {FormatCleanDate(kToday), QString()}) {
        // Each failing write makes the first attempt fail. The single wait and the correct final
        // rows show that the second attempt started over from the open. The row count is 4 with a
        // pack and 5 without.
        for (long failAt = 1; failAt <= (clean.isEmpty() ? 3 : 4); ++failAt) {
            const std::string at = clean.toStdString() + " write " + std::to_string(failAt);
            Make(kRows);
            auto io = std::make_shared<FailingIo>();
            io->failAt = failAt;
            // A fresh FailingIo each round resets the write counter.
            hooks.tableOptions.io = io;
            waits.clear();
            TidyMxTraza(path, clean, hooks);
            EXPECT_EQ(waits, std::vector<int>{3000}) << at;
            const auto rows = Rows();
            ASSERT_EQ(rows.size(), clean.isEmpty() ? 4u : 5u) << at;
            EXPECT_TRUE(rows[0].deleted) << at;
            EXPECT_FALSE(rows[1].deleted) << at;
            EXPECT_FALSE(rows[0].flag || rows[1].flag || rows[2].flag) << at;
        }
    }
}

TEST(TidyClock, MissingTableCostsAboutThreeSecondsWhileMessagesRun)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name};
    // A real QCoreApplication runs the event loop, so the 100 ms timer firing during the call
    // shows that messages are processed during the wait.
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    bool messageRan = false;
    QTimer::singleShot(100, [&] { messageRan = true; });
    QString clean;
    TidyHooks hooks;
    hooks.writeClean = [&](const QString& c) { clean = c; };
    QElapsedTimer timer;
    timer.start();
    TidyMxTraza(MxTrazaPath(dir.path()), "", hooks);
    const qint64 ms = timer.elapsed();
    // One 3000 ms wait with the default wait hook, with room above it for a loaded machine.
    EXPECT_GE(ms, 2900);
    EXPECT_LT(ms, 6000);
    EXPECT_TRUE(messageRan);
    // No fixed clock is set here, so Clean is today's real date.
    EXPECT_EQ(clean, FormatCleanDate(platform::Clock::Today()));
}

} // namespace
