// The index reader and writer on a damaged or hostile structural .cdx beside a sound table.
// Input: a flags byte, then the .cdx bytes. Flags: 1 append a row, 2 rewrite a row and delete another
// (both on a shared open), 4 pack the table opened exclusively.
// Promise: a damaged index is refused with TableError, and a write it refuses leaves the .dbf as it
// was; no crash, hang or sanitizer report.
#include "support/CdxTable.h"
#include "support/FuzzFiles.h"

#include "tables/Table.h"

#include <QDate>
#include <functional>

namespace {

const QString& TablePath()
{
    static const QString path = fuzz::ScratchPath(QStringLiteral("x.dbf"));
    return path;
}

// The table's bytes with the structural-index flag set, made once.
const QByteArray& Template()
{
    static const QByteArray bytes = [] {
        const QString path = fuzz::ScratchPath(QStringLiteral("template-x.dbf"));
        fuzz::MakeCdxTable(path);
        QByteArray dbf = fuzz::ReadFile(path);
        dbf[28] = char(dbf[28] | 0x01);
        return dbf;
    }();
    return bytes;
}

void ReadAll(tables::Table& t)
{
    for (t.GoTop(); !t.Eof(); t.Skip())
        for (int i = 0; i < t.FieldCount(); ++i)
            t.Get(i);
}

// Runs one write; when the index refuses it as damaged, the table file must be unchanged.
void Write(const std::function<void(tables::Table&)>& change, tables::OpenMode mode)
{
    const QByteArray before = fuzz::ReadFile(TablePath());
    try {
        auto t = tables::Table::Open(TablePath(), mode, {.hideDeleted = false});
        ReadAll(*t);
        change(*t);
        t->Close();
    } catch (const tables::TableError& e) {
        if (e.kind() == tables::TableError::Kind::Damaged)
            fuzz::Check(fuzz::ReadFile(TablePath()) == before, "a write went on with a damaged index",
                        e.message());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t flags = in.Byte();
    fuzz::WriteFile(TablePath(), Template());
    fuzz::WriteFile(fuzz::ScratchPath(QStringLiteral("x.cdx")), in.Rest());
    try {
        auto t = tables::Table::Open(TablePath(), tables::OpenMode::Shared, {.hideDeleted = false});
        ReadAll(*t);
    } catch (const tables::TableError&) {
        return 0; // refused at open, naming the file
    }
    if (flags & 1)
        Write([](tables::Table& t) {
            if (t.Append()) {
                t.Put(QStringLiteral("NAME"), QStringLiteral("nueva"));
                t.Put(QStringLiteral("AMOUNT"), -7.25);
                t.Put(QStringLiteral("WHEN"), QDate(2025, 3, 1));
            }
        }, tables::OpenMode::Shared);
    if (flags & 2)
        Write([](tables::Table& t) {
            t.GoTo(2);
            if (t.Lock()) {
                t.Put(QStringLiteral("NAME"), QStringLiteral("zz cambio"));
                t.Put(QStringLiteral("OK"), true);
            }
            t.GoTo(3);
            if (t.Lock())
                t.Delete();
            t.UnlockAll();
        }, tables::OpenMode::Shared);
    if (flags & 4)
        Write([](tables::Table& t) { t.Pack(); }, tables::OpenMode::Exclusive);
    return 0;
}
