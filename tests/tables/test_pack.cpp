// Pack: removes the marked rows; a process ending at any moment of a pack loses no other row;
// a failing write leaves the table whole.
#include "support/FaultyIo.h"
#include "support/TableTestKit.h"

#include "tables/Table.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using tables::OpenMode;
using tables::Table;
using tables::TableError;

namespace {

using testkit::FaultyIo;

// Every file of a folder with its bytes.
std::map<QString, QByteArray> Snapshot(const QString& folder)
{
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        files[name] = testkit::ReadFile(folder + "/" + name);
    return files;
}

void Restore(const QString& folder, const std::map<QString, QByteArray>& files)
{
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        QFile::remove(folder + "/" + name);
    for (const auto& [name, bytes] : files)
        testkit::WriteFile(folder + "/" + name, bytes);
}

// Fails each call that writes the table's files (writes, syncs, renames) in turn, on the table as it
// was each time, until a pack goes through. Each failure names the table and the system's error, and
// leaves a table that opens whole with no copy left beside it. Returns the failures seen, which are
// as many as the calls a pack makes.
long FailEachTableWrite(const QString& folder, const QString& table,
                        const std::function<void(const std::string&)>& expectWhole)
{
    const auto original = Snapshot(folder);
    auto io = std::make_shared<FaultyIo>();
    tables::TableOptions o;
    o.io = io;
    long calls = 0;
    {
        auto t = Table::Open(table, OpenMode::Exclusive, o);
        io->Arm(-1, FaultyIo::Action::Fail, FaultyIo::kTableWrites); // counts only
        t->Pack();
        calls = io->Count();
        io->Disarm();
    }
    long failures = 0;
    for (long at = 1;; ++at) {
        Restore(folder, original);
        {
            auto t = Table::Open(table, OpenMode::Exclusive, o);
            io->Arm(at, FaultyIo::Action::Fail, FaultyIo::kTableWrites);
            try {
                t->Pack();
                io->Disarm();
                break;
            } catch (const TableError& e) {
                ++failures;
                EXPECT_TRUE(e.message().contains(QFileInfo(table).fileName())) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(strerror(EIO)))) << e.message().toStdString();
            }
            io->Disarm();
        }
        expectWhole("write " + std::to_string(at) + " failed");
        EXPECT_EQ(Snapshot(folder).size(), original.size()) << "copies left after write " << at << " failed";
    }
    EXPECT_EQ(failures, calls);
    return failures;
}

constexpr int kRows = 12000; // ~2.4 MB: the pack copies it in several chunks

class Pack : public ::testing::Test {
protected:
    void SetUp() override
    {
        Table::Create(Path(), {{"KEY", 'N', 8, 0}, {"PAD", 'C', 190, 0}}, tables::Format::FoxPro2);
        auto t = Table::Open(Path(), OpenMode::Exclusive);
        for (int i = 1; i <= kRows; ++i) {
            t->Append();
            t->Put("KEY", i);
            t->Put("PAD", QString("row %1").arg(i));
            if (i % 3 == 0)
                t->Delete();
        }
    }
    QString Path() const { return dir.path() + "/pk"; }

    // The table opens and holds every unmarked row once; marked rows are all there or all gone.
    void ExpectWhole(const std::string& when)
    {
        tables::TableOptions all;
        all.hideDeleted = false;
        auto t = Table::Open(Path(), OpenMode::Shared, all);
        std::set<int> kept;
        int marked = 0;
        for (t->GoTop(); !t->Eof(); t->Skip()) {
            const int key = int(t->Number("KEY"));
            if (t->Deleted()) {
                ++marked;
                continue;
            }
            ASSERT_TRUE(kept.insert(key).second) << when << " duplicate " << key;
            ASSERT_EQ(t->Text("PAD").trimmed(), QString("row %1").arg(key)) << when;
        }
        EXPECT_EQ(kept.size(), size_t(kRows - kRows / 3)) << when;
        EXPECT_TRUE(marked == 0 || marked == kRows / 3) << when << " marked " << marked;
    }
    QTemporaryDir dir;
};

TEST_F(Pack, RemovesMarkedRowsOnly)
{
    auto t = Table::Open(Path(), OpenMode::Exclusive);
    t->Pack();
    EXPECT_EQ(t->RecCount(), uint32_t(kRows - kRows / 3));
    EXPECT_EQ(t->RecNo(), 1u);
    t->Close();
    ExpectWhole("after pack");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"pk.dbf"}); // no copy left beside
}

