// Damaged files give a clear error naming the file, never a crash or a silent misread.
#include "support/FaultyIo.h"
#include "support/TableTestKit.h"

#include "tables/Table.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using tables::OpenMode;
using tables::Table;
using tables::TableError;

namespace {

struct DamageCase {
    const char* name;
    std::function<void(QByteArray& dbf)> damage;
    const char* expected; // part of the message
};

class Damaged : public ::testing::TestWithParam<DamageCase> {};

// Every case starts from the same three-row table, so each byte edit lands on the same layout. The
// open must throw a Damaged error rather than return, and its message must name the .dbf path as
// well as the case's fragment.
TEST_P(Damaged, OpenFailsNamingTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/broken";
    Table::Create(path, {{"NAME", 'C', 10, 0}, {"N", 'N', 4, 0}}, tables::Format::FoxPro2);
    {
        // The block ends t before the file is read, so the three appended rows are on disk; they
        // give the record body that TruncatedLastRecord cuts into.
        auto t = Table::Open(path, OpenMode::Exclusive);
        for (int i = 0; i < 3; ++i)
            t->Append();
    }
    QByteArray bytes = testkit::ReadFile(path + ".dbf");
    // The damage edits the in-memory copy, which is then written back over the table file.
    GetParam().damage(bytes);
    testkit::WriteFile(path + ".dbf", bytes);
    try {
        Table::Open(path, OpenMode::Shared);
        FAIL() << "damaged table opened";
    } catch (const TableError& e) {
        EXPECT_EQ(e.kind(), TableError::Kind::Damaged);
        EXPECT_TRUE(e.message().contains(path + ".dbf")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(GetParam().expected)) << e.message().toStdString();
    }
}

// Each case's name says which part of the file it alters. HeaderOneByteShorter expects the
// end-mark message rather than the header-length one: a header one byte short is caught where the
// field list should end.
INSTANTIATE_TEST_SUITE_P(
    Files, Damaged,
    ::testing::Values(
        DamageCase{"Empty", [](QByteArray& b) { b.clear(); }, "short"},
        DamageCase{"ShortHeader", [](QByteArray& b) { b.truncate(20); }, "short"},
        DamageCase{"HeaderCutInFields", [](QByteArray& b) { b.truncate(50); }, "short"},
        DamageCase{"RecordLengthMismatch", [](QByteArray& b) { b[10] = char(b[10] + 1); }, "record length"},
        DamageCase{"NoFieldEnd", [](QByteArray& b) { b[32 + 64] = 'X'; }, "end mark"},
        DamageCase{"UnknownVersion", [](QByteArray& b) { b[0] = char(0x7F); }, "version"},
        DamageCase{"TruncatedLastRecord", [](QByteArray& b) { b.chop(4); }, "truncated"},
        DamageCase{"CountBeyondFile", [](QByteArray& b) { b[4] = 9; }, "truncated"},
        DamageCase{"BadDateLength", [](QByteArray& b) { b[32 + 11] = 'D'; }, "length"},
        DamageCase{"HeaderOneByteLonger", [](QByteArray& b) { b[8] = char(b[8] + 1); }, "header length"},
        DamageCase{"HeaderOneByteShorter", [](QByteArray& b) { b[8] = char(b[8] - 1); }, "end mark"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two failures in turn. With the .fpt gone, the open itself fails and names the table's .dbf. With
// a cut .fpt, the open succeeds and only reading the memo text fails, naming the .fpt.
TEST(DamagedMemo, MissingMemoFileOrPointerPastTheEnd)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/memo";
    Table::Create(path, {{"NOTE", 'M', 10, 0}}, tables::Format::FoxPro2);
    {
        auto t = Table::Open(path, OpenMode::Exclusive);
        t->Append();
        t->Put("NOTE", "text");
    }
    // Kept before the removal so the second half can write back a shortened copy.
    const QByteArray memo = testkit::ReadFile(path + ".fpt");
    QFile::remove(path + ".fpt");
    try {
        Table::Open(path, OpenMode::Shared);
        FAIL() << "opened without its memo file";
    } catch (const TableError& e) {
        EXPECT_EQ(e.kind(), TableError::Kind::Damaged);
        EXPECT_TRUE(e.message().contains("memo.dbf")) << e.message().toStdString();
    }
    testkit::WriteFile(path + ".fpt", memo.left(512 + 10)); // the memo runs past the end
    auto t = Table::Open(path, OpenMode::Shared);
    try {
        t->Text("NOTE");
        FAIL() << "cut memo read";
    } catch (const TableError& e) {
        EXPECT_EQ(e.kind(), TableError::Kind::Damaged);
        EXPECT_TRUE(e.message().contains("memo.fpt")) << e.message().toStdString();
    }
}

// For at from 1 to 12, the at-th write of an append with a memo fails. Each time the error must
// carry the EIO text, and a reopen without faults must show no fewer rows than before and every
// NOTE readable.
TEST(FailingWrites, EveryWriteFailureIsReportedAndLeavesATableThatOpens)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/w";
    Table::Create(path, {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}}, tables::Format::FoxPro2);
    auto io = std::make_shared<testkit::FaultyIo>();
    tables::TableOptions o;
    o.io = io;
    int failures = 0;
    for (long at = 1; at <= 12; ++at) {
        auto t = Table::Open(path, OpenMode::Shared, o);
        const uint32_t before = t->RecCount();
        io->Arm(at, testkit::FaultyIo::Action::Fail, true);
        try {
            ASSERT_TRUE(t->Append());
            t->Put("NAME", "row");
            t->Put("NOTE", QString("note %1").arg(at));
            t->Commit();
            t->Close();
        } catch (const TableError& e) {
            ++failures;
            EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(strerror(EIO)))) << e.message().toStdString();
        }
        io->Disarm();
        // The faulty table is dropped before check opens the files without the FaultyIo, so check
        // reads what the failed attempt left on disk.
        t.reset();
        auto check = Table::Open(path, OpenMode::Shared);
        // Not equal: attempts whose writes all succeed add a row, and a failed attempt may or may
        // not have left its row.
        EXPECT_GE(check->RecCount(), before);
        // A TableError from any Text call escapes the test body and fails it, so this loop checks
        // every memo pointer.
        for (check->GoTop(); !check->Eof(); check->Skip())
            check->Text("NOTE"); // every memo pointer still reads
    }
    // At least four of the twelve attempts must hit a failing write; larger values of at may let a
    // whole append pass.
    EXPECT_GT(failures, 3);
}

