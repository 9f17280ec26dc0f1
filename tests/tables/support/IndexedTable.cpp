/*
 * Builds indexed test tables and checks them. MakeIndexedTable has the engine create and fill the
 * rows, then WriteIndexFor computes each tag's expected keys from those rows and has the
 * independent fixture writer produce the .cdx. IndexMismatch walks a .cdx with the fixture reader
 * and compares each tag with the keys recomputed the same way, through ExpectedKeys. An
 * IndexedTag's key and passes functions stand for what the engine should compute, so the engine's
 * index is judged against them.
 */
#include "support/IndexedTable.h"

#include "support/TableTestKit.h"

#include <QFileInfo>
#include <algorithm>
#include <set>

namespace testkit {

using tables::Record;

std::vector<tables::FieldDef> IndexedFields()
{
    return {{"NAME", 'C', 10, 0}, {"CODE", 'C', 4, 0}, {"AMOUNT", 'N', 8, 2}, {"WHEN", 'D', 8, 0}, {"OK", 'L', 1, 0}};
}

// Values cycle with i; for example, i = 1 gives NAME "name 1", CODE "C1", AMOUNT 37 - 50.25 =
// -13.25, WHEN 2024-01-02 and OK true, while i = 3 gives OK false.
void FillRow(tables::Table& t, int i)
{
    t.Put("NAME", QString("name %1").arg(i % 7));
    t.Put("CODE", QString("C%1").arg(i % 5));
    t.Put("AMOUNT", (i * 37 % 101) - 50.25);
    t.Put("WHEN", QDate(2024, 1, 1).addDays(i % 13));
    t.Put("OK", i % 3 != 0);
}

// N and D keys get binary encoders; every other type becomes Latin-1 text padded to keyLength, and
// the stored key text is the field name in lower case.
IndexedTag FieldTag(const QByteArray& name, const QByteArray& field, char type, int keyLength)
{
    IndexedTag tag;
    tag.name = name;
    tag.keyText = field.toLower();
    tag.keyLength = keyLength;
    tag.type = type;
    const QString f = QString::fromLatin1(field);
    switch (type) {
    case 'N':
        tag.key = [f](const Record& r) { return cdxfile::NumberKey(r.Get(f).toDouble()); };
        break;
    case 'D':
        tag.key = [f](const Record& r) { return cdxfile::DateKey(r.Get(f).toDate()); };
        break;
    default:
        tag.key = [f, keyLength](const Record& r) { return cdxfile::TextKey(r.Get(f).toString().toLatin1(), keyLength); };
    }
    return tag;
}

std::vector<IndexedTag> UsualTags()
{
    IndexedTag ok = FieldTag("OKNAME", "NAME", 'C', 10);
    ok.forText = "ok";
    ok.passes = [](const Record& r) { return r.Get("OK").toBool(); };
    return {FieldTag("NAME", "NAME", 'C', 10), FieldTag("AMOUNT", "AMOUNT", 'N', 8), FieldTag("WHEN", "WHEN", 'D', 8),
            ok};
}

namespace {

// Visits records in ascending number, so with the unique bit (0x01) set the first row holding a
// key is kept and later duplicates are dropped. The result is sorted by key bytes, then record
// number.
std::vector<cdxfile::Key> ExpectedKeys(tables::Table& t, const IndexedTag& tag)
{
    std::vector<cdxfile::Key> keys;
    std::set<QByteArray> seen;
    for (uint32_t n = 1; n <= t.RecCount(); ++n) {
        const Record r = t.Read(n);
        if (tag.passes && !tag.passes(r))
            continue;
        const QByteArray key = tag.key(r);
        if ((tag.options & 0x01) && !seen.insert(key).second)
            continue;
        keys.push_back({key, n});
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Opens with deleted rows shown, so deleted rows still give keys. Filler is blank only for 'C'
// tags, and descending is always 0.
std::vector<cdxfile::TagSpec> Specs(const QString& path, const std::vector<IndexedTag>& tags)
{
    tables::TableOptions all;
    all.hideDeleted = false;
    auto t = tables::Table::Open(path, tables::OpenMode::Shared, all);
    std::vector<cdxfile::TagSpec> specs;
    for (const IndexedTag& tag : tags)
        specs.push_back({tag.name, tag.keyText, tag.forText, tag.keyLength, tag.type == 'C', tag.options, 0,
                         ExpectedKeys(*t, tag)});
    return specs;
}

QString Hex(const QByteArray& b) { return QString::fromLatin1(b.toHex()); }

} // namespace

void WriteIndexFor(const QString& path, const std::vector<IndexedTag>& tags, const cdxfile::Layout& layout)
{
    QByteArray dbf = ReadFile(path + ".dbf");
    dbf[28] = char(dbf[28] & ~0x01); // opened without the index to read the rows
    WriteFile(path + ".dbf", dbf);
    // Make runs while the flag is clear; the flag is set again afterwards, and the .cdx is written
    // after the .dbf.
    const QByteArray cdx = cdxfile::Make(Specs(path, tags), layout);
    dbf[28] = char(dbf[28] | 0x01);
    WriteFile(path + ".dbf", dbf);
    WriteFile(path + ".cdx", cdx);
}

void MakeIndexedTable(const QString& path, int rows, const std::vector<IndexedTag>& tags, const cdxfile::Layout& layout)
{
    tables::Table::Create(path, IndexedFields(), tables::Format::FoxPro2);
    {
        auto t = tables::Table::Open(path, tables::OpenMode::Exclusive);
        for (int i = 1; i <= rows; ++i) {
            t->Append();
            FillRow(*t, i);
        }
    }
    WriteIndexFor(path, tags, layout);
}

QString IndexMismatch(const QString& path, const std::vector<IndexedTag>& tags)
{
    // N and D tags use zero filler, so Walk has to be told their names.
    std::vector<QByteArray> binary;
    for (const IndexedTag& tag : tags)
        if (tag.type != 'C')
            binary.push_back(tag.name);
    QString error;
    const auto walked = cdxfile::Walk(ReadFile(path + ".cdx"), binary, &error);
    if (!error.isEmpty())
        return QStringLiteral("walk: ") + error;
    if (walked.size() != tags.size())
        return QStringLiteral("%1 tags, %2 expected").arg(walked.size()).arg(tags.size());
    tables::TableOptions all;
    all.hideDeleted = false;
    auto t = tables::Table::Open(path, tables::OpenMode::Shared, all);
    for (const IndexedTag& tag : tags) {
        const auto it = std::find_if(walked.begin(), walked.end(), [&](const auto& w) { return w.name == tag.name; });
        if (it == walked.end())
            return QStringLiteral("tag %1 missing").arg(QString::fromLatin1(tag.name));
        const auto expected = ExpectedKeys(*t, tag);
        // Runs to the longer list, so a missing or extra key shows as "(none)". Only the first
        // difference is reported, with a 1-based position.
        for (size_t i = 0; i < std::max(expected.size(), it->keys.size()); ++i) {
            if (i < expected.size() && i < it->keys.size() && expected[i] == it->keys[i])
                continue;
            const auto show = [](const std::vector<cdxfile::Key>& keys, size_t i) {
                return i < keys.size() ? QStringLiteral("%1 @%2").arg(Hex(keys[i].bytes)).arg(keys[i].recno)
                                       : QStringLiteral("(none)");
            };
            return QStringLiteral("tag %1, key %2 of %3: index has %4, rows give %5")
                .arg(QString::fromLatin1(tag.name))
                .arg(i + 1)
                .arg(expected.size())
                .arg(show(it->keys, i), show(expected, i));
        }
    }
    // An empty string means every tag matches the rows.
    return {};
}

} // namespace testkit
