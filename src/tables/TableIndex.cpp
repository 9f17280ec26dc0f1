// The index side of a table: opening its structural .cdx and writing each row with its keys.
#include "tables/TableImpl.h"

#include <QFileInfo>

namespace tables {

void Table::Impl::OpenIndex()
{
    if (!(shape->flags & 0x01))
        return;
    const QString found = CdxFile::PathFor(*io, path);
    if (found.isEmpty()) {
        const QFileInfo info(path);
        throw TableError(Kind::NotFound, QStringLiteral("Index %1 not found")
                                             .arg(info.path() + QLatin1Char('/') + info.completeBaseName() +
                                                  QStringLiteral(".cdx")));
    }
    cdx = std::make_unique<CdxFile>(io, found, Shared(), *shape, IndexRows());
    cdx->Recover();
}

RowSource Table::Impl::IndexRows()
{
    RowSource rows;
    rows.count = [this] {
        RefreshCount();
        return appending ? appending - 1 : count; // the row being appended is not in the file yet
    };
    rows.read = [this](uint32_t n, char* out) { ReadRecord(n, out); };
    rows.readOne = [this](uint32_t n, char* out) { ReadExact(out, shape->recordLength, RecordOffset(n), n); };
    return rows;
}

RowSource Table::Impl::RowsOf(int file, uint32_t rows)
{
    struct Chunk {
        QByteArray bytes;
        uint32_t first = 0, count = 0;
    };
    auto chunk = std::make_shared<Chunk>();
    RowSource source;
    source.count = [rows] { return rows; };
    source.read = [this, file, rows, chunk](uint32_t n, char* out) {
        const uint32_t rl = shape->recordLength;
        if (n < chunk->first || n >= chunk->first + chunk->count) {
            const uint32_t count = std::min<uint32_t>(std::max<uint32_t>(1, uint32_t(kPackChunk / rl)), rows - n + 1);
            chunk->bytes.resize(qsizetype(count) * rl);
            chunk->count = 0;
            const ssize_t got = io->PRead(file, chunk->bytes.data(), size_t(count) * rl, RecordOffset(n));
            if (got != ssize_t(count) * rl)
                FailErrno("cannot read the packed copy", got < 0 ? errno : EIO);
            chunk->first = n;
            chunk->count = count;
        }
        std::memcpy(out, chunk->bytes.constData() + size_t(n - chunk->first) * rl, rl);
    };
    source.readOne = source.read;
    return source;
}

// The row's keys are worked out and every page they change is read and checked first; only then are
// the update mark, the row and the pages written (see Cdx.h). A refused or failed index change drops
// the row's changes, so the table never holds a row its index does not. A new row is written marked
// deleted and then flagged as it is (Locks.h); its keys are those of the row as it ends.
void Table::Impl::FlushIndexed()
{
    const bool adding = appending != 0;
    const uint32_t n = adding ? appending : recno;
    const auto changes = cdx->ChangesFor(appending ? nullptr : original.constData(), buf.constData());
    if (changes.empty()) {
        WriteRow();
        return;
    }
    try {
        cdx->Begin();
    } catch (...) {
        DropRowChanges();
        throw;
    }
    try {
        cdx->Apply(changes, n);
    } catch (...) {
        cdx->Abort();
        DropRowChanges();
        throw;
    }
    try {
        cdx->MarkUpdating();
        WriteRow();
    } catch (...) {
        if (adding && n <= count) // the new row stands, marked deleted: the tags are rebuilt from the table
            cdx->Abandon(QStringLiteral("the flag of new row %1 could not be written").arg(n));
        else
            cdx->Abort();
        throw;
    }
    cdx->Commit();
}

} // namespace tables