TEST_F(Pack, VisitChangesKeptRowsInTheSamePass)
{
    auto t = Table::Open(Path(), OpenMode::Exclusive);
    std::vector<uint32_t> numbers;
    t->Pack([&](Table& row) {
        numbers.push_back(row.RecNo());
        row.Put("PAD", QString("seen %1").arg(int(row.Number("KEY"))));
        if (int(row.Number("KEY")) % 4 == 0)
            row.Delete();
    });
    ASSERT_EQ(numbers.size(), size_t(kRows - kRows / 3));
    EXPECT_EQ(numbers.front(), 1u);
    EXPECT_EQ(numbers.back(), uint32_t(numbers.size()));
    t->SetHideDeleted(false);
    int marked = 0;
    for (t->GoTop(); !t->Eof(); t->Skip()) {
        const int key = int(t->Number("KEY"));
        EXPECT_NE(key % 3, 0);
        EXPECT_EQ(t->Text("PAD").trimmed(), QString("seen %1").arg(key));
        EXPECT_EQ(t->Deleted(), key % 4 == 0);
        marked += t->Deleted();
    }
    EXPECT_GT(marked, 0);

    // A visit that throws leaves the table as it was.
    EXPECT_THROW(t->Pack([](Table& row) {
        if (row.RecNo() == 5000)
            throw std::runtime_error("stop");
        row.Put("PAD", "lost");
    }),
                 std::runtime_error);
    EXPECT_EQ(t->RecCount(), uint32_t(kRows - kRows / 3));
    t->GoTo(1);
    EXPECT_EQ(t->Text("PAD").trimmed(), QString("seen 1"));
}

// A copy large enough to be synced while it is being written (every 32 MB): a sync that fails then
// fails the pack, though the final sync of the same file would no longer report the error.
TEST(PackLarge, AFailedSyncWhileTheCopyIsWrittenFailsThePack)
{
    constexpr int kWide = 4000; // of 10 KB: 36 MB kept
    QTemporaryDir dir;
    const QString path = dir.path() + "/wide";
    std::vector<tables::FieldDef> fields{{"KEY", 'N', 8, 0}};
    for (int f = 1; f <= 40; ++f)
        fields.push_back({QString("PAD%1").arg(f), 'C', 250, 0});
    Table::Create(path, fields, tables::Format::FoxPro2);
    {
        auto t = Table::Open(path, OpenMode::Exclusive);
        for (int i = 1; i <= kWide; ++i) {
            t->Append();
            t->Put("KEY", i);
            t->Put("PAD40", QString("row %1").arg(i));
            if (i % 10 == 0)
                t->Delete();
        }
    }
    const QByteArray before = testkit::ReadFile(path + ".dbf");
    auto io = std::make_shared<FaultyIo>();
    tables::TableOptions o;
    o.io = io;
    auto t = Table::Open(path, OpenMode::Exclusive, o);
    io->Arm(1, FaultyIo::Action::Fail, FaultyIo::kSync);
    try {
        t->Pack();
        FAIL() << "the pack ignored a failed sync";
    } catch (const TableError& e) {
        EXPECT_TRUE(e.message().contains("cannot sync the packed copy")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(strerror(EIO)))) << e.message().toStdString();
    }
    io->Disarm();
    t->Close();
    EXPECT_EQ(testkit::ReadFile(path + ".dbf"), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"wide.dbf"});

    t = Table::Open(path, OpenMode::Exclusive, o);
    t->Pack();
    ASSERT_EQ(t->RecCount(), uint32_t(kWide - kWide / 10));
    for (uint32_t n : {1u, 1800u, t->RecCount()}) {
        t->GoTo(n);
        const int key = int(t->Number("KEY"));
        EXPECT_EQ(key, int(n + (n - 1) / 9));
        EXPECT_EQ(t->Text("PAD40").trimmed(), QString("row %1").arg(key));
    }
}

TEST_F(Pack, NeedsAnExclusiveTable)
{
    auto t = Table::Open(Path(), OpenMode::Shared);
    EXPECT_THROW(t->Pack(), TableError);
}

