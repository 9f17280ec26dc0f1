// Two processes competing for a row lock, the append lock and an exclusive open.
#include "support/TableTestKit.h"

#include "tables/Locks.h"
#include "tables/Session.h"
#include "tables/Table.h"

#include <QFile>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using tables::OpenMode;
using tables::Table;
using tables::TableError;

namespace {

// A forked process running `body`; it tells when it is ready and waits for "go" before it ends.
class Child {
public:
    // The child process runs body and leaves with _exit, so the test framework's exit handlers and
    // buffered output of the parent are not run again in the child; a std::exception becomes exit
    // code 98.
    explicit Child(const std::function<int(Child&)>& body)
    {
        // Ignoring SIGPIPE turns a write to a pipe whose reader has gone into a failed write
        // instead of a signal that would end the parent.
        signal(SIGPIPE, SIG_IGN); // a child may end before it is told to go
        if (pipe(ready_) != 0 || pipe(go_) != 0)
            throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            close(ready_[0]);
            close(go_[1]);
            int rc = 99;
            try {
                rc = body(*this);
            } catch (const std::exception& e) {
                fprintf(stderr, "child: %s\n", e.what());
                rc = 98;
            }
            _exit(rc);
        }
        // Each side closes the pipe ends it does not use, so the parent's read on ready sees end
        // of file once the child exits without calling Ready.
        close(ready_[1]);
        close(go_[0]);
    }
    ~Child()
    {
        // A child that was never finished is told to go and reaped here, so a test that stops
        // early leaves no stray process.
        if (pid_ > 0 && status_ < 0)
            Finish();
    }
    // In the child:
    void Ready() { (void)!write(ready_[1], "r", 1); }
    void WaitGo()
    {
        char c;
        (void)!read(go_[0], &c, 1);
    }
    // In the parent:
    bool WaitReady()
    {
        char c;
        // Returns false when the child ended before signalling, since the read then hits end of
        // file.
        return read(ready_[0], &c, 1) == 1;
    }
    int Finish()
    {
        (void)!write(go_[1], "g", 1);
        int status = 0;
        waitpid(pid_, &status, 0);
        // Any end other than a normal exit, such as a signal, is reported as 97.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 97;
        return status_;
    }

private:
    int ready_[2]{};
    int go_[2]{};
    pid_t pid_ = -1;
    int status_ = -1;
};

class Locking : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from a FoxPro 2 table with three blank rows; the exclusive handle is
        // closed when SetUp returns.
        Table::Create(Path(), {{"NAME", 'C', 8, 0}, {"N", 'N', 6, 0}}, tables::Format::FoxPro2);
        auto t = Table::Open(Path(), OpenMode::Exclusive);
        for (int i = 0; i < 3; ++i)
            t->Append();
    }
    QString Path() const { return dir.path() + "/locks"; }
    QTemporaryDir dir;
};

TEST_F(Locking, RowLockOfAnotherProcessIsRefusedAtOnce)
{
    Child other([&](Child& c) {
        auto t = Table::Open(Path(), OpenMode::Shared);
        t->GoTo(2);
        if (!t->Lock())
            return 1;
        t->Put("NAME", "OTHER");
        t->Commit();
        c.Ready();
        c.WaitGo();
        return 0;
    });
    ASSERT_TRUE(other.WaitReady());
    auto t = Table::Open(Path(), OpenMode::Shared);
    t->GoTo(2);
    // Lock returns false at once while the child holds row 2; it does not wait for the row to be
    // freed.
    EXPECT_FALSE(t->Lock());
    EXPECT_THROW(t->Put("NAME", "MINE"), TableError);
    t->GoTo(1);
    EXPECT_TRUE(t->Lock()); // other rows stay free
    EXPECT_EQ(other.Finish(), 0);
    t->GoTo(2);
    // The row lock belonged to the child's process, so once it exits the row can be locked, and
    // the child's committed value is read.
    EXPECT_TRUE(t->Lock()); // the other process ended: its lock went with it
    EXPECT_EQ(t->Text("NAME"), QString("OTHER   "));
}

