// Moves, locate, evaluate, filters, deleted rows, random access and the work areas of a session.
#include "support/FaultyIo.h"
#include "support/TableTestKit.h"

#include "tables/Session.h"
#include "tables/Table.h"

#include <QFile>
#include <gtest/gtest.h>

using tables::OpenMode;
using tables::Table;
using tables::TableError;

namespace {

// Rows 1..6 named R1..R6; rows 2 and 5 marked deleted.
class Navigation : public ::testing::Test {
protected:
    // N holds the row number, which later tests use to check that a row's values belong to it.
    void SetUp() override
    {
        Table::Create(Path(), {{"NAME", 'C', 4, 0}, {"N", 'N', 3, 0}}, tables::Format::DBase3);
        auto t = Table::Open(Path(), OpenMode::Exclusive);
        for (int i = 1; i <= 6; ++i) {
            t->Append();
            t->Put("NAME", QStringLiteral("R%1").arg(i));
            t->Put("N", i);
            if (i == 2 || i == 5)
                t->Delete();
        }
    }
    QString Path() const { return dir.path() + "/nav"; }
    // Each call is a separate shared open with its own hideDeleted setting; some tests hold two at
    // once.
    std::unique_ptr<Table> Open(bool hideDeleted)
    {
        tables::TableOptions o;
        o.hideDeleted = hideDeleted;
        return Table::Open(Path(), OpenMode::Shared, o);
    }
    // Eval visits the rows the table shows, in order; their numbers are collected for comparison
    // with the expected visible set.
    static std::vector<uint32_t> Visit(Table& t)
    {
        std::vector<uint32_t> seen;
        t.Eval([&](Table& row) { seen.push_back(row.RecNo()); });
        return seen;
    }
    QTemporaryDir dir;
};

TEST_F(Navigation, DeletedRowsHiddenOrSeenByOption)
{
    auto hiding = Open(true);
    EXPECT_EQ(Visit(*hiding), (std::vector<uint32_t>{1, 3, 4, 6}));
    // RecCount counts physical rows, deleted ones included, whatever hideDeleted says.
    EXPECT_EQ(hiding->RecCount(), 6u);
    auto seeing = Open(false);
    EXPECT_EQ(Visit(*seeing), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(Navigation, SkipTopBottomEofBof)
{
    auto t = Open(true);
    t->GoTop();
    EXPECT_EQ(t->RecNo(), 1u);
    // Row 2 is hidden, so one step from row 1 lands on 3; Skip(2) then passes 4 to reach 6.
    t->Skip();
    EXPECT_EQ(t->RecNo(), 3u);
    t->Skip(2);
    EXPECT_EQ(t->RecNo(), 6u);
    // Past the last shown row the table is at Eof, with RecNo one past the row count (7 here) and
    // fields that read blank.
    t->Skip();
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->RecNo(), 7u);
    EXPECT_TRUE(t->Text("NAME").trimmed().isEmpty());
    // From Eof, one step back returns to the last shown row.
    t->Skip(-1);
    EXPECT_EQ(t->RecNo(), 6u);
    t->GoBottom();
    EXPECT_EQ(t->RecNo(), 6u);
    t->GoTop();
    // A step before the first row sets Bof and stays on row 1.
    t->Skip(-1);
    EXPECT_TRUE(t->Bof());
    EXPECT_EQ(t->RecNo(), 1u);
    t->GoTo(5); // any physical row, deleted or not
    EXPECT_EQ(t->RecNo(), 5u);
    EXPECT_TRUE(t->Deleted());
    // A row number past the end puts the table at Eof instead of throwing.
    t->GoTo(99);
    EXPECT_TRUE(t->Eof());
}

TEST_F(Navigation, LocateStopsAtFirstVisibleMatch)
{
    auto t = Open(true);
    // Starting at the bottom shows that Locate searches from the first row, not from the current
    // one.
    t->GoBottom();
    EXPECT_TRUE(t->Locate([](const Table& r) { return r.Number("N") > 1; }));
    EXPECT_TRUE(t->Found());
    EXPECT_EQ(t->RecNo(), 3u); // 2 is deleted
    // Only row 5 has N == 5, and it is hidden, so the search fails and leaves the table at Eof.
    EXPECT_FALSE(t->Locate([](const Table& r) { return r.Number("N") == 5; }));
    EXPECT_FALSE(t->Found());
    EXPECT_TRUE(t->Eof());
}

TEST_F(Navigation, FilterHidesFailingRowsFromEveryMove)
{
    auto t = Open(false);
    // Deleted rows are shown here, so row 2 passes the even filter; the visible set becomes 2, 4
    // and 6.
    t->SetFilter([](const Table& r) { return int(r.Number("N")) % 2 == 0; });
    EXPECT_EQ(Visit(*t), (std::vector<uint32_t>{2, 4, 6}));
    t->GoTop();
    EXPECT_EQ(t->RecNo(), 2u);
    // Locate also obeys the filter: row 3 has N >= 3 but is odd, so the match is row 4.
    EXPECT_TRUE(t->Locate([](const Table& r) { return r.Number("N") >= 3; }));
    EXPECT_EQ(t->RecNo(), 4u);
    // The filter, like hiding, leaves RecCount at the physical count.
    EXPECT_EQ(t->RecCount(), 6u);
    t->ClearFilter();
    EXPECT_EQ(Visit(*t).size(), 6u);
}

TEST_F(Navigation, ReadGivesAnyRowWithoutMoving)
{
    auto t = Open(true);
    t->GoTop();
    // Read takes a 1-based physical row number and ignores hiding; 1 to 6 are valid here, and 0
    // and 7 throw.
    const tables::Record r5 = t->Read(5);
    EXPECT_TRUE(r5.Deleted());
    // C(4) values come back padded with spaces to the field width.
    EXPECT_EQ(r5.Get("NAME").toString(), QString("R5  "));
    // Get by index counts fields from 0, so index 1 is N.
    EXPECT_EQ(r5.Get(1).toInt(), 5);
    EXPECT_FALSE(t->Read(4).Deleted());
    EXPECT_EQ(t->RecNo(), 1u);
    EXPECT_THROW(t->Read(7), TableError);
    EXPECT_THROW(t->Read(0), TableError);
}

TEST_F(Navigation, ScanVisibleSeesWhatTheMovesSeeWithoutMoving)
{
    // first and last are inclusive physical bounds; only the shown rows inside them are reported.
    const auto scan = [](Table& t, uint32_t first, uint32_t last) {
        std::vector<uint32_t> seen;
        t.ScanVisible(first, last, [&](uint32_t recno) { seen.push_back(recno); });
        return seen;
    };
    auto hiding = Open(true);
    hiding->GoTo(4);
    EXPECT_EQ(scan(*hiding, 1, 6), (std::vector<uint32_t>{1, 3, 4, 6}));
    // Rows 2 and 5 are hidden, so of rows 2 to 5 only 3 and 4 are reported.
    EXPECT_EQ(scan(*hiding, 2, 5), (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(scan(*hiding, 0, 100), (std::vector<uint32_t>{1, 3, 4, 6})); // cut at the row count
    // A reversed range reports nothing.
    EXPECT_TRUE(scan(*hiding, 5, 4).empty());
    // The scans leave the current row and its field values untouched.
    EXPECT_EQ(hiding->RecNo(), 4u);
    EXPECT_EQ(hiding->Get("NAME").toString(), QString("R4  "));

    auto filtered = Open(false);
    filtered->SetFilter([](const Table& r) { return int(r.Number("N")) % 2 == 0; });
    // Row 3 fails the filter, yet GoTo still lands on it; the scan must not move off it.
    filtered->GoTo(3);
    EXPECT_EQ(scan(*filtered, 1, 6), Visit(*filtered));
    // Visit moved the table, so it is put back on row 3 before checking that the scan leaves the
    // position alone.
    filtered->GoTo(3);
    EXPECT_EQ(scan(*filtered, 1, 6), (std::vector<uint32_t>{2, 4, 6}));
    EXPECT_EQ(filtered->RecNo(), 3u);
    EXPECT_EQ(filtered->Get("NAME").toString(), QString("R3  "));
    EXPECT_FALSE(filtered->Eof());
}

TEST_F(Navigation, ScanVisibleRowsGivesEachRowsValuesAsRead)
{
    auto t = Open(true);
    t->GoTo(4);
    std::vector<std::pair<uint32_t, QString>> seen;
    // Each shown row comes as a Record read for it. N == recno shows that the values belong to
    // that row, not to the current one.
    t->ScanVisibleRows(1, 6, [&](const tables::Record& row) {
        seen.emplace_back(row.RecNo(), row.Get("NAME").toString().trimmed());
        EXPECT_EQ(row.Get("N").toInt(), int(row.RecNo()));
    });
    const std::vector<std::pair<uint32_t, QString>> expected{{1, "R1"}, {3, "R3"}, {4, "R4"}, {6, "R6"}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(t->RecNo(), 4u);
}

TEST(ScanVisible, ReadsLargeBlocksNotRows)
{
    QTemporaryDir dir;
    // Each record is 201 bytes: 200 for A plus the deleted flag byte.
    constexpr uint32_t kRows = 20000; // about 4 MB of 201-byte records
    Table::Create(dir.path() + "/big", {{"A", 'C', 200, 0}}, tables::Format::DBase3);
    {
        auto t = Table::Open(dir.path() + "/big", OpenMode::Exclusive);
        for (uint32_t i = 1; i <= kRows; ++i) {
            t->Append();
            t->Put("A", "x");
            // Every 1000th row is deleted, 20 in all including row 20000, so 19980 rows show and
            // the last one shown is 19999.
            if (i % 1000 == 0)
                t->Delete();
        }
    }
    auto io = std::make_shared<testkit::FaultyIo>();
    tables::TableOptions options;
    options.io = io;
    auto t = Table::Open(dir.path() + "/big", OpenMode::Shared, options);
    // The failure is set so far ahead that it is never reached, so from here the io only counts
    // reads.
    io->Arm(1000000, testkit::FaultyIo::Action::Fail, testkit::FaultyIo::kRead);
    uint32_t shown = 0;
    uint32_t last = 0;
    t->ScanVisible(1, kRows, [&](uint32_t recno) {
        ++shown;
        last = recno;
    });
    EXPECT_EQ(shown, kRows - kRows / 1000);
    EXPECT_EQ(last, kRows - 1);
    EXPECT_LE(io->Count(), 6); // a read of the row count, then blocks of a megabyte
}

TEST(ExclusiveAppend, RowsBeyondTheReadAheadStillRead)
{
    QTemporaryDir dir;
    // Each record is 2 bytes: 1 for A plus the deleted flag byte.
    constexpr uint32_t kRows = 140000; // more than one read-ahead window of 2-byte records
    Table::Create(dir.path() + "/big", {{"A", 'C', 1, 0}}, tables::Format::DBase3);
    auto t = Table::Open(dir.path() + "/big", OpenMode::Exclusive);
    for (uint32_t i = 0; i < kRows; ++i) {
        t->Append();
        t->Put("A", "x");
    }
    t->GoTop(); // reads ahead from row 1
    ASSERT_TRUE(t->Append());
    t->Put("A", "y");
    // Row kRows - 1 lies outside the window read from row 1, and row kRows + 1 was appended after
    // that read; both must give their own values.
    EXPECT_EQ(t->Read(kRows - 1).Get("A").toString(), QString("x"));
    EXPECT_EQ(t->Read(kRows + 1).Get("A").toString(), QString("y"));
    EXPECT_EQ(t->RecCount(), kRows + 1);
}

TEST_F(Navigation, SharedWritesNeedTheRowLock)
{
    auto t = Open(true);
    t->GoTop();
    try {
        // In a shared open, a Put on an unlocked row throws LockRequired with this exact message.
        t->Put("NAME", "X");
        FAIL() << "write without lock accepted";
    } catch (const TableError& e) {
        EXPECT_EQ(e.kind(), TableError::Kind::LockRequired);
        EXPECT_EQ(e.message(), QString("Lock required"));
    }
    EXPECT_THROW(t->Delete(), TableError);
    ASSERT_TRUE(t->Lock());
    t->Put("NAME", "X");
    t->Skip(); // row 3: the lock of row 1 does not cover it
    EXPECT_THROW(t->Put("NAME", "Y"), TableError);
    ASSERT_TRUE(t->Lock()); // releases row 1
    EXPECT_FALSE(t->IsLocked(1));
    EXPECT_TRUE(t->IsLocked(3));
    // UnlockAll drops the remaining row lock.
    t->UnlockAll();
    EXPECT_FALSE(t->IsLocked(3));
    // The Put made under row 1's lock reached the file.
    EXPECT_EQ(t->Read(1).Get("NAME").toString(), QString("X   "));
}

TEST_F(Navigation, AppendSeenByAnotherOpenAtOnce)
{
    auto a = Open(true);
    auto b = Open(true);
    // In a shared open, Append locks the new row, and that lock is still held after Commit.
    ASSERT_TRUE(a->Append());
    a->Put("NAME", "NEW");
    // After Commit the row is visible: b counts it and reads it without reopening.
    a->Commit();
    EXPECT_EQ(b->RecCount(), 7u);
    b->GoBottom();
    EXPECT_EQ(b->Text("NAME"), QString("NEW "));
    EXPECT_TRUE(a->IsLocked(7));
}

TEST(Session, AreasAliasesAndNetErr)
{
    QTemporaryDir dir;
    Table::Create(dir.path() + "/glns", {{"GLN", 'C', 13, 0}}, tables::Format::DBase3);
    Table::Create(dir.path() + "/Eventos", {{"COD", 'C', 3, 0}}, tables::Format::DBase3);
    tables::Session s;
    // Area gives 0 for an alias that is not open, and Use of that alias throws.
    EXPECT_EQ(s.Area("GLNS"), 0);
    EXPECT_THROW(s.Use("GLNS"), TableError);
    // The alias comes from the file name without its extension and matches whatever its case; the
    // first open takes area 1 and becomes current.
    tables::Table* glns = s.Open(dir.path() + "/glns");
    ASSERT_NE(glns, nullptr);
    EXPECT_EQ(s.Area("glns"), 1);
    EXPECT_EQ(&s.Current(), glns);
    // A path with the .DBF extension in another case still opens, under alias EVENTOS, in the next
    // area, which becomes current.
    ASSERT_NE(s.Open(dir.path() + "/EVENTOS.DBF"), nullptr);
    EXPECT_EQ(s.Area("EVENTOS"), 2);
    EXPECT_EQ(s.CurrentArea(), 2);
    try {
        // Opening the same file again would reuse alias GLNS, so the open is refused.
        s.Open(dir.path() + "/glns");
        FAIL() << "alias opened twice";
    } catch (const TableError& e) {
        EXPECT_EQ(e.kind(), TableError::Kind::AliasInUse);
    }
    EXPECT_THROW(s.Open(dir.path() + "/absent"), TableError);

    // Another open holds GLNS exclusively: an open in use sets the flag and leaves the area closed.
    s.Close("GLNS");
    EXPECT_EQ(s.Area("GLNS"), 0);
    auto holder = Table::Open(dir.path() + "/glns", OpenMode::Exclusive);
    // When the file is in use, Open returns nullptr instead of throwing, sets NetErr and leaves no
    // area for the alias.
    EXPECT_EQ(s.Open(dir.path() + "/glns"), nullptr);
    EXPECT_TRUE(s.NetErr());
    EXPECT_EQ(s.Area("GLNS"), 0);
    holder.reset();
    // A successful open clears NetErr.
    ASSERT_NE(s.Open(dir.path() + "/glns"), nullptr);
    EXPECT_FALSE(s.NetErr());
    EXPECT_EQ(s.Area("GLNS"), 1); // the lowest free area
    s.CloseAll();
    EXPECT_EQ(s.Area("EVENTOS"), 0);
    // With no area open there is no current table, so Current throws.
    EXPECT_THROW(s.Current(), TableError);
}

TEST(Session, CloseAllClosesEveryAreaWhenOneFailsToWrite)
{
    QTemporaryDir dir;
    Table::Create(dir.path() + "/a", {{"A", 'C', 1, 0}}, tables::Format::DBase3);
    Table::Create(dir.path() + "/b", {{"B", 'C', 1, 0}}, tables::Format::DBase3);
    auto io = std::make_shared<testkit::FaultyIo>();
    tables::TableOptions options;
    options.io = io;
    tables::Session s(options);
    ASSERT_NE(s.Open(dir.path() + "/a", OpenMode::Exclusive), nullptr);
    ASSERT_NE(s.Open(dir.path() + "/b", OpenMode::Exclusive), nullptr);
    // Use(alias) returns that area's table; in an exclusive open, Append needs no lock.
    ASSERT_TRUE(s.Use("A").Append()); // a pending row: closing A writes
    // Armed so that a call made during CloseAll fails, which makes CloseAll throw.
    io->Arm(1, testkit::FaultyIo::Action::Fail, true);
    EXPECT_THROW(s.CloseAll(), TableError);
    io->Disarm();
    // Although CloseAll threw, both areas are closed.
    EXPECT_EQ(s.Area("A"), 0);
    EXPECT_EQ(s.Area("B"), 0);
    // Both files were let go: they open exclusively again.
    EXPECT_NE(s.Open(dir.path() + "/a", OpenMode::Exclusive), nullptr);
    EXPECT_NE(s.Open(dir.path() + "/b", OpenMode::Exclusive), nullptr);
}

TEST(Session, HideDeletedIsASessionOption)
{
    QTemporaryDir dir;
    Table::Create(dir.path() + "/t", {{"A", 'C', 1, 0}}, tables::Format::DBase3);
    {
        auto t = Table::Open(dir.path() + "/t", OpenMode::Exclusive);
        t->Append();
        t->Delete();
    }
    // A session hides deleted rows by default, so its one row, which is deleted, leaves the table
    // at Eof.
    tables::Session quorvane;
    quorvane.Open(dir.path() + "/t");
    EXPECT_TRUE(quorvane.Use("T").Eof());
    tables::Session bristane;
    // Set before Open, so the table opened in this session shows deleted rows.
    bristane.SetHideDeleted(false);
    bristane.Open(dir.path() + "/t");
    EXPECT_FALSE(bristane.Use("T").Eof());
    EXPECT_TRUE(bristane.Use("T").Deleted());
}

} // namespace

// Rows 1..kRows of a shared table with runs of deleted rows of every length around the read blocks.
class DeletedRuns : public ::testing::Test {
protected:
    // Gone marks rows 2 to 1500 (1499 rows), 1502 to 1518 (17 rows), 1700 and the last row, 3000;
    // every other row shows.
    static constexpr uint32_t kRows = 3000;
    static bool Gone(uint32_t n)
    {
        return (n >= 2 && n <= 1500) || (n >= 1502 && n <= 1518) || n == 1700 || n == kRows;
    }
    void SetUp() override
    {
        Table::Create(Path(), {{"N", 'N', 5, 0}}, tables::Format::FoxPro2);
        auto t = Table::Open(Path(), OpenMode::Exclusive);
        for (uint32_t n = 1; n <= kRows; ++n) {
            t->Append();
            t->Put("N", int(n));
            if (Gone(n))
                t->Delete();
        }
    }
    QString Path() const { return dir.path() + "/runs"; }
    // Hides deleted rows; an io, when one is given, lets a test count or fail the table's reads.
    std::unique_ptr<Table> OpenShared(std::shared_ptr<testkit::FaultyIo> io = {})
    {
        tables::TableOptions o;
        o.hideDeleted = true;
        o.io = std::move(io);
        return Table::Open(Path(), OpenMode::Shared, o);
    }
    QTemporaryDir dir;
};

TEST_F(DeletedRuns, MovesLandOnTheRowsShownWithTheirOwnValues)
{
    auto t = OpenShared();
    std::vector<uint32_t> expected;
    for (uint32_t n = 1; n <= kRows; ++n)
        if (!Gone(n))
            expected.push_back(n);
    std::vector<uint32_t> seen;
    // Each shown row's N must equal its RecNo, so a move that landed on one row but kept another
    // row's values fails here.
    for (t->GoTop(); !t->Eof(); t->Skip()) {
        seen.push_back(t->RecNo());
        ASSERT_EQ(uint32_t(t->Number("N")), t->RecNo());
    }
    EXPECT_EQ(seen, expected);

    t->GoTop();
    t->Skip(3); // 1501, 1519, 1520
    EXPECT_EQ(t->RecNo(), 1520u);
    EXPECT_EQ(uint32_t(t->Number("N")), 1520u);
    // Row 1700 is a run of one deleted row: from 1699 the next shown row is 1701.
    t->GoTo(1699);
    t->Skip();
    EXPECT_EQ(t->RecNo(), 1701u);
    // Row 3000 is deleted, so a step from 2999 runs into the end and sets Eof.
    t->GoTo(kRows - 1);
    t->Skip();
    EXPECT_TRUE(t->Eof());
}

TEST_F(DeletedRuns, ARunIsReadInBlocksAndEveryMoveReadsAfresh)
{
    auto io = std::make_shared<testkit::FaultyIo>();
    auto t = OpenShared(io);
    t->GoTop();
    // From here the io counts reads without failing any.
    io->Arm(1000000, testkit::FaultyIo::Action::Fail, testkit::FaultyIo::kRead);
    t->Skip(); // over 1,499 deleted rows
    EXPECT_EQ(t->RecNo(), 1501u);
    // At most 12 reads to pass 1499 rows shows that the run is read in blocks.
    EXPECT_LE(io->Count(), 12);

    // Another program brings a row of the run back: the next move sees it.
    auto other = OpenShared();
    other->GoTo(1000);
    ASSERT_TRUE(other->Lock());
    // A second open unmarks row 1000 in the file.
    other->Recall();
    other->UnlockAll();
    // t moves again after the change; reaching row 1000 shows nothing was kept from its earlier
    // pass over the run.
    t->GoTop();
    t->Skip();
    EXPECT_EQ(t->RecNo(), 1000u);
}

TEST_F(DeletedRuns, ARowCutOffInsideARunIsNamed)
{
    auto t = OpenShared();
    t->GoTop();
    QFile f(Path() + ".dbf");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray head = f.read(12);
    // The header and record lengths are the little-endian 16-bit values at bytes 8 and 10 of the
    // table's head.
    const qint64 headerLength = quint8(head[8]) | quint8(head[9]) << 8;
    const qint64 recordLength = quint8(head[10]) | quint8(head[11]) << 8;
    // Cut after 99 whole records plus 3 bytes, so row 100, inside the run of deleted rows 2 to
    // 1500, is only partly there; t was opened before the cut.
    ASSERT_TRUE(f.resize(headerLength + 99 * recordLength + 3)); // row 100 half there
    f.close();
    try {
        // A skip from row 1 must read through the run and meet row 100; the error names that row
        // instead of stopping quietly at the shorter end.
        t->Skip();
        FAIL() << "moved to " << t->RecNo();
    } catch (const TableError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("record 100 is truncated"))) << e.message().toStdString();
    }
}