// The name look-up and the file status go through the file-access seam like every other call, so
// their failures are reported, not taken for a missing table.
TEST(FileCalls, LookUpAndStatusFailuresAreReported)
{
    QTemporaryDir dir;
    Table::Create(dir.path() + "/case", {{"NAME", 'C', 10, 0}}, tables::Format::FoxPro2);
    auto io = std::make_shared<testkit::FaultyIo>();
    tables::TableOptions o;
    o.io = io;
    struct Case {
        const char* name;
        unsigned calls;
        int err;
        TableError::Kind kind;
    };
    // CASE differs only in case from the created name, so it is found only through the name
    // look-up. The final EXPECT_NO_THROW shows that once the look-up works again, it finds the
    // file.
    for (const Case& c : {Case{"CASE", testkit::FaultyIo::kList, EACCES, TableError::Kind::AccessDenied},
                          Case{"case", testkit::FaultyIo::kFstat, EIO, TableError::Kind::Io}}) {
        SCOPED_TRACE(c.name);
        // The first call of the given kind fails with c.err. The expected kind follows the errno:
        // EACCES gives AccessDenied and EIO gives Io.
        io->Arm(1, testkit::FaultyIo::Action::Fail, c.calls, c.err);
        try {
            Table::Open(dir.path() + "/" + c.name, OpenMode::Shared, o);
            FAIL() << "opened";
        } catch (const TableError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.message().toStdString();
            // The message must carry the directory and the system text for the errno, not only a
            // kind.
            EXPECT_TRUE(e.message().contains(dir.path())) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(strerror(c.err)))) << e.message().toStdString();
        }
        io->Disarm();
        EXPECT_NO_THROW(Table::Open(dir.path() + "/" + c.name, OpenMode::Shared, o));
    }
}

} // namespace
