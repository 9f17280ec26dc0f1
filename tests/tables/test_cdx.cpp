// Structural compound indexes: every tag kept in step with appends, field writes, deletes and packs,
// checked by walking the file with the tests' own reader; tags that cannot be kept make the table
// read-only; damaged index files are named and stop every write.
#include "support/CdxFixture.h"
#include "support/IndexedTable.h"
#include "support/TableTestKit.h"

#include "tables/Table.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using tables::OpenMode;
using tables::Table;
using tables::TableError;
using namespace testkit;

namespace {

// ---- The fixture writer against the format description's worked examples

TEST(CdxFixture, MatchesTheWorkedExamples)
{
    // A one-tag directory: header at 1536, entries of 3 bytes (16/4/4 bits), 478 bytes free.
    const QByteArray file = cdxfile::Make({{"TYPE_ID", "type_id", "", 4, false, 0x60, 0, {}}});
    EXPECT_EQ(cdxfile::HeaderOffset(file, "TYPE_ID"), 1536u);
    const auto dir = cdxfile::LeafBitsAt(file, 1024);
    EXPECT_EQ(dir.recBits, 16);
    EXPECT_EQ(dir.dupBits, 4);
    EXPECT_EQ(dir.trailBits, 4);
    EXPECT_EQ(dir.bytes, 3);
    EXPECT_EQ(dir.free, 478);
    EXPECT_EQ(uchar(file[14]), 0xE0);
    EXPECT_EQ(qFromLittleEndian<quint16>(file.constData() + 12), 10);
    EXPECT_EQ(uchar(file[1536 + 14]), 0x60);

    // Date 1996-07-04 (Julian day 2450269) encodes as C1 42 B1 AE 80 00 00 00.
    EXPECT_EQ(cdxfile::DateKey(QDate(1996, 7, 4)).toHex(), QByteArray("c142b1ae80000000"));
    EXPECT_LT(cdxfile::NumberKey(-2), cdxfile::NumberKey(-1));
    EXPECT_LT(cdxfile::NumberKey(-1), cdxfile::NumberKey(0));
    EXPECT_LT(cdxfile::NumberKey(0), cdxfile::NumberKey(0.5));

    // Bit widths: key length 50 with small record numbers: 6 bits each count, 4 for the record (2
    // bytes); key length 4: 3 bits each count, 2 for the record (1 byte).
    const QByteArray wide = cdxfile::Make({{"W", "w", "", 50, true, 0x60, 0, {{cdxfile::TextKey("a", 50), 9}}}});
    const auto w = cdxfile::LeafBitsAt(wide, cdxfile::HeaderOffset(wide, "W") + 1024);
    EXPECT_EQ((std::vector<int>{w.recBits, w.dupBits, w.bytes}), (std::vector<int>{4, 6, 2}));
    const QByteArray narrow = cdxfile::Make({{"N", "n", "", 4, false, 0x60, 0, {{QByteArray(4, 'x'), 3}}}});
    const auto n = cdxfile::LeafBitsAt(narrow, cdxfile::HeaderOffset(narrow, "N") + 1024);
    EXPECT_EQ((std::vector<int>{n.recBits, n.dupBits, n.bytes}), (std::vector<int>{2, 3, 1}));

    // What the writer writes, the walker reads back in order, deep trees included.
    std::vector<cdxfile::Key> keys;
    for (uint32_t i = 1; i <= 200; ++i)
        keys.push_back({cdxfile::TextKey(QByteArray::number(i * 7919 % 1000), 6), i});
    const QByteArray deep = cdxfile::Make({{"K", "k", "", 6, true, 0x60, 0, keys}}, {3, 3});
    QString error;
    const auto walked = cdxfile::Walk(deep, {}, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(walked.size(), 1u);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(walked[0].keys, keys);
}

// ---- Keeping the tags in step

class Indexed : public ::testing::TestWithParam<OpenMode> {
protected:
    QString Path() const { return dir.path() + "/sales"; }
    std::unique_ptr<Table> Open()
    {
        tables::TableOptions all;
        all.hideDeleted = false;
        return Table::Open(Path(), GetParam(), all);
    }
    void ExpectInStep(const std::vector<IndexedTag>& tags, const std::string& when)
    {
        const QString mismatch = IndexMismatch(Path(), tags);
        EXPECT_TRUE(mismatch.isEmpty()) << when << ": " << mismatch.toStdString();
    }
    // Locks and writes a field of row n.
    void PutAt(Table& t, uint32_t n, const char* field, const QVariant& value)
    {
        t.GoTo(n);
        ASSERT_TRUE(t.Lock());
        t.Put(field, value);
    }
    QTemporaryDir dir;
};

TEST_P(Indexed, AppendsGoIntoEveryTag)
{
    const auto tags = UsualTags();
    MakeIndexedTable(Path(), 40, tags, {3, 3}); // small pages: a deep tree to split
    ExpectInStep(tags, "as written by the fixture");
    {
        auto t = Open();
        for (int i = 41; i <= 400; ++i) {
            ASSERT_TRUE(t->Append());
            FillRow(*t, i);
            t->UnlockAll();
        }
    }
    ExpectInStep(tags, "after 360 appends");
    {
        auto t = Open(); // appends into the tree the engine wrote
        for (int i = 401; i <= 450; ++i) {
            ASSERT_TRUE(t->Append());
            FillRow(*t, i * 11);
        }
    }
    ExpectInStep(tags, "after 50 more");
}

TEST_P(Indexed, FieldWritesDeletesAndRecallsMoveKeys)
{
    const auto tags = UsualTags();
    MakeIndexedTable(Path(), 120, tags, {4, 4});
    {
        auto t = Open();
        for (uint32_t n = 1; n <= 120; n += 3) {
            PutAt(*t, n, "NAME", QString("renamed %1").arg(n % 11)); // a key moves
            t->Put("OK", n % 2 == 0);                                // the FOR result flips on some
        }
        for (uint32_t n = 2; n <= 120; n += 5)
            PutAt(*t, n, "AMOUNT", -1000.0 + n);
        for (uint32_t n = 5; n <= 120; n += 7) {
            PutAt(*t, n, "WHEN", QDate(1999, 12, 31));
            t->Delete();
        }
        for (uint32_t n = 5; n <= 120; n += 14) {
            t->GoTo(n);
            ASSERT_TRUE(t->Lock());
            t->Recall();
        }
        PutAt(*t, 7, "NAME", QString("name 0")); // the same value: nothing changes
        t->UnlockAll();
    }
    ExpectInStep(tags, "after writes");
}

TEST_P(Indexed, EveryRowRemovedFromATagLeavesItWhole)
{
    std::vector<IndexedTag> tags = UsualTags();
    MakeIndexedTable(Path(), 60, tags, {3, 3});
    {
        auto t = Open();
        for (uint32_t n = 1; n <= 60; ++n)
            PutAt(*t, n, "OK", false); // OKNAME empties page by page
        t->UnlockAll();
    }
    ExpectInStep(tags, "after emptying OKNAME");
    {
        auto t = Open();
        for (uint32_t n = 60; n >= 1; --n)
            PutAt(*t, n, "OK", true);
        t->UnlockAll();
    }
    ExpectInStep(tags, "after filling it again");
}

TEST_P(Indexed, UniqueTagKeepsTheFirstRowOfEachKey)
{
    IndexedTag unique = FieldTag("UCODE", "CODE", 'C', 4);
    unique.options = 0x61;
    const std::vector<IndexedTag> tags{unique, FieldTag("NAME", "NAME", 'C', 10)};
    MakeIndexedTable(Path(), 20, tags);
    {
        auto t = Open();
        PutAt(*t, 1, "CODE", QString("X1")); // row 1 held C1: row 6 takes its place
        PutAt(*t, 3, "CODE", QString("C1")); // row 3 comes before row 6: it takes C1
        ASSERT_TRUE(t->Append());
        FillRow(*t, 21); // C1 again, after row 3: not in the tag
        PutAt(*t, 2, "CODE", QString("Z9"));
        t->UnlockAll();
    }
    ExpectInStep(tags, "after writes");
}

TEST_P(Indexed, CandidateTagRefusesADuplicateAndWritesNothing)
{
    IndexedTag code = FieldTag("PK", "CODE", 'C', 4);
    code.options = 0x64;
    const std::vector<IndexedTag> tags{code};
    MakeIndexedTable(Path(), 4, tags); // codes C1..C4 are distinct
    const QByteArray dbf = ReadFile(Path() + ".dbf"), cdx = ReadFile(Path() + ".cdx");
    {
        auto t = Open();
        PutAt(*t, 2, "CODE", QString("C3"));
        try {
            t->UnlockAll();
            FAIL() << "duplicate accepted";
        } catch (const TableError& e) {
            EXPECT_EQ(e.kind(), TableError::Kind::Usage);
            EXPECT_TRUE(e.message().contains("PK")) << e.message().toStdString();
        }
        EXPECT_EQ(t->Text("CODE").trimmed(), "C2"); // the row's change is dropped
    }
    EXPECT_EQ(ReadFile(Path() + ".cdx"), cdx);
    EXPECT_EQ(ReadFile(Path() + ".dbf").mid(32), dbf.mid(32));
    {
        auto t = Open();
        PutAt(*t, 2, "CODE", QString("C7"));
        t->UnlockAll();
    }
    ExpectInStep(tags, "after a fresh key");
}

TEST_P(Indexed, PackRebuildsEveryTag)
{
    const auto tags = UsualTags();
    MakeIndexedTable(Path(), 300, tags, {5, 5});
    {
        auto t = Open();
        for (uint32_t n = 1; n <= 300; n += 3) {
            t->GoTo(n);
            ASSERT_TRUE(t->Lock());
            t->Delete();
        }
    }
    ExpectInStep(tags, "after deletes");
    if (GetParam() == OpenMode::Shared)
        return; // a pack needs the table exclusively
    {
        auto t = Open();
        t->Pack();
        EXPECT_EQ(t->RecCount(), 200u);
        ASSERT_TRUE(t->Append()); // the reopened index takes appends
        FillRow(*t, 999);
    }
    ExpectInStep(tags, "after the pack");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).join(' ').toStdString(), "sales.cdx sales.dbf");
}

