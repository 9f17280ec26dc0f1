// Memo files are not trusted: a damaged head refuses writes naming the file, reads stay within bounds,
// a row is never written pointing at a memo that failed, and memo allocation is shared safely.
#include "support/TableTestKit.h"

#include "tables/Locks.h"
#include "tables/Table.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using tables::OpenMode;
using tables::Table;
using tables::TableError;

namespace {

// Builds a memo whose length depends on the key: the text is repeated 1 + key % 7 times, and arg
// then fills every %1 in it. So key 3 gives four copies of "memo of row 3 " and key 7 gives one.
// Tests compare reads against this to show each row kept its own memo.
QString Note(int key) { return QString("memo of row %1 ").repeated(1 + key % 7).arg(key); }

// A table of three rows, each with a memo.
QString MakeTable(const QString& folder, tables::Format format)
{
    // Rows 1 to 3 hold keys 1 to 3 with Note(1) to Note(3), so a test can tell which row a memo
    // came from.
    const QString path = folder + "/mt";
    Table::Create(path, {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}}, format);
    // An exclusive open needs no row lock for these writes; a shared open refuses Put until Lock
    // is taken.
    auto t = Table::Open(path, OpenMode::Exclusive);
    for (int key = 1; key <= 3; ++key) {
        t->Append();
        t->Put("NAME", QString("name %1").arg(key));
        t->Put("NOTE", Note(key));
    }
    return path;
}

QString MemoPath(const QString& table, tables::Format format)
{
    // Only DBase3 gets .dbt; every other format, FoxPro2 here, gets .fpt.
    return table + (format == tables::Format::DBase3 ? ".dbt" : ".fpt");
}

void ExpectNamesTheMemo(const TableError& e, TableError::Kind kind, const char* expected)
{
    // Checks the kind, that the message names the memo file under either extension, and that it
    // holds the case's own phrase; each failing check prints the whole message.
    EXPECT_EQ(e.kind(), kind) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains("mt.fpt") || e.message().contains("mt.dbt")) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(expected)) << e.message().toStdString();
}

// One way to damage a memo file's head: the case name, the table format it applies to, the change
// made to the file's bytes, and a phrase the refusal must contain.
struct HeadDamage {
    const char* name;
    tables::Format format;
    std::function<void(QByteArray& memo)> damage;
    const char* expected;
};

class DamagedMemoHead : public ::testing::TestWithParam<HeadDamage> {};

// The memos already there still read; a new memo, on a row or an appended one, is refused naming the
// file, and neither the memo file nor the table changes.
TEST_P(DamagedMemoHead, RefusesWritesAndLeavesBothFilesAsTheyWere)
{
    QTemporaryDir dir;
    const HeadDamage& c = GetParam();
    const QString path = MakeTable(dir.path(), c.format);
    const QString memoPath = MemoPath(path, c.format);
    // The damage is written straight into the file's bytes, outside the table code, so the table
    // opens on a head it never wrote.
    QByteArray memo = testkit::ReadFile(memoPath);
    c.damage(memo);
    testkit::WriteFile(memoPath, memo);
    // Taken after the damage, so the final comparisons prove that nothing done through the table
    // reached disk.
    const QByteArray table = testkit::ReadFile(path + ".dbf");

    auto t = Table::Open(path, OpenMode::Shared);
    t->GoTop();
    // Reading a memo that is already there must still work on the damaged head.
    EXPECT_EQ(t->Text("NOTE"), Note(1));
    // In a shared open a Put needs the row lock.
    ASSERT_TRUE(t->Lock());
    // A change to a plain field of the same row, made before the memo write; the last check shows
    // it is not written either.
    t->Put("NAME", "changed");
    try {
        // Longer than Note(1), so the memo cannot stay in its old blocks and the write must
        // allocate from the damaged head.
        t->Put("NOTE", Note(1) + "made longer, so that it needs blocks of its own");
        FAIL() << "written to a damaged memo file";
    } catch (const TableError& e) {
        ExpectNamesTheMemo(e, TableError::Kind::Damaged, c.expected);
    }
    // An appended row's first memo also needs allocation; after Close neither file may hold the
    // new row.
    ASSERT_TRUE(t->Append());
    t->Put("NAME", "new");
    EXPECT_THROW(t->Put("NOTE", "a new memo"), TableError);
    t->Close();
    // Compared with the damaged bytes, not the undamaged ones: the refusal must leave the head as
    // it was and not rewrite it.
    EXPECT_EQ(testkit::ReadFile(memoPath), memo);
    EXPECT_EQ(testkit::ReadFile(path + ".dbf"), table); // the row's other change went with its memo
}

