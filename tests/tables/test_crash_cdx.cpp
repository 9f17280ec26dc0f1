// A process ended at every file write while it appends, rewrites and deletes rows of a table with a
// structural index, or packs it: the next open finds the table and every tag in step. Before that
// open, the index file is either in step already or carries its update mark (so that it is rebuilt):
// never silently wrong.
#include "support/FaultyIo.h"
#include "support/IndexedTable.h"
#include "support/TableTestKit.h"

#include "tables/Table.h"

#include <QDir>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using testkit::FaultyIo;
using tables::OpenMode;
using tables::Table;

namespace {

class IndexCrash : public ::testing::TestWithParam<OpenMode> {
protected:
    QString Path() const { return dir.path() + "/ix"; }

    // Runs work in a child that ends itself at file write number `at`; true when it finished.
    bool RunChild(long at, unsigned watched, const std::function<void(Table&)>& work)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            auto io = std::make_shared<FaultyIo>();
            tables::TableOptions o;
            o.io = io;
            o.hideDeleted = false;
            auto t = Table::Open(Path(), GetParam(), o);
            io->Arm(at, FaultyIo::Action::Die, watched);
            work(*t);
            t->Close();
            _exit(3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status)) << "child status " << status;
        return WIFEXITED(status) && WEXITSTATUS(status) == 3;
    }

    // Between its commit point and the end of its renames a pack leaves the files to the next open,
    // which finishes it first: the index is checked as found only after a change.
    void ExpectWhole(const std::string& when, bool asFound)
    {
        const bool marked = testkit::ReadFile(Path() + ".cdx").mid(496, 4) == "QVUP";
        const QString before = testkit::IndexMismatch(Path(), tags); // opens the table after the walk
        EXPECT_TRUE(!asFound || marked || before.isEmpty())
            << when << ": unmarked index out of step: " << before.toStdString();
        const QString after = testkit::IndexMismatch(Path(), tags);
        EXPECT_TRUE(after.isEmpty()) << when << ": after an open: " << after.toStdString();
    }

    // The usual tags and one of the live rows: a new row, written marked deleted before its own flag,
    // goes in as a live row.
    static std::vector<testkit::IndexedTag> Tags()
    {
        std::vector<testkit::IndexedTag> tags = testkit::UsualTags();
        testkit::IndexedTag live = testkit::FieldTag("LIVE", "CODE", 'C', 4);
        live.forText = ".NOT. DELETED()";
        live.passes = [](const tables::Record& r) { return !r.Deleted(); };
        tags.push_back(live);
        return tags;
    }

    std::vector<testkit::IndexedTag> tags = Tags();
    QTemporaryDir dir;
};

TEST_P(IndexCrash, EndedAtEveryWriteOfAChange)
{
    testkit::MakeIndexedTable(Path(), 30, tags, {3, 3});
    int next = 100;
    bool finished = false;
    long ended = 0;
    for (long at = 1; !finished; ++at) {
        finished = RunChild(at, FaultyIo::kWrites, [&next](Table& t) {
            for (int i = 0; i < 2; ++i) {
                if (!t.Append())
                    _exit(4);
                testkit::FillRow(t, next + i);
            }
            t.GoTo(3);
            if (!t.Lock())
                _exit(4);
            t.Put("NAME", QString("moved %1").arg(next));
            t.Put("OK", next % 2 == 0);
            t.GoTo(4);
            if (!t.Lock())
                _exit(4);
            t.Delete();
            t.UnlockAll();
        });
        ended += !finished;
        next += 10;
        ExpectWhole("ended at write " + std::to_string(at), true);
        if (HasFailure())
            return;
    }
    EXPECT_GT(ended, 5);
}

// An append whose n-th write fails, for every n: the failure is reported, the index is in step or
// marked, and after the next open the new row is missing, live, or (its own flag not written)
// deleted, with every tag in step.
TEST_P(IndexCrash, AppendFailedAtEveryWrite)
{
    testkit::MakeIndexedTable(Path(), 30, tags, {3, 3});
    auto io = std::make_shared<FaultyIo>();
    tables::TableOptions o;
    o.io = io;
    o.hideDeleted = false;
    long failed = 0;
    int leftDeleted = 0;
    bool finished = false;
    for (long at = 1; !finished && at < 100; ++at) {
        const std::string when = "write " + std::to_string(at) + " failed";
        const uint32_t before = Table::Open(Path(), OpenMode::Shared, o)->RecCount();
        try {
            auto t = Table::Open(Path(), GetParam(), o);
            io->Arm(at, FaultyIo::Action::Fail, FaultyIo::kWrites);
            ASSERT_TRUE(t->Append()) << when;
            testkit::FillRow(*t, 200 + int(at));
            t->UnlockAll();
            t->Close();
            finished = true;
        } catch (const tables::TableError& e) {
            ++failed;
            EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(strerror(EIO)))) << when << ": " << e.message().toStdString();
        }
        io->Disarm();
        ExpectWhole(when, true);
        auto t = Table::Open(Path(), OpenMode::Shared, o);
        EXPECT_TRUE(t->RecCount() == before || t->RecCount() == before + 1) << when;
        if (t->RecCount() > before) {
            t->GoTo(t->RecCount());
            EXPECT_EQ(t->Text("NAME").trimmed(), QString("name %1").arg((200 + at) % 7)) << when;
            EXPECT_FALSE(finished && t->Deleted()) << when;
            leftDeleted += t->Deleted();
        }
        if (HasFailure())
            return;
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(failed, 4); // the mark, the row, its deleted flag, the count, its flag, the pages
    EXPECT_EQ(leftDeleted, 1); // its own flag
}

// A pack needs the table exclusively, so it runs on exclusive opens only.
class PackIndexCrash : public IndexCrash {};

TEST_P(PackIndexCrash, EndedAtEveryWrite)
{
    testkit::MakeIndexedTable(Path(), 60, tags, {4, 4});
    bool finished = false;
    for (long at = 1; !finished; ++at) {
        finished = RunChild(at, FaultyIo::kTableWrites, [](Table& t) {
            for (uint32_t n = 1; n <= t.RecCount(); n += 4) {
                t.GoTo(n);
                t.Delete();
            }
            t.Pack();
        });
        ExpectWhole("pack ended at write " + std::to_string(at), false);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).join(' ').toStdString(), "ix.cdx ix.dbf");
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Opens, IndexCrash, ::testing::Values(OpenMode::Shared, OpenMode::Exclusive),
                         [](const auto& info) { return info.param == OpenMode::Shared ? "Shared" : "Exclusive"; });
INSTANTIATE_TEST_SUITE_P(Opens, PackIndexCrash, ::testing::Values(OpenMode::Exclusive),
                         [](const auto&) { return "Exclusive"; });

} // namespace