// Keys and FOR conditions over functions; DELETED() makes deletes and recalls move rows in and out.
TEST_P(Indexed, FunctionKeysAndDeletedFollowEveryChange)
{
    IndexedTag upper = FieldTag("UNAME", "NAME", 'C', 10);
    upper.keyText = "UPPER(name)";
    upper.key = [](const tables::Record& r) {
        return cdxfile::TextKey(r.Get("NAME").toString().toUpper().toLatin1(), 10);
    };
    IndexedTag joined = FieldTag("WHENAMT", "NAME", 'C', 16);
    joined.keyText = "DTOS(when)+STR(amount,8,2)";
    joined.key = [](const tables::Record& r) {
        return cdxfile::TextKey(r.Get("WHEN").toDate().toString("yyyyMMdd").toLatin1() +
                                    QByteArray::number(r.Get("AMOUNT").toDouble(), 'f', 2).rightJustified(8, ' '),
                                16);
    };
    IndexedTag live = FieldTag("LIVE", "CODE", 'C', 4);
    live.forText = ".NOT. DELETED()";
    live.passes = [](const tables::Record& r) { return !r.Deleted(); };
    const std::vector<IndexedTag> tags{upper, joined, live};
    MakeIndexedTable(Path(), 80, tags, {4, 4});
    {
        auto t = Open();
        for (uint32_t n = 1; n <= 80; n += 4)
            PutAt(*t, n, "NAME", QString("mixed Case%1").arg(n % 9));
        for (uint32_t n = 2; n <= 80; n += 6)
            PutAt(*t, n, "AMOUNT", 7.5 * n);
        for (uint32_t n = 3; n <= 80; n += 3) {
            t->GoTo(n);
            ASSERT_TRUE(t->Lock());
            t->Delete();
        }
        for (uint32_t n = 3; n <= 80; n += 9) {
            t->GoTo(n);
            ASSERT_TRUE(t->Lock());
            t->Recall();
        }
        for (int i = 81; i <= 120; ++i) {
            ASSERT_TRUE(t->Append());
            FillRow(*t, i);
            if (i % 4 == 0)
                t->Delete();
        }
        t->UnlockAll();
    }
    ExpectInStep(tags, "after writes, deletes and recalls");
    if (GetParam() == OpenMode::Exclusive) {
        Open()->Pack();
        ExpectInStep(tags, "after a pack");
    }
}