// NextFreeBlock reads FoxPro heads big-endian and dBASE heads little-endian; these write a 32-bit
// value in that byte order at a byte offset.
void PutBe32(QByteArray& b, int at, uint32_t v) { qToBigEndian<quint32>(v, b.data() + at); }
void PutLe32(QByteArray& b, int at, uint32_t v) { qToLittleEndian<quint32>(v, b.data() + at); }

// Each case writes a next-free value at offset 0 of the head: zero, a small block inside the live
// memos, or one far past the end. The last lambda names each instance after its case, so a failure
// shows which damage it was.
INSTANTIATE_TEST_SUITE_P(
    Memos, DamagedMemoHead,
    ::testing::Values(
        HeadDamage{"FptNextFreeZero", tables::Format::FoxPro2, [](QByteArray& m) { PutBe32(m, 0, 0); }, "header"},
        HeadDamage{"FptNextFreeInsideALiveMemo", tables::Format::FoxPro2, [](QByteArray& m) { PutBe32(m, 0, 9); },
                   "before the end"},
        HeadDamage{"DbtNextFreeFarPastTheEnd", tables::Format::DBase3,
                   [](QByteArray& m) { PutLe32(m, 0, 0x00FFFFFF); }, "far past"},
        HeadDamage{"DbtNextFreeInsideALiveMemo", tables::Format::DBase3, [](QByteArray& m) { PutLe32(m, 0, 2); },
                   "before the end"}),
    [](const auto& info) { return std::string(info.param.name); });

// Points row `row`'s memo at `block` (0: none) in the table's file.
void PointRowAt(const QString& table, int row, uint32_t block)
{
    QByteArray dbf = testkit::ReadFile(table + ".dbf");
    // The header and record lengths are the little-endian 16-bit values at bytes 8 and 10 of the
    // table's header.
    const int headerLength = qFromLittleEndian<quint16>(dbf.constData() + 8);
    const int recordLength = qFromLittleEndian<quint16>(dbf.constData() + 10);
    // The memo field holds the block number as ten right-justified digits: block 42 becomes eight
    // spaces, then 42. Ten spaces mean no memo.
    const QByteArray digits = block ? QByteArray::number(block).rightJustified(10, ' ') : QByteArray(10, ' ');
    // Row n starts at headerLength + (n - 1) * recordLength. The 11 skips the record's leading
    // deleted flag byte and the 10 bytes of NAME.
    dbf.replace(headerLength + (row - 1) * recordLength + 11, 10, digits); // NOTE follows NAME C(10)
    testkit::WriteFile(table + ".dbf", dbf);
}

uint32_t NextFreeBlock(const QString& table, tables::Format format)
{
    const QByteArray memo = testkit::ReadFile(MemoPath(table, format));
    // The head's first four bytes hold the next free block, little-endian for dBASE and big-endian
    // for FoxPro, matching how the damage cases write them.
    return format == tables::Format::DBase3 ? qFromLittleEndian<quint32>(memo.constData())
                                            : qFromBigEndian<quint32>(memo.constData());
}

// A row pointing where the next memo goes, or at another row's memo, would have a memo written over its
// own: the first memo write through the table finds it, and refuses naming the file and the row.
TEST(DamagedMemo, ARowPointingPastTheEndOrAtAnotherRowsMemoRefusesWrites)
{
    // block takes the table path because the next-free cases must read the block number from that
    // table's own memo file once it is built.
    struct Case {
        const char* name;
        tables::Format format;
        int row;
        std::function<uint32_t(const QString& table)> block;
        const char* expected;
    };
    // Each case aims one row at the next free block, at a block far past the end, or at block 8,
    // which the expected message treats as row 1's memo.
    for (const Case& c : {
             Case{"FoxPro row at the next free block", tables::Format::FoxPro2, 2,
                  [](const QString& t) { return NextFreeBlock(t, tables::Format::FoxPro2); }, "row 2"},
             Case{"FoxPro row far past the end", tables::Format::FoxPro2, 3, [](const QString&) { return 5000u; },
                  "row 3"},
             Case{"dBASE row at the next free block", tables::Format::DBase3, 3,
                  [](const QString& t) { return NextFreeBlock(t, tables::Format::DBase3); }, "row 3"},
             Case{"FoxPro row sharing row 1's memo", tables::Format::FoxPro2, 2, [](const QString&) { return 8u; },
                  "lies on the memo of row 1"},
         }) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = MakeTable(dir.path(), c.format);
        // The pointer is changed on disk before the snapshots, so they hold the damaged state that
        // must survive unchanged.
        PointRowAt(path, c.row, c.block(path));
        const QByteArray memo = testkit::ReadFile(MemoPath(path, c.format));
        const QByteArray table = testkit::ReadFile(path + ".dbf");
        auto t = Table::Open(path, OpenMode::Shared);
        // The writes go to row 1, not to the damaged row, yet the expected message names the
        // damaged row: the check covers the other rows' pointers, not just the row being written.
        t->GoTop();
        ASSERT_TRUE(t->Lock());
        // A short note and a long one: each must be refused, so the second attempt after a refusal
        // is refused too.
        for (const QString& note : {QString("fits"), Note(1) + "made longer, so that it needs blocks of its own"}) {
            try {
                t->Put("NOTE", note);
                FAIL() << "written over another row's memo";
            } catch (const TableError& e) {
                ExpectNamesTheMemo(e, TableError::Kind::Damaged, c.expected);
            }
        }
        t->Close();
        EXPECT_EQ(testkit::ReadFile(MemoPath(path, c.format)), memo);
        EXPECT_EQ(testkit::ReadFile(path + ".dbf"), table);
    }
}

