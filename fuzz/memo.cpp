// The memo reader and writer (.fpt when QV_MEMO_DBT is 0, else .dbt) on a hostile memo file.
// Input: the memo block of each of the table's four rows (4 bytes each, little-endian), a byte
// that sets the length of the memo written to row 1, then the memo file.
#include "support/FuzzFiles.h"

#include "tables/Table.h"

#include <array>

namespace {

constexpr int kRows = 4;
constexpr bool kDbt = QV_MEMO_DBT != 0;

const QString& TablePath()
{
    static const QString path = fuzz::ScratchPath(QStringLiteral("m.dbf"));
    return path;
}

QString MemoPath()
{
    return fuzz::ScratchPath(kDbt ? QStringLiteral("m.dbt") : QStringLiteral("m.fpt"));
}

// The .dbf of a table NOMBRE C(10), NOTA M with four rows, made once.
const QByteArray& Template()
{
    static const QByteArray bytes = [] {
        const QString path = fuzz::ScratchPath(QStringLiteral("template.dbf"));
        tables::Table::Create(path, {{QStringLiteral("NOMBRE"), 'C', 10, 0}, {QStringLiteral("NOTA"), 'M', 10, 0}},
                              kDbt ? tables::Format::DBase3 : tables::Format::FoxPro2);
        auto t = tables::Table::Open(path, tables::OpenMode::Exclusive);
        for (int i = 0; i < kRows; ++i) {
            t->Append();
            t->Put(QStringLiteral("NOMBRE"), QStringLiteral("fila %1").arg(i + 1));
        }
        t->Close();
        return fuzz::ReadFile(path);
    }();
    return bytes;
}

// The template with the rows' memo fields pointing at the given blocks (0: no memo).
QByteArray TableWithBlocks(const std::array<uint32_t, kRows>& blocks)
{
    QByteArray dbf = Template();
    const auto* h = reinterpret_cast<const unsigned char*>(dbf.constData());
    const int headerLength = h[8] | h[9] << 8;
    const int recordLength = h[10] | h[11] << 8;
    for (int i = 0; i < kRows; ++i) {
        const QByteArray field = blocks[i] ? QByteArray::number(blocks[i]).rightJustified(10, ' ') : QByteArray(10, ' ');
        dbf.replace(headerLength + i * recordLength + 11, 10, field);
    }
    return dbf;
}

QString MemoText(int length)
{
    QString text;
    for (int i = 0; text.size() < length; ++i)
        text += QStringLiteral("línea %1\r\n").arg(i);
    return text.left(length);
}

std::array<QString, kRows> ReadMemos(const QString& path)
{
    std::array<QString, kRows> memos;
    auto t = tables::Table::Open(path, tables::OpenMode::Shared, {.hideDeleted = false});
    for (uint32_t n = 1; n <= kRows && n <= t->RecCount(); ++n) {
        try {
            memos[n - 1] = t->Read(n).Get(QStringLiteral("NOTA")).toString();
        } catch (const tables::TableError&) {
            memos[n - 1] = QStringLiteral("<damaged>");
        }
    }
    return memos;
}

void WriteMemo(const QString& text)
{
    auto t = tables::Table::Open(TablePath(), tables::OpenMode::Shared, {.hideDeleted = false});
    t->GoTo(1);
    fuzz::Check(t->Lock(), "row 1 cannot be locked");
    t->Put(QStringLiteral("NOTA"), text);
    t->Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    std::array<uint32_t, kRows> blocks{};
    for (uint32_t& b : blocks)
        b = in.U32();
    const QString text = MemoText(in.Byte() * 7 + 1);
    fuzz::WriteFile(TablePath(), TableWithBlocks(blocks));
    fuzz::WriteFile(MemoPath(), in.Rest());
    std::array<QString, kRows> before;
    try {
        before = ReadMemos(TablePath());
        WriteMemo(text);
    } catch (const tables::TableError&) {
        return 0; // refused, naming the file
    }
    const std::array<QString, kRows> after = ReadMemos(TablePath());
    fuzz::Check(after[0] == text, "the memo written reads back changed", after[0].left(80));
    for (int i = 1; i < kRows; ++i)
        fuzz::Check(after[i] == before[i], "writing row 1's memo changed another row's", QString::number(i + 1));
    return 0;
}