// Debian's XBase::Index (libdbd-xbase-perl), which reads .cdx tags on its own, walks what the engine
// wrote after appends, writes and a pack: every key in order, each with the row it belongs to (text
// and number tags).
TEST_P(Indexed, AnotherReaderFindsEveryKey)
{
    const auto tags = UsualTags();
    MakeIndexedTable(Path(), 50, tags, {4, 4});
    {
        auto t = Open();
        for (int i = 51; i <= 400; ++i) {
            ASSERT_TRUE(t->Append());
            FillRow(*t, i * 7);
        }
        for (uint32_t n = 1; n <= 400; n += 9)
            PutAt(*t, n, "NAME", QString("other %1").arg(n));
        t->UnlockAll();
        if (GetParam() == OpenMode::Exclusive) {
            for (uint32_t n = 2; n <= 400; n += 5) {
                t->GoTo(n);
                t->Delete();
            }
            t->Pack();
        }
    }
    const char* script = R"(
        use XBase::Index;
        my ($file, $tag, $type) = @ARGV;
        my $index = XBase::cdx->new($file, 'tag' => $tag, 'type' => $type) or die XBase::Index->errstr;
        $index->prepare_select;
        while (my ($key, $recno) = $index->fetch) { print "$key	$recno
"; })";
    tables::TableOptions all;
    all.hideDeleted = false;
    auto t = Table::Open(Path(), OpenMode::Shared, all);
    for (const IndexedTag& tag : tags) {
        if (tag.type == 'D')
            continue; // its date decoding needs Time::JulianDay, which Debian does not package
        QString output;
        ASSERT_EQ(testkit::Run("perl", {"-e", script, Path() + ".cdx", QString::fromLatin1(tag.name), QString(QChar(tag.type))}, &output), 0)
            << output.toStdString();
        const QStringList lines = output.split('\n', Qt::SkipEmptyParts);
        std::vector<std::pair<QByteArray, uint32_t>> expected;
        for (uint32_t n = 1; n <= t->RecCount(); ++n)
            if (!tag.passes || tag.passes(t->Read(n)))
                expected.push_back({tag.key(t->Read(n)), n});
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(size_t(lines.size()), expected.size()) << tag.name.toStdString();
        for (size_t i = 0; i < expected.size(); ++i) {
            const QStringList parts = lines[qsizetype(i)].split('\t');
            ASSERT_EQ(parts.size(), 2) << lines[qsizetype(i)].toStdString();
            EXPECT_EQ(parts[1].toUInt(), expected[i].second) << tag.name.toStdString() << " key " << i;
            const tables::Record r = t->Read(expected[i].second);
            QString wanted;
            switch (tag.type) {
            case 'N': EXPECT_DOUBLE_EQ(parts[0].toDouble(), r.Get("AMOUNT").toDouble()); continue;
            default: wanted = r.Get("NAME").toString().trimmed();
            }
            EXPECT_EQ(parts[0].toStdString(), wanted.toStdString()) << tag.name.toStdString() << " key " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Opens, Indexed, ::testing::Values(OpenMode::Shared, OpenMode::Exclusive),
                         [](const auto& info) { return info.param == OpenMode::Shared ? "Shared" : "Exclusive"; });

// ---- Tags that cannot be kept

struct UnkeptCase {
    const char* name;
    std::function<void(IndexedTag&)> tag;
    std::function<void(QByteArray& cdx, uint32_t header)> patch;
    const char* reason;
};

class Unkept : public ::testing::TestWithParam<UnkeptCase> {};

TEST_P(Unkept, TableOpensReadOnlyAndEveryWriteNamesTheTag)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/t";
    IndexedTag odd = FieldTag("ODD", "NAME", 'C', 10);
    GetParam().tag(odd);
    MakeIndexedTable(path, 5, {FieldTag("AMOUNT", "AMOUNT", 'N', 8), odd});
    QByteArray cdx = ReadFile(path + ".cdx");
    GetParam().patch(cdx, cdxfile::HeaderOffset(cdx, "ODD"));
    WriteFile(path + ".cdx", cdx);
    const QByteArray dbf = ReadFile(path + ".dbf");

    auto t = Table::Open(path, OpenMode::Shared);
    EXPECT_EQ(t->Text("NAME").trimmed(), "name 1");
    const std::vector<std::pair<const char*, std::function<void()>>> writes{
        {"append", [&] { t->Append(); }},
        {"put", [&] { t->GoTop(); t->Lock(); t->Put("NAME", QString("x")); }},
        {"delete", [&] { t->GoTop(); t->Lock(); t->Delete(); }},
    };
    for (const auto& [what, write] : writes) {
        try {
            write();
            ADD_FAILURE() << what << " went through";
        } catch (const TableError& e) {
            EXPECT_EQ(e.kind(), TableError::Kind::AccessDenied) << what;
            const std::string m = e.message().toStdString();
            EXPECT_NE(m.find("ODD"), std::string::npos) << m;
            EXPECT_NE(m.find(odd.keyText.toStdString()), std::string::npos) << m;
            EXPECT_NE(m.find(GetParam().reason), std::string::npos) << m;
        }
    }
    t->Close();
    EXPECT_EQ(ReadFile(path + ".dbf"), dbf);
    EXPECT_EQ(ReadFile(path + ".cdx"), cdx);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, Unkept,
    ::testing::Values(
        UnkeptCase{"UnknownFunction", [](IndexedTag& t) { t.keyText = "NOSUCHFN(name)"; }, [](QByteArray&, uint32_t) {},
                   "NOSUCHFN"},
        UnkeptCase{"UnknownField", [](IndexedTag& t) { t.keyText = "nofield"; }, [](QByteArray&, uint32_t) {}, "nofield"},
        UnkeptCase{"Descending", [](IndexedTag&) {}, [](QByteArray& c, uint32_t h) { c[h + 502] = 1; }, "descending"},
        UnkeptCase{"OtherCollation", [](IndexedTag&) {},
                   [](QByteArray& c, uint32_t h) { c.replace(h + 400, 7, "GENERAL"); }, "collation"},
        UnkeptCase{"NullPrefix", [](IndexedTag& t) { t.options = 0x62; }, [](QByteArray&, uint32_t) {}, "null"},
        UnkeptCase{"KeyLengthOfAnotherType", [](IndexedTag& t) { t.keyText = "amount"; },
                   [](QByteArray&, uint32_t) {}, "key length"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Missing and damaged index files

TEST(IndexFile, MissingOneIsNamed)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/t";
    MakeIndexedTable(path, 3, UsualTags());
    QFile::remove(path + ".cdx");
    try {
        Table::Open(path, OpenMode::Shared);
        FAIL() << "opened without its index";
    } catch (const TableError& e) {
        EXPECT_EQ(e.kind(), TableError::Kind::NotFound);
        EXPECT_TRUE(e.message().contains(path + ".cdx")) << e.message().toStdString();
    }
}

TEST(IndexFile, FoundWithoutRegardToCase)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/t";
    MakeIndexedTable(path, 3, UsualTags());
    QFile::rename(path + ".cdx", path + ".CDX");
    {
        auto t = Table::Open(path, OpenMode::Exclusive);
        t->Append();
        FillRow(*t, 4);
    }
    QFile::rename(path + ".CDX", path + ".cdx");
    EXPECT_EQ(IndexMismatch(path, UsualTags()).toStdString(), "");
}

struct DamageCase {
    const char* name;
    std::function<void(QByteArray& cdx, uint32_t header, uint32_t root)> damage;
    const char* expected;
};

class DamagedIndex : public ::testing::TestWithParam<DamageCase> {};

// The damage shows at open or at the first write; either way it names the .cdx, the table file is
// untouched, and no later write goes on.
TEST_P(DamagedIndex, NamedAndNoWriteGoesOn)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/t";
    MakeIndexedTable(path, 60, {FieldTag("NAME", "NAME", 'C', 10)}, {3, 3});
    QByteArray cdx = ReadFile(path + ".cdx");
    const uint32_t header = cdxfile::HeaderOffset(cdx, "NAME");
    GetParam().damage(cdx, header, qFromLittleEndian<quint32>(cdx.constData() + header));
    WriteFile(path + ".cdx", cdx);
    const QByteArray dbf = ReadFile(path + ".dbf");
    auto expectNamed = [&](const TableError& e) {
        EXPECT_EQ(e.kind(), TableError::Kind::Damaged) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(path + ".cdx")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(GetParam().expected)) << e.message().toStdString();
    };
    std::unique_ptr<Table> t;
    try {
        t = Table::Open(path, OpenMode::Shared);
    } catch (const TableError& e) {
        expectNamed(e);
        return;
    }
    bool refused = false;
    for (int round = 0; round < 2; ++round) {
        try {
            t->GoTop();
            ASSERT_TRUE(t->Lock());
            t->Put("NAME", QString("zzz"));
            t->Append();
            t->UnlockAll();
        } catch (const TableError& e) {
            if (round == 0)
                expectNamed(e);
            refused = true;
        }
    }
    EXPECT_TRUE(refused);
    t.reset();
    EXPECT_EQ(ReadFile(path + ".dbf").mid(32), dbf.mid(32));
}

void SetLe32(QByteArray& b, uint32_t at, uint32_t v) { qToLittleEndian<quint32>(v, b.data() + at); }

// The first child pointer of an interior root page.
uint32_t FirstChildAt(uint32_t root, int keyLength) { return root + 12 + uint32_t(keyLength) + 4; }

// The last leaf of a tree, where a key above all others goes.
uint32_t LastLeaf(const QByteArray& c, uint32_t page, int keyLength)
{
    while (!(c[page] & 0x02)) {
        const int last = qFromLittleEndian<quint16>(c.constData() + page + 2) - 1;
        page = qFromBigEndian<quint32>(c.constData() + FirstChildAt(page, keyLength) + last * (keyLength + 8));
    }
    return page;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedIndex,
    ::testing::Values(
        DamageCase{"Truncated", [](QByteArray& c, uint32_t, uint32_t) { c.chop(700); }, "truncated"},
        DamageCase{"CutToItsHeader", [](QByteArray& c, uint32_t, uint32_t) { c.truncate(1024); }, "truncated"},
        DamageCase{"RootOutsideTheFile",
                   [](QByteArray& c, uint32_t h, uint32_t) { SetLe32(c, h, uint32_t(c.size()) + 5120); }, "outside"},
        DamageCase{"RootOffTheGrid", [](QByteArray& c, uint32_t h, uint32_t r) { SetLe32(c, h, r + 100); }, "page"},
        DamageCase{"ChildOutsideTheFile",
                   [](QByteArray& c, uint32_t, uint32_t r) {
                       qToBigEndian<quint32>(uint32_t(c.size()) + 512, c.data() + FirstChildAt(r, 10));
                   },
                   "outside"},
        DamageCase{"LoopToTheRoot",
                   [](QByteArray& c, uint32_t, uint32_t r) { qToBigEndian<quint32>(r, c.data() + FirstChildAt(r, 10)); },
                   "loop"},
        DamageCase{"KeyLengthTooLong",
                   [](QByteArray& c, uint32_t h, uint32_t) { qToLittleEndian<quint16>(300, c.data() + h + 12); },
                   "key length"},
        DamageCase{"TagHeaderOutside",
                   [](QByteArray& c, uint32_t, uint32_t) {
                       // the directory's one entry: its record number is the tag header's offset
                       c[1024 + 24] = char(0xF0);
                       c[1024 + 25] = char(0x7F);
                   },
                   "outside"},
        DamageCase{"LeafSiblingChainLoops",
                   [](QByteArray& c, uint32_t, uint32_t r) {
                       const uint32_t leaf = LastLeaf(c, r, 10); // its right sibling: the one on its left
                       SetLe32(c, leaf + 8, qFromLittleEndian<quint32>(c.constData() + leaf + 4));
                   },
                   "loops back"},
        DamageCase{"LeafSiblingOnAnotherLevel",
                   [](QByteArray& c, uint32_t, uint32_t r) { SetLe32(c, LastLeaf(c, r, 10) + 8, r); },
                   "another level"},
        DamageCase{"LeafKeysOverrun",
                   [](QByteArray& c, uint32_t, uint32_t r) {
                       qToLittleEndian<quint16>(400, c.data() + LastLeaf(c, r, 10) + 2);
                   },
                   "leaf page"}),
    [](const auto& info) { return std::string(info.param.name); });

// Swaps the record numbers of entries a and b (0-based) of a leaf page, keys left in place.
void SwapRecordNumbers(QByteArray& c, uint32_t leaf, int a, int b)
{
    const auto bits = cdxfile::LeafBitsAt(c, leaf);
    const uint64_t mask = (uint64_t(1) << bits.recBits) - 1;
    auto entry = [&](int i) {
        uint64_t v = 0;
        for (int k = 0; k < bits.bytes; ++k)
            v |= uint64_t(uchar(c[qsizetype(leaf + 24 + i * bits.bytes + k)])) << (8 * k);
        return v;
    };
    auto put = [&](int i, uint64_t v) {
        for (int k = 0; k < bits.bytes; ++k)
            c[qsizetype(leaf + 24 + i * bits.bytes + k)] = char(v >> (8 * k));
    };
    const uint64_t va = entry(a), vb = entry(b);
    put(a, (va & ~mask) | (vb & mask));
    put(b, (vb & ~mask) | (va & mask));
}

// Two record numbers swapped in the leaf an append goes into: the keys stay in order, so only the rows
// tell. The append reads that leaf, finds the rows do not hold its keys, and neither file changes.
TEST(IndexFile, SwappedRecordNumbersRefuseTheChangeThatReadsThem)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/t";
    const std::vector<IndexedTag> tags{FieldTag("NAME", "NAME", 'C', 10)};
    MakeIndexedTable(path, 42, tags);
    {
        auto t = Table::Open(path, OpenMode::Exclusive);
        for (uint32_t n = 1; n <= 42; ++n) { // a name of its own for each row
            t->GoTo(n);
            t->Put("NAME", QString("n%1").arg(n, 3, 10, QChar('0')));
        }
    }
    WriteIndexFor(path, tags, {3, 3});
    QByteArray cdx = ReadFile(path + ".cdx");
    const uint32_t header = cdxfile::HeaderOffset(cdx, "NAME");
    const uint32_t leaf = LastLeaf(cdx, qFromLittleEndian<quint32>(cdx.constData() + header), 10);
    ASSERT_GE(qFromLittleEndian<quint16>(cdx.constData() + leaf + 2), 2);
    SwapRecordNumbers(cdx, leaf, 0, 1);
    WriteFile(path + ".cdx", cdx);
    const QByteArray dbf = ReadFile(path + ".dbf");
    for (const OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
        try {
            auto t = Table::Open(path, mode);
            ASSERT_TRUE(t->Append());
            t->Put("NAME", QString("zzz"));
            t->Close();
            ADD_FAILURE() << "appended into a leaf whose record numbers were swapped";
        } catch (const TableError& e) {
            EXPECT_EQ(e.kind(), TableError::Kind::Damaged) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(path + ".cdx")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("a key its row does not have")) << e.message().toStdString();
        }
        EXPECT_EQ(ReadFile(path + ".dbf"), dbf);
        EXPECT_EQ(ReadFile(path + ".cdx"), cdx);
    }
}