TEST(DamagedMemo, BlockSizeTooSmallIsRefusedOnOpen)
{
    // Each size is written high byte first into bytes 6 and 7 of the .fpt head, and each must make
    // Open itself throw.
    for (int size : {0, 1, 31}) {
        QTemporaryDir dir;
        const QString path = MakeTable(dir.path(), tables::Format::FoxPro2);
        QByteArray memo = testkit::ReadFile(path + ".fpt");
        memo[6] = char(size >> 8);
        memo[7] = char(size & 0xFF);
        testkit::WriteFile(path + ".fpt", memo);
        try {
            Table::Open(path, OpenMode::Shared);
            FAIL() << "opened with block size " << size;
        } catch (const TableError& e) {
            ExpectNamesTheMemo(e, TableError::Kind::Damaged, "block size");
        }
    }
}

TEST(DamagedMemo, ReadsStayWithinBounds)
{
    struct Case {
        const char* name;
        tables::Format format;
        std::function<void(QByteArray& memo)> damage;
        const char* expected;
    };
    for (const Case& c : {
             // Every end-mark byte in the file is overwritten, so no end mark is found before the
             // file ends; the read must stop there with an error.
             Case{"dBASE memo without end mark", tables::Format::DBase3,
                  [](QByteArray& m) { m.replace('\x1A', 'x'); }, "no end mark"},
             Case{"FoxPro memo longer than the file", tables::Format::FoxPro2,
                  [](QByteArray& m) { PutBe32(m, 512 + 4, 0x7FFFFFF0); }, "past the end"},
         }) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = MakeTable(dir.path(), c.format);
        QByteArray memo = testkit::ReadFile(MemoPath(path, c.format));
        c.damage(memo);
        testkit::WriteFile(MemoPath(path, c.format), memo);
        auto t = Table::Open(path, OpenMode::Shared);
        t->GoTop();
        try {
            // The read itself must throw rather than return text made from whatever bytes lie
            // beyond.
            t->Text("NOTE");
            FAIL() << "damaged memo read";
        } catch (const TableError& e) {
            ExpectNamesTheMemo(e, TableError::Kind::Damaged, c.expected);
        }
    }
}

// Holds the memo allocation byte of a memo file as another program would.
class MemoHolder {
public:
    // Opens a descriptor of its own on the memo file; if open fails, fd_ is -1 and held_ stays
    // false.
    explicit MemoHolder(const QString& memo) : fd_(open(QFile::encodeName(memo).constData(), O_RDWR))
    {
        // An open file description lock belongs to this descriptor, not to the process. So it
        // conflicts with the table's lock on the same byte even though both are in this test
        // process.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = tables::locks::kMemoByte;
        fl.l_len = 1;
        // F_OFD_SETLK does not wait: it fails at once if the byte is already held, and held_
        // records whether the lock was taken.
        held_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &fl) == 0;
    }
    // Closing the descriptor releases the lock.
    ~MemoHolder() { close(fd_); }
    bool Held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