TEST_F(Locking, LockBytesAreFoxProOffsets)
{
    auto t = Table::Open(Path(), OpenMode::Shared);
    t->GoTo(3);
    ASSERT_TRUE(t->Lock());
    Child probe([&](Child&) {
        const int fd = open(QFile::encodeName(Path() + ".dbf").constData(), O_RDWR);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_len = 1;
        // The test expects row n to be locked at byte 0x7FFFFFFE minus n, so row 3 sits at
        // 0x7FFFFFFB and row 2 at 0x7FFFFFFC; the child uses its own open file description, so
        // only the parent's lock can refuse it.
        fl.l_start = 0x7FFFFFFE - 3;
        const bool row3Taken = fcntl(fd, F_OFD_SETLK, &fl) != 0;
        fl.l_start = 0x7FFFFFFE - 2;
        const bool row2Free = fcntl(fd, F_OFD_SETLK, &fl) == 0;
        return row3Taken && row2Free ? 0 : 1;
    });
    EXPECT_EQ(probe.Finish(), 0);
}

TEST_F(Locking, AppendWaitsForTheHeaderLockThenGivesUp)
{
    Child other([&](Child& c) {
        const int fd = open(QFile::encodeName(Path() + ".dbf").constData(), O_RDWR);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = tables::locks::kHeaderByte;
        fl.l_len = 1;
        if (fcntl(fd, F_OFD_SETLK, &fl) != 0)
            return 1;
        c.Ready();
        c.WaitGo();
        return 0;
    });
    ASSERT_TRUE(other.WaitReady());
    auto t = Table::Open(Path(), OpenMode::Shared);
    // Append waits for the header lock held by the child and then gives up, leaving the count
    // unchanged.
    EXPECT_FALSE(t->Append());
    EXPECT_EQ(t->RecCount(), 3u);
    EXPECT_EQ(other.Finish(), 0);
    EXPECT_TRUE(t->Append());
    EXPECT_EQ(t->RecCount(), 4u);
}

TEST_F(Locking, RefusedAppendLockSetsTheSessionNetErr)
{
    // Another open of the file (an open file description of its own, like another process) holds
    // the append lock.
    const int holder = open(QFile::encodeName(Path() + ".dbf").constData(), O_RDWR);
    ASSERT_GE(holder, 0);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = tables::locks::kHeaderByte;
    fl.l_len = 1;
    ASSERT_EQ(fcntl(holder, F_OFD_SETLK, &fl), 0);

    tables::Session s;
    tables::Session other;
    Table* t = s.Open(Path());
    ASSERT_NE(t, nullptr);
    ASSERT_NE(other.Open(Path()), nullptr);
    EXPECT_FALSE(s.NetErr());
    t->GoTo(1);
    ASSERT_TRUE(t->Lock());
    // Holding a row lock does not help the append, which still needs the header byte held by the
    // holder.
    EXPECT_FALSE(t->Append());
    EXPECT_TRUE(s.NetErr());
    EXPECT_FALSE(other.NetErr()); // each session keeps its own flag
    EXPECT_EQ(t->RecCount(), 3u); // no row added

    fl.l_type = F_UNLCK;
    ASSERT_EQ(fcntl(holder, F_OFD_SETLK, &fl), 0);
    close(holder);
    EXPECT_TRUE(t->Append());
    EXPECT_FALSE(s.NetErr()); // a granted append clears it
    EXPECT_EQ(t->RecCount(), 4u);
}

TEST_F(Locking, ConcurrentAppendsLoseNoRow)
{
    constexpr int kEach = 150;
    // Each child appends 150 rows tagged with its letter and the loop number, so every row it
    // writes is distinct, from A0 to A149 and from B0 to B149.
    auto appender = [&](const char* tag) {
        return [this, tag](Child&) {
            auto t = Table::Open(Path(), OpenMode::Shared);
            for (int i = 0; i < kEach; ++i) {
                if (!t->Append())
                    return 1;
                t->Put("NAME", QString(tag));
                t->Put("N", i);
            }
            t->Close();
            return 0;
        };
    };
    Child a(appender("A"));
    Child b(appender("B"));
    // The children never call Ready; both run at once, and Finish only waits for each to end.
    EXPECT_EQ(a.Finish(), 0);
    EXPECT_EQ(b.Finish(), 0);
    auto t = Table::Open(Path(), OpenMode::Shared);
    ASSERT_EQ(t->RecCount(), 3u + 2 * kEach);
    std::set<QString> seen;
    for (t->GoTo(4); !t->Eof(); t->Skip())
        seen.insert(t->Text("NAME").trimmed() + QString::number(int(t->Number("N"))));
    EXPECT_EQ(seen.size(), size_t(2 * kEach));
}

