// Tables written by us are read by an independent reader (python3-dbf, dbview) and tables it writes
// are read by us.
#include "support/TableTestKit.h"

#include "tables/Table.h"

#include <gtest/gtest.h>

using tables::Format;
using tables::OpenMode;
using tables::Table;

namespace {

struct FormatCase {
    const char* name;
    Format format;
    const char* pythonType;
};

class Interop : public ::testing::TestWithParam<FormatCase> {
protected:
    QTemporaryDir dir;
    QString Path() const { return dir.path() + "/ours"; }
};

TEST_P(Interop, OurTableReadsInPythonDbf)
{
    const auto fc = GetParam();
    // The memo flag is a constant set to true, so every format here writes and checks the NOTE
    // field.
    const bool memo = true;
    Table::Create(Path(), testkit::AllTypes(), fc.format);
    {
        auto t = Table::Open(Path(), OpenMode::Shared);
        ASSERT_TRUE(t->Append());
        t->Put("NAME", "Ñandú café");
        t->Put("AMOUNT", -1234.5);
        t->Put("RATIO", 0.25);
        t->Put("WHEN", QDate(2026, 2, 28));
        t->Put("OK", true);
        t->Put("QTY", 7);
        if (memo)
            t->Put("NOTE", "línea 1\r\nlínea 2");
        ASSERT_TRUE(t->Append());
        t->Put("NAME", "gone");
        // The second row is marked deleted so the Python side can show it still counts in len and
        // is reported as deleted.
        t->Delete();
        t->UnlockAll();
    }
    // The script takes the table path from its first argument if one is given, and otherwise from
    // the path substituted for %1; %2 becomes a Python boolean that turns the memo print on.
    const QString script = QStringLiteral(R"(
import dbf, sys
t = dbf.Table(sys.argv[1] if len(sys.argv) > 1 else %1)
t.open()
print(len(t))
r = t[0]
print(repr(r.name.rstrip()), r.amount, r.ratio, r.when.isoformat(), r.ok, r.qty)
print(dbf.is_deleted(t[0]), dbf.is_deleted(t[1]))
if %2: print(repr(r.note))
)")
                               .arg("'" + Path() + ".dbf'", memo ? "True" : "False");
    QString out;
    ASSERT_EQ(testkit::Python(script, &out), 0) << out.toStdString();
    // The lines are, in order, the row count, the fields of the first row, the deletion flags of
    // both rows, and the memo text when it is printed.
    const QStringList lines = out.trimmed().split('\n');
    ASSERT_GE(lines.size(), 3) << out.toStdString();
    EXPECT_EQ(lines[0], "2");
    EXPECT_EQ(lines[1], "'Ñandú café' -1234.5 0.25 2026-02-28 True 7") << out.toStdString();
    EXPECT_EQ(lines[2], "False True");
    if (memo) {
        ASSERT_EQ(lines.size(), 4);
        // Python's repr shows the CR LF pair as escapes, so the expected text carries backslashes
        // rather than real line breaks.
        EXPECT_EQ(lines[3], "'línea 1\\r\\nlínea 2'");
    }
}

TEST_P(Interop, PythonDbfTableReadsHere)
{
    const auto fc = GetParam();
    const bool memo = true;
    const bool vfp = fc.format == Format::VisualFoxPro;
    // The script builds a table with the Python library: %1 is its path without extension, %2 adds
    // a memo field, %3 adds the Visual FoxPro-only types and %4 selects the library's table type.
    const QString script = QStringLiteral(R"(
import dbf, datetime
spec = 'NAME C(12); AMOUNT N(10,2); WHEN D; OK L'
if %2: spec += '; NOTE M'
if %3: spec += '; CNT I; PRICE Y; STAMP T; DBL B'
t = dbf.Table(%1, spec, dbf_type='%4', codepage='cp1252')
t.open(dbf.READ_WRITE)
rec = dict(name='Ñandú', amount=12.5, when=datetime.date(2026, 1, 2), ok=True)
if %2: rec['note'] = 'memo ñ text'
if %3: rec.update(cnt=-7, price=12.25, stamp=datetime.datetime(2026, 1, 2, 3, 4, 5), dbl=2.5)
t.append(rec)
t.append(dict(name='del'))
dbf.delete(t[1])
t.close()
)")
                               .arg("'" + dir.path() + "/theirs'", memo ? "True" : "False", vfp ? "True" : "False",
                                    fc.pythonType);
    QString out;
    ASSERT_EQ(testkit::Python(script, &out), 0) << out.toStdString();

    // With hideDeleted off, Skip stops on the deleted second row instead of passing over it.
    tables::TableOptions seeAll;
    seeAll.hideDeleted = false;
    // The name is given in upper case while the script created it in lower case, so the open
    // depends on case-insensitive lookup.
    auto t = Table::Open(dir.path() + "/THEIRS", OpenMode::Shared, seeAll);
    ASSERT_EQ(t->RecCount(), 2u);
    EXPECT_EQ(t->Text("NAME"), QString("Ñandú       "));
    EXPECT_DOUBLE_EQ(t->Number("AMOUNT"), 12.5);
    EXPECT_EQ(t->Date("WHEN"), QDate(2026, 1, 2));
    EXPECT_TRUE(t->Logical("OK"));
    EXPECT_FALSE(t->Deleted());
    if (memo) {
        EXPECT_EQ(t->Text("NOTE"), QString("memo ñ text"));
    }
    if (vfp) {
        EXPECT_EQ(t->Get("CNT").toInt(), -7);
        EXPECT_DOUBLE_EQ(t->Number("PRICE"), 12.25);
        EXPECT_EQ(t->Get("STAMP").toDateTime(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        EXPECT_DOUBLE_EQ(t->Number("DBL"), 2.5);
    }
    t->Skip();
    EXPECT_TRUE(t->Deleted());
    EXPECT_EQ(t->Text("NAME").trimmed(), QString("del"));

    // And we can write into their table: they read our change.
    ASSERT_TRUE(t->Lock());
    t->Put("NAME", "changed");
    // No Commit precedes Close, so the Python check passes only if Close writes the pending
    // change.
    t->Close();
    QString check;
    ASSERT_EQ(testkit::Python(QStringLiteral("import dbf\nt = dbf.Table('%1/theirs.dbf')\nt.open()\nprint(t[1].name.rstrip())\n")
                                  .arg(dir.path()),
                              &check),
              0)
        << check.toStdString();
    // The Python library numbers rows from zero, so t[1] is the second row written here.
    EXPECT_EQ(check.trimmed(), "changed");
}

INSTANTIATE_TEST_SUITE_P(Formats, Interop,
                         ::testing::Values(FormatCase{"dbase3", Format::DBase3, "db3"},
                                           FormatCase{"foxpro2", Format::FoxPro2, "fp"},
                                           FormatCase{"vfp", Format::VisualFoxPro, "vfp"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InteropDbview, ReadsOurRows)
{
    QTemporaryDir dir;
    // GTIN is a 14-character text field, so its leading zero must appear unchanged in the other
    // program's output.
    Table::Create(dir.path() + "/v", {{"GTIN", 'C', 14, 0}, {"QTY", 'N', 4, 0}}, Format::DBase3);
    {
        // The exclusive open needs no lock for Put, and leaving the block closes the table before
        // dbview reads it.
        auto t = Table::Open(dir.path() + "/v", OpenMode::Exclusive);
        t->Append();
        t->Put("GTIN", "07791234567890");
        t->Put("QTY", 12);
    }
    QString out;
    ASSERT_EQ(testkit::Run("dbview", {dir.path() + "/v.dbf"}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("07791234567890")) << out.toStdString();
    EXPECT_TRUE(out.contains("12")) << out.toStdString();
}

} // namespace