TEST_F(Pack, ProcessEndingAtAnySystemCallLosesNothing)
{
    auto io = std::make_shared<testkit::FaultyIo>();
    long calls = 0;
    { // count the calls one pack makes
        tables::TableOptions o;
        o.io = io;
        Table::Create(dir.path() + "/probe", {{"KEY", 'N', 8, 0}, {"PAD", 'C', 190, 0}}, tables::Format::FoxPro2);
        QFile::remove(dir.path() + "/probe.dbf");
        QFile::copy(Path() + ".dbf", dir.path() + "/probe.dbf");
        auto t = Table::Open(dir.path() + "/probe", OpenMode::Exclusive, o);
        io->Arm(-1, testkit::FaultyIo::Action::Die, false);
        t->Pack();
        calls = io->Count();
        io->Disarm();
    }
    ASSERT_GT(calls, 10);
    for (long at = 1; at <= calls + 1; ++at) {
        const pid_t pid = fork();
        if (pid == 0) {
            tables::TableOptions o;
            o.io = io;
            auto t = Table::Open(Path(), OpenMode::Exclusive, o);
            io->Arm(at, testkit::FaultyIo::Action::Die, false);
            t->Pack();
            _exit(3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ExpectWhole("ended at call " + std::to_string(at));
        EXPECT_EQ(QDir(dir.path()).entryList({"*.pack", "*.ready"}), QStringList{}) << "ended at call " << at;
    }
}

TEST_F(Pack, KilledBySignalLosesNothing)
{
    for (int round = 0; round < 6; ++round) {
        const pid_t pid = fork();
        if (pid == 0) {
            for (;;) { // repack until killed
                auto t = Table::Open(Path(), OpenMode::Exclusive);
                t->Pack();
            }
        }
        usleep(useconds_t(2000 + round * 7000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ExpectWhole("killed in round " + std::to_string(round));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"pk.dbf"}) << "round " << round;
    }
}

TEST_F(Pack, EveryFailingTableWriteIsReportedAndLeavesTheTableWhole)
{
    const long failures = FailEachTableWrite(dir.path(), Path(), [&](const std::string& when) { ExpectWhole(when); });
    EXPECT_GE(failures, 6); // the copy's header, rows, end mark and count, its sync, the rename
}

} // namespace

namespace {

constexpr int kMemoRows = 900;

// Rows with memos: odd keys hold a memo, every third row is marked deleted.
class PackMemo : public ::testing::Test {
protected:
    void SetUp() override { Make(tables::Format::FoxPro2); }
    void Make(tables::Format format)
    {
        Table::Create(Path(), {{"KEY", 'N', 6, 0}, {"NOTE", 'M', 10, 0}}, format);
        auto t = Table::Open(Path(), OpenMode::Exclusive);
        for (int i = 1; i <= kMemoRows; ++i) {
            t->Append();
            t->Put("KEY", i);
            if (i % 2)
                t->Put("NOTE", Note(i));
            if (i % 3 == 0)
                t->Delete();
        }
    }
    static QString Note(int key) { return QString("note of row %1 ").repeated(1 + key % 9).arg(key); }
    QString Path() const { return dir.path() + "/pm"; }

    void ExpectWhole(const std::string& when)
    {
        tables::TableOptions all;
        all.hideDeleted = false;
        auto t = Table::Open(Path(), OpenMode::Shared, all);
        std::set<int> kept;
        for (t->GoTop(); !t->Eof(); t->Skip()) {
            const int key = int(t->Number("KEY"));
            ASSERT_EQ(t->Text("NOTE"), key % 2 ? Note(key) : QString()) << when << " key " << key;
            if (!t->Deleted()) {
                ASSERT_TRUE(kept.insert(key).second) << when;
            }
        }
        EXPECT_EQ(kept.size(), size_t(kMemoRows - kMemoRows / 3)) << when;
    }
    QTemporaryDir dir;
};

TEST_F(PackMemo, RewritesTheMemoFileWithTheKeptMemos)
{
    const qint64 before = QFileInfo(Path() + ".fpt").size();
    {
        auto t = Table::Open(Path(), OpenMode::Exclusive);
        t->Pack();
        EXPECT_EQ(t->RecCount(), uint32_t(kMemoRows - kMemoRows / 3));
        t->GoBottom();
        EXPECT_EQ(t->Text("NOTE"), int(t->Number("KEY")) % 2 ? Note(int(t->Number("KEY"))) : QString());
        t->Put("NOTE", "written after the pack"); // the new memo file is the one in use
    }
    EXPECT_LT(QFileInfo(Path() + ".fpt").size(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"pm.dbf", "pm.fpt"}));
    auto t = Table::Open(Path(), OpenMode::Shared);
    t->GoBottom();
    EXPECT_EQ(t->Text("NOTE"), QString("written after the pack"));
}

TEST_F(PackMemo, RewritesADBaseMemoFileToo)
{
    QFile::remove(Path() + ".dbf");
    QFile::remove(Path() + ".fpt");
    Make(tables::Format::DBase3);
    const qint64 before = QFileInfo(Path() + ".dbt").size();
    {
        auto t = Table::Open(Path(), OpenMode::Exclusive);
        t->Pack();
    }
    EXPECT_LT(QFileInfo(Path() + ".dbt").size(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"pm.dbf", "pm.dbt"}));
    ExpectWhole("after the pack");
}