TEST_F(Locking, ExclusiveOpenExcludesAndIsExcluded)
{
    {
        Child sharer([&](Child& c) {
            auto t = Table::Open(Path(), OpenMode::Shared);
            c.Ready();
            c.WaitGo();
            return 0;
        });
        ASSERT_TRUE(sharer.WaitReady());
        try {
            Table::Open(Path(), OpenMode::Exclusive);
            FAIL() << "exclusive open granted beside a shared one";
        } catch (const TableError& e) {
            EXPECT_EQ(e.kind(), TableError::Kind::InUse);
            // The InUse error message must name the table's file.
            EXPECT_TRUE(e.message().contains("locks.dbf")) << e.message().toStdString();
        }
        auto shared = Table::Open(Path(), OpenMode::Shared); // shared opens coexist
        EXPECT_EQ(sharer.Finish(), 0);
    }
    auto exclusive = Table::Open(Path(), OpenMode::Exclusive);
    for (OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
        Child late([&](Child&) {
            try {
                Table::Open(Path(), mode);
            } catch (const TableError& e) {
                // The child exits 0 when refused with InUse, 2 when refused with another kind, and
                // 1 when the open is granted.
                return e.kind() == TableError::Kind::InUse ? 0 : 2;
            }
            return 1;
        });
        EXPECT_EQ(late.Finish(), 0);
    }
}

TEST_F(Locking, ClosingAnotherOpenKeepsTheLock)
{
    auto holder = Table::Open(Path(), OpenMode::Shared);
    holder->GoTo(1);
    ASSERT_TRUE(holder->Lock());
    // Classic POSIX record locks would all be dropped when any descriptor of the file in the
    // process is closed; here holder's lock must survive the close of a second handle.
    Table::Open(Path(), OpenMode::Shared)->Close(); // another handle of the same file, closed
    auto third = Table::Open(Path(), OpenMode::Shared);
    third->GoTo(1);
    EXPECT_FALSE(third->Lock()); // two opens in one process exclude each other too
    holder->UnlockAll();
    EXPECT_TRUE(third->Lock());
}

TEST_F(Locking, RowsLockedTogetherAreKeptThenReleasedTogether)
{
    auto t = Table::Open(Path(), OpenMode::Shared);
    auto other = Table::Open(Path(), OpenMode::Shared);
    other->GoTo(2);
    ASSERT_TRUE(other->Lock());
    t->GoTo(3);
    // Each probe opens its own handle and closes it when the lambda returns, which releases any
    // lock it took.
    const auto tryLock = [this](uint32_t recno) {
        auto probe = Table::Open(Path(), OpenMode::Shared);
        probe->GoTo(recno);
        return probe->Lock();
    };
    ASSERT_TRUE(tryLock(3));
    {
        auto writer = Table::Open(Path(), OpenMode::Shared);
        writer->GoTo(3);
        ASSERT_TRUE(writer->Lock());
        writer->Put("NAME", "NEWER");
        writer->UnlockAll();
    }

    // GoToLocked locks the target row and moves there; when the lock is refused, or the row does
    // not exist as with row 4 of three, it returns false and the position stays where it was.
    EXPECT_TRUE(t->GoToLocked(1));
    EXPECT_FALSE(t->GoToLocked(2)); // held by the other open: refused, not moved
    EXPECT_EQ(t->RecNo(), 1u);
    EXPECT_TRUE(t->GoToLocked(3));
    EXPECT_EQ(t->Text("NAME"), QString("NEWER   ")); // read under the lock, not kept from before
    EXPECT_FALSE(t->GoToLocked(4));
    EXPECT_EQ(t->RecNo(), 3u);
    EXPECT_TRUE(t->IsLocked(1));
    EXPECT_TRUE(t->IsLocked(3));
    EXPECT_FALSE(tryLock(1));
    EXPECT_FALSE(tryLock(3));

    t->UnlockAll();
    EXPECT_TRUE(tryLock(1));
    EXPECT_TRUE(tryLock(3));
    EXPECT_FALSE(tryLock(2)); // the other open's lock is its own
    // An exclusive open is still refused because t and other remain open shared.
    EXPECT_THROW(Table::Open(Path(), OpenMode::Exclusive), TableError); // the table is still open shared
    EXPECT_TRUE(other->Append());                                       // and the header lock free
}

} // namespace
