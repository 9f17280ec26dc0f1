// Round trips of every field type in every format, text width rules, code pages, header facts.
#include "support/TableTestKit.h"

#include "platform/Clock.h"
#include "tables/Dbf.h"
#include "tables/Table.h"

#include <QDir>
#include <cstring>
#include <gtest/gtest.h>

using tables::Format;
using tables::OpenMode;
using tables::Table;

namespace {

struct FormatCase {
    const char* name;
    Format format;
    unsigned char version;
};

class FieldsByFormat : public ::testing::TestWithParam<FormatCase> {
protected:
    QTemporaryDir dir;
    QString Path() const { return dir.path() + "/t"; }
};

TEST_P(FieldsByFormat, EveryTypeRoundTrips)
{
    const auto fc = GetParam();
    Table::Create(Path(), testkit::AllTypes(), fc.format);
    // Forty copies of an eleven-character line give 440 characters with embedded CR LF pairs, so
    // the NOTE round trip checks both a long memo and line breaks kept exactly.
    const QString longNote = QString("Línea uno\r\n").repeated(40);
    {
        // The table is opened shared, so Append has to take its own locks; UnlockAll at the end
        // releases the rows before the handle goes away.
        auto t = Table::Open(Path(), OpenMode::Shared);
        ASSERT_TRUE(t->Append());
        t->Put("NAME", "Ñandú café");
        t->Put("AMOUNT", 1234.5);
        t->Put("RATIO", -0.125);
        t->Put("WHEN", QDate(2026, 12, 14));
        t->Put("OK", true);
        t->Put("QTY", 42);
        t->Put("NOTE", longNote);
        // The second row sets only NAME, so the later reads check how every other field type comes
        // back when it was left blank.
        ASSERT_TRUE(t->Append());
        t->Put("NAME", "second");
        t->UnlockAll();
    }
    const QByteArray bytes = testkit::ReadFile(Path() + ".dbf");
    ASSERT_GT(bytes.size(), 32);
    // The first header byte must equal the version byte paired with the format in the
    // instantiation list below.
    EXPECT_EQ((unsigned char)bytes[0], fc.version);
    EXPECT_EQ(bytes[4], 2); // record count
    // The file must end with a 0x1A byte after the last record, whatever the format.
    EXPECT_EQ(bytes.back(), 0x1A);

    auto t = Table::Open(Path(), OpenMode::Shared);
    EXPECT_EQ(t->RecCount(), 2u);
    EXPECT_EQ(t->RecNo(), 1u);
    // "Ñandú café" has ten characters and NAME reads back twelve wide, so two trailing blanks are
    // expected; Text does not trim.
    EXPECT_EQ(t->Text("NAME"), QString("Ñandú café  "));
    EXPECT_DOUBLE_EQ(t->Number("AMOUNT"), 1234.5);
    EXPECT_DOUBLE_EQ(t->Number("RATIO"), -0.125);
    EXPECT_EQ(t->Date("WHEN"), QDate(2026, 12, 14));
    EXPECT_TRUE(t->Logical("OK"));
    EXPECT_EQ(t->Get("QTY").toInt(), 42);
    EXPECT_EQ(t->Text("NOTE"), longNote);
    t->Skip();
    EXPECT_EQ(t->Text("NAME").trimmed(), QString("second"));
    // Blank fields decode to neutral values: 0 for numbers, a null QDate, false for logicals and
    // an empty memo.
    EXPECT_DOUBLE_EQ(t->Number("AMOUNT"), 0.0);
    EXPECT_TRUE(t->Date("WHEN").isNull());
    EXPECT_FALSE(t->Logical("OK"));
    EXPECT_TRUE(t->Text("NOTE").isEmpty());
    // Skipping past the last of two rows sets Eof and leaves RecNo one past the end, at 3.
    t->Skip();
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->RecNo(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Formats, FieldsByFormat,
                         ::testing::Values(FormatCase{"dbase3", Format::DBase3, 0x83},
                                           FormatCase{"foxpro2", Format::FoxPro2, 0xF5},
                                           FormatCase{"vfp", Format::VisualFoxPro, 0x30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VfpFields, BinaryTypesRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/vfp";
    Table::Create(path, {{"CNT", 'I', 4, 0}, {"DBL", 'B', 8, 2}, {"PRICE", 'Y', 8, 4}, {"STAMP", 'T', 8, 0}},
                  Format::VisualFoxPro);
    // The 250 milliseconds make the timestamp round trip check sub-second precision, not only
    // whole seconds.
    const QDateTime stamp(QDate(2026, 12, 14), QTime(17, 5, 9, 250));
    {
        auto t = Table::Open(path, OpenMode::Exclusive);
        ASSERT_TRUE(t->Append());
        t->Put("CNT", -123456);
        t->Put("DBL", 3.5e10);
        t->Put("PRICE", 1234.5678);
        t->Put("STAMP", stamp);
        ASSERT_TRUE(t->Append()); // left blank
    }
    auto t = Table::Open(path, OpenMode::Shared);
    EXPECT_EQ(t->Get("CNT").toInt(), -123456);
    EXPECT_DOUBLE_EQ(t->Number("DBL"), 3.5e10);
    EXPECT_DOUBLE_EQ(t->Number("PRICE"), 1234.5678);
    EXPECT_EQ(t->Get("STAMP").toDateTime(), stamp);
    t->Skip();
    // A row appended and never written reads as 0 for the integer field and as an invalid
    // QDateTime for the timestamp.
    EXPECT_EQ(t->Get("CNT").toInt(), 0);
    EXPECT_FALSE(t->Get("STAMP").toDateTime().isValid());
    // No row is locked in this shared handle, so Put must throw rather than write.
    EXPECT_THROW(t->Put("CNT", 1), tables::TableError); // shared and not locked
}

class Fields : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Path() const { return dir.path() + "/T"; }
    // Opening is exclusive by default, so tests using Make can Put without taking a row lock
    // first.
    std::unique_ptr<Table> Make(OpenMode mode = OpenMode::Exclusive)
    {
        Table::Create(Path(), testkit::AllTypes(), Format::FoxPro2);
        return Table::Open(Path(), mode);
    }
};

TEST_F(Fields, TextIsPaddedOrCutToWidth)
{
    auto t = Make();
    ASSERT_TRUE(t->Append());
    struct Case {
        QString in, out;
    } cases[] = {{"", "            "}, {"abc", "abc         "}, {"exactly12chr", "exactly12chr"},
                 {"much longer than twelve", "much longer "}, {"áéíóúñÁÉÍÓÚÑ€x", "áéíóúñÁÉÍÓÚÑ"}};
    for (const auto& c : cases) {
        t->Put("NAME", c.in);
        EXPECT_EQ(t->Text("NAME"), c.out) << c.in.toStdString();
    }
}

TEST_F(Fields, NumbersFollowWidthAndDecimals)
{
    auto t = Make();
    ASSERT_TRUE(t->Append());
    t->Put("AMOUNT", 3.14159);
    t->Commit();
    const QByteArray bytes = testkit::ReadFile(Path() + ".dbf");
    // After Commit the raw file must hold the value right-aligned in ten characters with two
    // decimals, so 3.14159 is stored as "      3.14".
    EXPECT_TRUE(bytes.contains("      3.14")) << bytes.toStdString();
    // The read returns the rounded 3.14, which shows the value is read back from the stored text
    // and not from the value given to Put.
    EXPECT_DOUBLE_EQ(t->Number("AMOUNT"), 3.14);
    // Text input with blanks on both sides is accepted and parsed as a number.
    t->Put("AMOUNT", "  -12.5 ");
    EXPECT_DOUBLE_EQ(t->Number("AMOUNT"), -12.5);
    // 123456 does not fit the width of QTY, and "abc" is not a number; both must throw instead of
    // storing a cut or blank value.
    EXPECT_THROW(t->Put("QTY", 123456), tables::TableError);
    EXPECT_THROW(t->Put("AMOUNT", "abc"), tables::TableError);
}

TEST_F(Fields, LogicalsFromBooleansAndTexts)
{
    auto t = Make();
    ASSERT_TRUE(t->Append());
    struct Case {
        QVariant in;
        bool out;
    } cases[] = {{true, true}, {false, false}, {QString("T"), true}, {QString(".T."), true},
                 {QString("F"), false}, {QString(".F."), false}, {QString(""), false}, {1, true}, {0, false}};
    for (const auto& c : cases) {
        t->Put("OK", c.in);
        EXPECT_EQ(t->Logical("OK"), c.out) << c.in.toString().toStdString();
    }
}

TEST_F(Fields, MemoUpdatesInPlaceWhenItFitsAndGrowsElsewhere)
{
    auto t = Make();
    ASSERT_TRUE(t->Append());
    t->Put("NOTE", "short");
    t->Commit();
    // The memo file size after the first commit is the baseline: a same-length rewrite must keep
    // it, and a 500-character value must grow it.
    const qint64 sizeAfterFirst = testkit::ReadFile(Path() + ".fpt").size();
    t->Put("NOTE", "other");
    t->Commit();
    EXPECT_EQ(testkit::ReadFile(Path() + ".fpt").size(), sizeAfterFirst);
    t->Put("NOTE", QString(500, 'x'));
    t->Commit();
    EXPECT_GT(testkit::ReadFile(Path() + ".fpt").size(), sizeAfterFirst);
    // Closing and reopening proves the grown memo is reachable from the record on disk, not only
    // from the open handle.
    t->Close();
    auto again = Table::Open(Path(), OpenMode::Shared);
    EXPECT_EQ(again->Text("NOTE"), QString(500, 'x'));
}

TEST_F(Fields, HeaderKeepsCountAndLastUpdate)
{
    // Setting the clock fixes the date the table writes into its header, so the bytes can be
    // checked exactly; it is reset before the assertions so a failure cannot leave it set.
    platform::Clock::Set(QDateTime(QDate(2031, 3, 9), QTime(10, 0)));
    {
        auto t = Make();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(t->Append());
    }
    platform::Clock::Set({});
    const QByteArray bytes = testkit::ReadFile(Path() + ".dbf");
    // Header bytes 1 to 3 hold year, month and day of the last update; 2031 is stored as 31.
    EXPECT_EQ(bytes[4], 3);
    EXPECT_EQ(bytes[1], 31); // FoxPro keeps the year modulo 100
    EXPECT_EQ(bytes[2], 3);
    EXPECT_EQ(bytes[3], 9);
    auto t = Table::Open(Path(), OpenMode::Shared);
    EXPECT_EQ(t->LastUpdate(), QDate(2031, 3, 9));
    EXPECT_EQ(t->RecCount(), 3u);
}

// A shared table's header date follows the day of each change, the first change after midnight included.
TEST_F(Fields, SharedChangesKeepTheHeaderDateOfTheirDay)
{
    Make()->Append();
    auto t = Table::Open(Path(), OpenMode::Shared);
    const auto change = [&](QDate day, const char* name) {
        // Each change runs at 23:59 of its day; the header date must follow the clock of the
        // change, including when the day moves on between changes.
        platform::Clock::Set(QDateTime(day, QTime(23, 59)));
        t->GoTop();
        ASSERT_TRUE(t->Lock());
        t->Put("NAME", name);
        t->Commit();
        t->UnlockAll();
        const QByteArray bytes = testkit::ReadFile(Path() + ".dbf");
        // The stored year byte is read back as 2000 plus its value, which holds for the 2031 dates
        // used here.
        EXPECT_EQ(QDate(2000 + bytes[1], bytes[2], bytes[3]), day) << name;
    };
    change(QDate(2031, 3, 9), "first");
    change(QDate(2031, 3, 9), "second");
    change(QDate(2031, 3, 10), "third");
    change(QDate(2031, 4, 1), "fourth");
    platform::Clock::Set({});
}

TEST_F(Fields, DeletedFlagIsStoredAndRecalled)
{
    auto t = Make();
    ASSERT_TRUE(t->Append());
    t->Delete();
    t->Commit();
    QByteArray bytes = testkit::ReadFile(Path() + ".dbf");
    // Header bytes 8 and 9 hold the header length, little-endian; the first record starts right
    // after it, and its first byte is the deletion flag.
    const int hl = (unsigned char)bytes[8] | (unsigned char)bytes[9] << 8;
    EXPECT_EQ(bytes[hl], '*');
    EXPECT_TRUE(t->Deleted());
    t->Recall();
    t->Commit();
    bytes = testkit::ReadFile(Path() + ".dbf");
    EXPECT_EQ(bytes[hl], ' ');
}

TEST_F(Fields, NamesAreFoundWithoutRegardToCase)
{
    Table::Create(dir.path() + "/MiXeD", testkit::AllTypes(), Format::FoxPro2);
    QDir().mkdir(dir.path() + "/Sub");
    // The files are moved into a directory with another case and renamed with mixed-case names and
    // extensions, so the open must match the directory and both files regardless of case.
    ASSERT_TRUE(QFile::rename(dir.path() + "/MiXeD.dbf", dir.path() + "/Sub/MIXED.DBF"));
    ASSERT_TRUE(QFile::rename(dir.path() + "/MiXeD.fpt", dir.path() + "/Sub/mixed.FPT"));
    auto t = Table::Open(dir.path() + "/sub/mixed", OpenMode::Shared);
    // The alias is the file stem in upper case, while Path reports the name as it really is on
    // disk.
    EXPECT_EQ(t->Alias(), QString("MIXED"));
    EXPECT_EQ(t->Path(), dir.path() + "/Sub/MIXED.DBF");
    EXPECT_EQ(t->FieldIndex("note"), 5);
    // A name matching no file in any case must throw TableError rather than create a table.
    EXPECT_THROW(Table::Open(dir.path() + "/sub/absent", OpenMode::Shared), tables::TableError);
}

TEST_F(Fields, CodePageByteChoosesTheDecoding)
{
    Table::Create(Path(), {{"NAME", 'C', 4, 0}}, Format::DBase3);
    QByteArray bytes = testkit::ReadFile(Path() + ".dbf");
    const int hl = (unsigned char)bytes[8] | (unsigned char)bytes[9] << 8;
    // The header is set to one record, the file cut to the header, and one record appended: a
    // blank deletion flag, four data bytes and the 0x1A end mark.
    bytes[4] = 1;
    bytes.truncate(hl);
    bytes += QByteArray(" \xA4\xE9\x80\x20", 5) + "\x1A"; // 850: ñ Ú Ç; 1252: ¤ é €
    struct Case {
        char mark;
        QString expected;
    } cases[] = {{0x00, "¤é€ "}, {0x03, "¤é€ "}, {0x57, "¤é€ "}, {0x02, "ñÚÇ "}};
    for (const auto& c : cases) {
        // Byte 29 of the header is the code-page mark; the file is rewritten and reopened for
        // every case so each mark is read fresh.
        bytes[29] = c.mark;
        testkit::WriteFile(Path() + ".dbf", bytes);
        auto t = Table::Open(Path(), OpenMode::Shared);
        EXPECT_EQ(t->Text("NAME"), c.expected) << int(c.mark);
    }
}

} // namespace

// Dates as other programs leave them in the file: eight digits, or anything else read as no date.
TEST(DateBytes, EightDigitsReadAsADateAndAnythingElseAsNone)
{
    // The shape is built directly with no file, so the decoder is tested on raw record bytes
    // alone.
    const tables::TableShape shape = tables::MakeShape("t", {{"WHEN", 'D', 8, 0}}, Format::FoxPro2);
    struct Case {
        const char* bytes;
        QDate date;
    } cases[] = {{"20261210", QDate(2026, 12, 10)}, {"20240229", QDate(2024, 2, 29)}, {"00010101", QDate(1, 1, 1)},
                 {"        ", QDate()},           {"20230229", QDate()},           {"20261301", QDate()},
                 {"20261200", QDate()},           {"2026121 ", QDate()},           {" 2026121", QDate()},
                 {"2026-1-1", QDate()},           {"00000101", QDate()}};
    for (const auto& c : cases) {
        QByteArray record = tables::BlankRecord(shape);
        std::memcpy(record.data() + shape.offsets[0], c.bytes, 8);
        const QVariant v = tables::DecodeField(shape, 0, record.constData(), {});
        EXPECT_EQ(v.toDate(), c.date) << c.bytes;
        // Checking isNull separately makes sure rejected bytes decode to a null date, not to some
        // other invalid value that would merely differ.
        EXPECT_EQ(v.toDate().isNull(), c.date.isNull()) << c.bytes;
    }
}