TEST(MemoAllocation, AStoppedHolderMakesTheWriteFailNotWait)
{
    QTemporaryDir dir;
    const QString path = MakeTable(dir.path(), tables::Format::FoxPro2);
    MemoHolder holder(path + ".fpt");
    ASSERT_TRUE(holder.Held());
    auto t = Table::Open(path, OpenMode::Shared);
    t->GoTop();
    // The row lock is free; only the memo allocation byte is held.
    ASSERT_TRUE(t->Lock());
    // Timed so that a write that waits for a holder that never lets go fails the test; five
    // seconds is the bound.
    const auto start = std::chrono::steady_clock::now();
    try {
        t->Put("NOTE", Note(1) + "grown past its blocks, so it needs new ones");
        FAIL() << "allocated while another holds the allocation lock";
    } catch (const TableError& e) {
        ExpectNamesTheMemo(e, TableError::Kind::InUse, "in use");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The failed allocation leaves the row's memo as it was.
    EXPECT_EQ(t->Text("NOTE"), Note(1));
}

// Two processes append rows with memos at the same time: each memo gets blocks of its own.
TEST(MemoAllocation, TwoProcessesAtOnceNeverShareBlocks)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/two";
    Table::Create(path, {{"KEY", 'N', 6, 0}, {"NOTE", 'M', 10, 0}}, tables::Format::FoxPro2);
    // Keys 0 to 149 and 1000 to 1149 keep the two children's rows apart in the final check.
    constexpr int kPerChild = 150;
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        // Each child opens the table itself after fork, so the two are separate opens that compete
        // for locks.
        const pid_t pid = fork();
        if (pid == 0) {
            auto t = Table::Open(path, OpenMode::Shared);
            for (int i = 0; i < kPerChild; ++i) {
                const int key = child * 1000 + i;
                // Append returns false while it cannot get what it needs from the other child; it
                // is retried at once until it succeeds.
                while (!t->Append())
                    ;
                t->Put("KEY", key);
                t->Put("NOTE", Note(key));
                // Releases the new row's lock so the other child can go on appending.
                t->UnlockAll();
            }
            t->Close();
            // _exit skips the test framework's teardown in the child and leaves reporting to the
            // parent.
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child that threw would end abnormally or with a non-zero code.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto t = Table::Open(path, OpenMode::Shared);
    EXPECT_EQ(t->RecCount(), uint32_t(2 * kPerChild));
    // Each memo must match its own key; two memos given the same blocks would show one text under
    // the other's key.
    for (t->GoTop(); !t->Eof(); t->Skip())
        ASSERT_EQ(t->Text("NOTE"), Note(int(t->Number("KEY")))) << "row " << t->RecNo();
}

// Packs run one after another in a process while another opens and reads the table: every open that
// succeeds sees the whole table with its memos.
TEST(MemoAllocation, OpensRacingAPackSeeTheWholeTable)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/race";
    Table::Create(path, {{"KEY", 'N', 6, 0}, {"NOTE", 'M', 10, 0}}, tables::Format::FoxPro2);
    // No row is deleted, so every pack keeps all 200, and a whole table always has kRows rows.
    constexpr int kRows = 200;
    {
        auto t = Table::Open(path, OpenMode::Exclusive);
        for (int key = 1; key <= kRows; ++key) {
            t->Append();
            t->Put("KEY", key);
            t->Put("NOTE", Note(key));
        }
    }
    const pid_t packer = fork();
    if (packer == 0) {
        // packs counts only packs that went through. An open refused as in use is retried; any
        // other error ends the child with code 2.
        for (int packs = 0; packs < 40;) {
            try {
                auto t = Table::Open(path, OpenMode::Exclusive);
                t->Pack();
                ++packs;
            } catch (const TableError& e) {
                if (e.kind() != TableError::Kind::InUse)
                    _exit(2);
            }
        }
        _exit(0);
    }
    int opened = 0;
    int status = 0;
    // WNOHANG returns 0 while the packer runs, so the parent keeps opening until it ends; after
    // the loop, status holds the packer's exit.
    while (waitpid(packer, &status, WNOHANG) == 0) {
        try {
            auto t = Table::Open(path, OpenMode::Shared);
            ++opened;
            // An open that succeeds during the race must never see a table that is partly written.
            ASSERT_EQ(t->RecCount(), uint32_t(kRows));
            for (t->GoTop(); !t->Eof(); t->Skip())
                ASSERT_EQ(t->Text("NOTE"), Note(int(t->Number("KEY"))));
        } catch (const TableError& e) {
            // The only failure allowed is that the table is in use, as it is while a pack holds it
            // exclusively.
            ASSERT_EQ(e.kind(), TableError::Kind::InUse) << e.message().toStdString();
        }
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Fails the test if every open was refused, since the loop would then have checked nothing.
    EXPECT_GT(opened, 0);
}

} // namespace
