#pragma once
// A table with a structural index for the tests: rows written by the engine, the .cdx written by the
// independent fixture writer from the rows, and a check that every tag is in step with the rows.
#include "support/CdxFixture.h"

#include "tables/Table.h"

#include <QString>
#include <functional>
#include <vector>

namespace testkit {

struct IndexedTag {
    QByteArray name;
    QByteArray keyText;  // as stored
    QByteArray forText;  // empty: none
    int keyLength = 0;
    char type = 'C';     // of the key: C text, N number, D date
    uint8_t options = 0x60;
    // The key and FOR of a row as the engine should compute them.
    std::function<QByteArray(const tables::Record&)> key;
    std::function<bool(const tables::Record&)> passes; // null: every row
};

// Fields NAME C(10), CODE C(4), AMOUNT N(8,2), WHEN D, OK L.
std::vector<tables::FieldDef> IndexedFields();
// Row values of row i (1-based): names repeat every 7 rows, amounts go negative, OK is false on
// every third row.
void FillRow(tables::Table& t, int i);

// The usual tags: NAME, AMOUNT, WHEN, and OKNAME (NAME FOR OK).
std::vector<IndexedTag> UsualTags();
IndexedTag FieldTag(const QByteArray& name, const QByteArray& field, char type, int keyLength);

// Creates path.dbf with `rows` rows, flags it as having a structural index and writes path.cdx with
// the tags' keys over those rows.
void MakeIndexedTable(const QString& path, int rows, const std::vector<IndexedTag>& tags,
                      const cdxfile::Layout& layout = {});
// Writes path.cdx anew from the table's rows.
void WriteIndexFor(const QString& path, const std::vector<IndexedTag>& tags, const cdxfile::Layout& layout = {});

// Walks path.cdx and compares every tag with the keys the table's rows give (deleted rows included);
// an empty result when in step, else what differs.
QString IndexMismatch(const QString& path, const std::vector<IndexedTag>& tags);

} // namespace testkit