TEST_F(PackMemo, ProcessEndingAtAnySystemCallLosesNothing)
{
    auto io = std::make_shared<testkit::FaultyIo>();
    long calls = 0;
    {
        QTemporaryDir probeDir;
        QFile::copy(Path() + ".dbf", probeDir.path() + "/pm.dbf");
        QFile::copy(Path() + ".fpt", probeDir.path() + "/pm.fpt");
        tables::TableOptions o;
        o.io = io;
        auto t = Table::Open(probeDir.path() + "/pm", OpenMode::Exclusive, o);
        io->Arm(-1, testkit::FaultyIo::Action::Die, false);
        t->Pack();
        calls = io->Count();
        io->Disarm();
    }
    ASSERT_GT(calls, 100);
    std::vector<long> points; // every call of the start and of the commit, a sample in between
    for (long at = 1; at <= calls + 1; ++at)
        if (at <= 40 || at >= calls - 40 || at % 53 == 0)
            points.push_back(at);
    for (long at : points) {
        const pid_t pid = fork();
        if (pid == 0) {
            tables::TableOptions o;
            o.io = io;
            auto t = Table::Open(Path(), OpenMode::Exclusive, o);
            io->Arm(at, testkit::FaultyIo::Action::Die, false);
            t->Pack();
            _exit(3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ExpectWhole("ended at call " + std::to_string(at) + " of " + std::to_string(calls));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"pm.dbf", "pm.fpt"})) << "call " << at;
    }
}

} // namespace

namespace {

TEST_F(PackMemo, EveryFailingTableWriteIsReportedAndLeavesTheTableWhole)
{
    const long failures = FailEachTableWrite(dir.path(), Path(), [&](const std::string& when) { ExpectWhole(when); });
    EXPECT_GE(failures, 9); // the memo copy's writes and sync among them, and the three renames
}

// A pack ended between its commit and the memo file's rename: the next open finishes it. Each step of
// that recovery failing stops the open before the table is renamed, so the old table is never used with
// the new memo file, and a later open finishes the work.
TEST_F(PackMemo, RecoveryStopsAtAFailingStepAndFinishesLater)
{
    const pid_t pid = fork();
    if (pid == 0) {
        auto io = std::make_shared<FaultyIo>();
        tables::TableOptions o;
        o.io = io;
        auto t = Table::Open(Path(), OpenMode::Exclusive, o);
        io->Arm(2, FaultyIo::Action::Die, FaultyIo::kRename); // after the commit, at the memo's rename
        t->Pack();
        _exit(3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(Path() + ".dbf.ready"));
    ASSERT_TRUE(QFile::exists(Path() + ".fpt.pack"));
    const QByteArray oldTable = testkit::ReadFile(Path() + ".dbf");

    struct Step {
        unsigned calls;
        long at;
        bool memoRenamed; // after the failure
    };
    auto io = std::make_shared<FaultyIo>();
    tables::TableOptions o;
    o.io = io;
    for (const Step& step : {Step{FaultyIo::kRename, 1, false}, Step{FaultyIo::kSync, 1, true},
                             Step{FaultyIo::kRename, 1, true}}) {
        SCOPED_TRACE(step.calls == FaultyIo::kRename ? "rename" : "sync");
        io->Arm(step.at, FaultyIo::Action::Fail, step.calls);
        try {
            Table::Open(Path(), OpenMode::Shared, o);
            FAIL() << "opened while its pack was unfinished";
        } catch (const TableError& e) {
            EXPECT_TRUE(e.message().contains("pm.dbf")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(strerror(EIO)))) << e.message().toStdString();
        }
        io->Disarm();
        EXPECT_EQ(testkit::ReadFile(Path() + ".dbf"), oldTable); // the table itself not yet replaced
        EXPECT_TRUE(QFile::exists(Path() + ".dbf.ready"));
        EXPECT_EQ(QFile::exists(Path() + ".fpt.pack"), !step.memoRenamed);
    }
    ExpectWhole("after the recovery");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"pm.dbf", "pm.fpt"}));
    auto t = Table::Open(Path(), OpenMode::Shared);
    EXPECT_EQ(t->RecCount(), uint32_t(kMemoRows - kMemoRows / 3));
}

} // namespace