// A change waits for the index lock another program holds (byte 0x7FFFFFFE of the .cdx) and, while
// it stays held, is refused without writing the row.
TEST(IndexFile, ChangesTakeTheIndexLock)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/t";
    MakeIndexedTable(path, 5, UsualTags());
    const int holder = ::open(QFile::encodeName(path + ".cdx").constData(), O_RDWR);
    ASSERT_GE(holder, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x7FFFFFFE;
    lock.l_len = 1;
    ASSERT_EQ(fcntl(holder, F_OFD_SETLK, &lock), 0);
    const QByteArray dbf = ReadFile(path + ".dbf");
    {
        auto t = Table::Open(path, OpenMode::Shared);
        ASSERT_TRUE(t->Append());
        FillRow(*t, 6);
        try {
            t->UnlockAll();
            FAIL() << "written while the index was locked";
        } catch (const TableError& e) {
            EXPECT_EQ(e.kind(), TableError::Kind::InUse);
            EXPECT_TRUE(e.message().contains(path + ".cdx")) << e.message().toStdString();
        }
        EXPECT_EQ(t->RecCount(), 5u);
    }
    EXPECT_EQ(ReadFile(path + ".dbf").mid(32), dbf.mid(32));
    lock.l_type = F_UNLCK;
    fcntl(holder, F_OFD_SETLK, &lock);
    {
        auto t = Table::Open(path, OpenMode::Shared);
        ASSERT_TRUE(t->Append());
        FillRow(*t, 6);
    }
    ::close(holder);
    EXPECT_EQ(IndexMismatch(path, UsualTags()).toStdString(), "");
}

