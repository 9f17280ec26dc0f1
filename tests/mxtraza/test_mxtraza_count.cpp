// A back-office table whose header counts fewer rows than its file holds is damaged: an open or an
// append refuses it naming the file, and nothing is written into it (an append would go over a row).
#include "mxtraza/MxTraza.h"
#include "tables/Table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using tables::OpenMode;
using tables::Table;
using tables::TableError;

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes `bytes` at `offset` of the file, as another program would.
void WriteAt(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray CountBytes(uint32_t count)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(count, b.data());
    return b;
}

// MXTRAZA with five rows appended as bristane appends a failed report; the last one deleted when asked.
QString MakeMxTraza(const QString& root, bool lastDeleted)
{
    const QString path = mxtraza::MxTrazaPath(root);
    EXPECT_TRUE(QDir().mkpath(root + "/meldorix"));
    Table::Create(path, mxtraza::MxTrazaFields(), tables::Format::FoxPro2);
    auto t = Table::Open(path, OpenMode::Shared);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(t->Append());
        t->Put(mxtraza::kGtin, QString("0779531200%1").arg(i, 4, 10, QChar('0')));
        t->Put(mxtraza::kNroSerie, QString("serie %1").arg(i));
        t->Put(mxtraza::kDError, QString("ERROR EN LA CONEXION A INTERNET O SERVIDOR CON PROBLEMAS"));
        t->Put(mxtraza::kError, true);
        if (i == 5 && lastDeleted)
            t->Delete();
        t->UnlockAll();
    }
    return path + ".dbf";
}

void ExpectCountDamage(const TableError& e, const QString& file, uint32_t counted)
{
    EXPECT_EQ(e.kind(), TableError::Kind::Damaged) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QString("counts %1 records").arg(counted))) << e.message().toStdString();
}

struct LowCount {
    const char* name;
    uint32_t count;   // written into the header of a five-row table
    bool lastDeleted; // the row past the count is marked deleted
};

class CountTooLow : public ::testing::TestWithParam<LowCount> {};

TEST_P(CountTooLow, RefusedAtOpenAndLeftAsItWas)
{
    QTemporaryDir dir;
    const QString file = MakeMxTraza(dir.path(), GetParam().lastDeleted);
    WriteAt(file, 4, CountBytes(GetParam().count));
    const QByteArray before = ReadAll(file);
    for (const OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
        try {
            Table::Open(mxtraza::MxTrazaPath(dir.path()), mode);
            ADD_FAILURE() << "opened with " << GetParam().count << " of 5 rows counted";
        } catch (const TableError& e) {
            ExpectCountDamage(e, file, GetParam().count);
        }
        EXPECT_EQ(ReadAll(file), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, CountTooLow,
                         ::testing::Values(LowCount{"LastRowUncounted", 4, false},
                                           LowCount{"NoRowCounted", 0, false},
                                           LowCount{"DeletedRowUncounted", 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Lowered by another program while the table is open shared: the append finds it under the append
// lock and writes nothing.
TEST(CountTooLowWhileOpen, AppendRefusedAndNothingWritten)
{
    QTemporaryDir dir;
    const QString file = MakeMxTraza(dir.path(), false);
    auto t = Table::Open(mxtraza::MxTrazaPath(dir.path()), OpenMode::Shared);
    WriteAt(file, 4, CountBytes(4));
    const QByteArray before = ReadAll(file);
    try {
        t->Append();
        ADD_FAILURE() << "appended over the fifth row";
    } catch (const TableError& e) {
        ExpectCountDamage(e, file, 4);
    }
    t.reset();
    EXPECT_EQ(ReadAll(file), before);

    WriteAt(file, 4, CountBytes(5)); // put right, it takes appends again
    t = Table::Open(mxtraza::MxTrazaPath(dir.path()), OpenMode::Shared);
    ASSERT_TRUE(t->Append());
    t->Put(mxtraza::kNroSerie, QString("serie 6"));
    t->Close();
    t = Table::Open(mxtraza::MxTrazaPath(dir.path()), OpenMode::Shared);
    ASSERT_EQ(t->RecCount(), 6u);
    t->GoTo(5);
    EXPECT_EQ(t->Text(mxtraza::kNroSerie).trimmed(), "serie 5");
    t->GoTo(6);
    EXPECT_EQ(t->Text(mxtraza::kNroSerie).trimmed(), "serie 6");
    t.reset();
    // Closed, the file ends with the end mark right after the sixth row, as other writers leave it.
    const QByteArray after = ReadAll(file);
    const auto* u = reinterpret_cast<const uchar*>(after.constData());
    EXPECT_EQ(after.size(), qFromLittleEndian<quint16>(u + 8) + 6 * qFromLittleEndian<quint16>(u + 10) + 1);
    EXPECT_EQ(after.back(), '\x1A');
}

} // namespace
