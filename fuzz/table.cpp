// The table reader and writer on a damaged or hostile .dbf and memo file.
// Input: a flags byte, the .dbf length (4 bytes, little-endian), the .dbf bytes, then the memo file.
// Flags: 1 the memo file is a .dbt (else .fpt), 2 no memo file, 4 append a row and read it back,
// 8 pack the table opened exclusively.
#include "support/FuzzFiles.h"

#include "tables/Table.h"

#include <QDate>

namespace {

constexpr uint32_t kRowsRead = 64;

const QString& TablePath()
{
    static const QString path = fuzz::ScratchPath(QStringLiteral("t.dbf"));
    return path;
}

void WriteFiles(fuzz::Input& in, uint8_t flags)
{
    const QByteArray dbf = in.Bytes(in.U32());
    const QByteArray memo = in.Rest();
    fuzz::WriteFile(TablePath(), dbf);
    fuzz::RemoveFile(fuzz::ScratchPath(QStringLiteral("t.fpt")));
    fuzz::RemoveFile(fuzz::ScratchPath(QStringLiteral("t.dbt")));
    if (!(flags & 2))
        fuzz::WriteFile(fuzz::ScratchPath((flags & 1) ? QStringLiteral("t.dbt") : QStringLiteral("t.fpt")), memo);
}

void ReadEveryField(const tables::Table& t, const tables::Record& r)
{
    r.Deleted();
    for (int i = 0; i < t.FieldCount(); ++i)
        r.Get(i).toString();
}

void ReadAll(tables::Table& t)
{
    t.CodePage();
    t.LastUpdate();
    const uint32_t count = t.RecCount();
    for (uint32_t n = 1; n <= count && n <= kRowsRead; ++n)
        ReadEveryField(t, t.Read(n));
    uint32_t seen = 0;
    for (t.GoTop(); !t.Eof() && seen < kRowsRead; t.Skip(), ++seen)
        for (int i = 0; i < t.FieldCount(); ++i)
            t.Get(i);
    t.GoBottom();
    t.Skip(-1);
}

QVariant ValueFor(const tables::FieldDef& f)
{
    switch (f.type) {
    case 'C': return QStringLiteral("PEÑA ÁCIDO");
    case 'M': return QStringLiteral("nota de prueba\r\ncon dos líneas");
    case 'N': case 'F': case 'I': case 'B': case 'Y': return 7;
    case 'D': return QDate(2024, 2, 29);
    case 'L': return true;
    default: return {};
    }
}

// Appends a row with a value in every field; when the table took it, a fresh open reads it back.
void AppendAndReread()
{
    std::vector<QVariant> written;
    uint32_t recno = 0;
    {
        auto t = tables::Table::Open(TablePath(), tables::OpenMode::Shared, {.hideDeleted = false});
        if (!t->Append())
            return;
        recno = t->RecNo();
        for (int i = 0; i < t->FieldCount(); ++i) {
            written.push_back(ValueFor(t->Field(i)));
            try {
                if (written.back().isValid())
                    t->Put(i, written.back());
            } catch (const tables::TableError& e) {
                if (e.kind() != tables::TableError::Kind::Usage)
                    throw;
                written.back() = QVariant(); // a number too wide for its field
            }
        }
        t->Close();
    }
    auto t = tables::Table::Open(TablePath(), tables::OpenMode::Shared, {.hideDeleted = false});
    fuzz::Check(t->RecCount() >= recno, "the appended row is not counted");
    const tables::Record r = t->Read(recno);
    for (int i = 0; i < t->FieldCount(); ++i) {
        const tables::FieldDef& f = t->Field(i);
        const bool text = (f.type == 'C' && f.length >= 10) || f.type == 'M';
        if (text && written[i].isValid() && t->CodePage() == 1252) {
            const QString back = r.Get(i).toString().trimmed();
            const QString sent = written[i].toString();
            fuzz::Check(f.type == 'M' ? back == sent : sent.startsWith(back), "a written value reads back changed",
                        f.name + QStringLiteral(": ") + back);
        }
    }
}

void Pack()
{
    auto t = tables::Table::Open(TablePath(), tables::OpenMode::Exclusive, {.hideDeleted = false});
    t->Pack();
    ReadAll(*t);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t flags = in.Byte();
    WriteFiles(in, flags);
    try {
        auto t = tables::Table::Open(TablePath(), tables::OpenMode::Shared, {.hideDeleted = (flags & 16) != 0});
        ReadAll(*t);
        t->Close();
        if (flags & 4)
            AppendAndReread();
        if (flags & 8)
            Pack();
    } catch (const tables::TableError&) {
        // a damaged file is refused with an error naming it: that is the promise
    }
    return 0;
}