// Two programs sharing a table take turns: each change reads again, under the lock, the pages the
// other wrote since, so neither writes back a page as it saw it before.
TEST(IndexFile, WritersTakingTurnsKeepEveryTagInStep)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/t";
    const auto tags = UsualTags();
    MakeIndexedTable(path, 30, tags, {3, 3});
    auto a = Table::Open(path, OpenMode::Shared);
    auto b = Table::Open(path, OpenMode::Shared);
    for (int i = 31; i <= 150; ++i) {
        Table& mine = i % 3 == 0 ? *b : *a;
        Table& other = i % 3 == 0 ? *a : *b;
        ASSERT_TRUE(mine.Append());
        FillRow(mine, i);
        mine.UnlockAll();
        if (i % 10 == 0) { // the other moves the key of an early row
            other.GoTo(uint32_t(i / 10));
            ASSERT_TRUE(other.Lock());
            other.Put("NAME", QString("moved %1").arg(i));
            other.UnlockAll();
        }
    }
    EXPECT_EQ(IndexMismatch(path, tags).toStdString(), "");
}

// An update cut short (its mark left in the header) is rebuilt from the rows at the next open.
TEST(IndexFile, UpdateCutShortIsRebuiltAtOpen)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/t";
    const auto tags = UsualTags();
    MakeIndexedTable(path, 50, tags, {3, 3});
    QByteArray cdx = ReadFile(path + ".cdx");
    cdx.replace(496, 4, "QVUP");
    const uint32_t header = cdxfile::HeaderOffset(cdx, "NAME");
    SetLe32(cdx, header, 1024); // a half-written tag: its root points at the directory page
    WriteFile(path + ".cdx", cdx);
    {
        auto t = Table::Open(path, OpenMode::Shared);
        ASSERT_TRUE(t->Append());
        FillRow(*t, 51);
    }
    EXPECT_EQ(IndexMismatch(path, tags).toStdString(), "");
    EXPECT_EQ(ReadFile(path + ".cdx").mid(496, 4), QByteArray(4, '\0'));
}

} // namespace
