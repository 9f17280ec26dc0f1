/*
 * Opens, creates and closes tables on disk, finding each file by exact name or else without regard
 * to case. Open resolves the path, finishes any interrupted pack, then opens and share-locks the
 * file, retrying while the path turns out to name a different file than the descriptor. It then
 * reads the header, refuses rows past the count, and attaches the memo and index files. Create
 * writes a header-only file plus an empty memo file. Close writes the pending row, the header and
 * the index before closing, and the destructor closes even when that fails.
 */
#include "tables/TableImpl.h"

#include "platform/Clock.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tables {

QString ErrnoText(int err)
{
    // The system message is decoded with the local 8-bit encoding.
    return QString::fromLocal8Bit(std::strerror(err));
}

bool IsBusy(int err)
{
    // A refused lock reports either EAGAIN or EACCES, so both mean another holder.
    return err == EAGAIN || err == EACCES;
}

bool Exists(FileIo& io, const std::string& path)
{
    struct stat st {};
    return io.Stat(path, &st) == 0;
}

namespace {

// Finds one name inside dir, exactly or else without regard to case.
QString MatchEntry(FileIo& io, const QString& dir, const QString& name)
{
    // The exact name is tried first, so the folder is listed only when the case differs.
    if (Exists(io, QFile::encodeName(dir + QLatin1Char('/') + name).toStdString()))
        return name;
    std::vector<std::string> names;
    if (!io.ListFolder(QFile::encodeName(dir).toStdString(), &names)) {
        const int err = errno;
        // A missing folder is simply no match, which makes ResolveCaseless return empty rather
        // than throw.
        if (err == ENOENT || err == ENOTDIR)
            return {};
        throw TableError(err == EACCES || err == EPERM ? Kind::AccessDenied : Kind::Io,
                         QStringLiteral("Cannot read the folder %1: %2").arg(dir, ErrnoText(err)));
    }
    // The first entry equal without regard to case wins, so names differing only in case are
    // chosen by listing order.
    for (const std::string& entry : names) {
        const QString candidate = QFile::decodeName(entry.c_str());
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    return {};
}

} // namespace

QString ResolveCaseless(FileIo& io, const QString& path)
{
    // An existing path comes back unchanged, at the cost of one stat.
    if (Exists(io, QFile::encodeName(path).toStdString()))
        return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Example: "/data/T.DBF" starts from "", looks up "data" in "/" giving "/data", then "T.DBF"
    // in "/data", giving for instance "/data/t.dbf".
    QString current = absolute ? QStringLiteral("") : QStringLiteral(".");
    for (const QString& part : parts) {
        const QString dir = current.isEmpty() ? QStringLiteral("/") : current;
        const QString match =
            (part == QLatin1String(".") || part == QLatin1String("..")) ? part : MatchEntry(io, dir, part);
        if (match.isEmpty())
            return {};
        current = current + QLatin1Char('/') + match;
    }
    // A relative result drops the "./" it was built on, so "T.DBF" resolves to "t.dbf" and not
    // "./t.dbf".
    if (!absolute && current.startsWith(QLatin1String("./")))
        current = current.mid(2);
    return current;
}

QString MemoPathFor(FileIo& io, const QString& tablePath, MemoKind kind)
{
    const QFileInfo info(tablePath);
    // The memo name is the table's base name with the extension for its kind; empty when no such
    // file exists in any case.
    return ResolveCaseless(io, info.path() + QLatin1Char('/') + info.completeBaseName() +
                                   (kind == MemoKind::Dbt ? QStringLiteral(".dbt") : QStringLiteral(".fpt")));
}

// In a shared table the row past the count may be another program's append, written before its count:
// such a writer holds the append lock, so the rows are counted again under it before the table is refused.
void Table::Impl::RefuseUncountedRows()
{
    if (!HoldsUncountedRow(count))
        return;
    if (Shared()) {
        const int err = locks::LockWithRetry(*io, fd, locks::kHeaderByte);
        if (err != 0 && IsBusy(err))
            return; // an append is under way; an append of ours looks again under the lock
        if (err != 0)
            FailErrno("cannot lock", err);
        headerLocked = true;
        bool held = false;
        try {
            // The count is read again under the lock, because another writer may have raised it
            // since it was first read.
            RefreshCount();
            held = HoldsUncountedRow(count);
        } catch (...) {
            // The header lock is released before rethrowing, so a failed recount leaves it free.
            UnlockHeader();
            throw;
        }
        UnlockHeader();
        if (!held)
            return;
    }
    FailUncounted(count);
}

Table::Table(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

Table::~Table()
{
    // A destructor must not throw, so a failed Close is only warned about and the files are closed
    // anyway.
    try {
        Close();
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
        d->CloseFiles();
    }
}

QString Table::Resolve(const QString& path, const std::shared_ptr<FileIo>& io)
{
    QString p = path;
    // ".dbf" is added only when there is no suffix and no trailing dot, so "T." is looked up as
    // given.
    if (QFileInfo(p).suffix().isEmpty() && !p.endsWith(QLatin1Char('.')))
        p += QStringLiteral(".dbf");
    return ResolveCaseless(io ? *io : *FileIo::System(), p);
}

std::unique_ptr<Table> Table::Open(const QString& path, OpenMode mode, const TableOptions& options)
{
    auto d = std::make_unique<Impl>();
    d->io = options.io ? options.io : FileIo::System();
    d->mode = mode;
    d->hideDeleted = options.hideDeleted;
    d->netErr = options.netErr;
    d->path = Resolve(path, d->io);
    if (d->path.isEmpty())
        throw TableError(Kind::NotFound, QStringLiteral("Table %1 not found").arg(path));
    d->path8 = QFile::encodeName(d->path).toStdString();
    RecoverPack(*d->io, d->path);

    // Attempts 0 to 5 give at most six opens before giving up.
    for (int attempt = 0;; ++attempt) {
        d->fd = d->io->Open(d->path8, O_RDWR, 0);
        if (d->fd < 0) {
            const int err = errno;
            const Kind kind = err == ENOENT ? Kind::NotFound
                              : (err == EACCES || err == EPERM || err == EROFS) ? Kind::AccessDenied
                                                                                : Kind::Io;
            throw TableError(kind, QStringLiteral("Cannot open table %1: %2").arg(d->path, ErrnoText(err)));
        }
        // An exclusive open takes a write lock on the share byte, which fails while any other open
        // holds it; shared opens take read locks that coexist.
        const short type = mode == OpenMode::Exclusive ? F_WRLCK : F_RDLCK;
        if (d->io->SetLock(d->fd, type, locks::kShareByte, 1, false) != 0) {
            const int err = errno;
            // The descriptor is closed before throwing, so a refused lock leaves nothing open.
            d->io->Close(d->fd);
            d->fd = -1;
            if (IsBusy(err))
                throw TableError(Kind::InUse, QStringLiteral("Table %1 is in use").arg(d->path));
            throw TableError(Kind::Io, QStringLiteral("Cannot lock table %1: %2").arg(d->path, ErrnoText(err)));
        }
        struct stat byFd {}, byPath {};
        if (d->io->Fstat(d->fd, &byFd) != 0) {
            const int err = errno;
            d->io->Close(d->fd);
            d->fd = -1;
            throw TableError(Kind::Io, QStringLiteral("Cannot open table %1: %2").arg(d->path, ErrnoText(err)));
        }
        // Equal inode and device mean the lock sits on the file the path names now.
        if (d->io->Stat(d->path8, &byPath) == 0 && byFd.st_ino == byPath.st_ino && byFd.st_dev == byPath.st_dev)
            break;
        d->io->Close(d->fd); // replaced by a pack meanwhile: open the new file
        d->fd = -1;
        if (attempt == 5)
            throw TableError(Kind::Io, QStringLiteral("Cannot open table %1: it keeps being replaced").arg(d->path));
    }
    // The Table exists before the header is read so that the catch below can close the descriptor
    // through m.
    auto table = std::unique_ptr<Table>(new Table(std::move(d)));
    Impl& m = *table->d;
    try {
        QByteArray head(kHeadSize, '\0');
        const ssize_t n = m.io->PRead(m.fd, head.data(), kHeadSize, 0);
        if (n < 0)
            m.FailErrno("cannot read", errno);
        // A short header keeps only the bytes read; ParseHeader judges it.
        head.resize(int(n));
        if (n == kHeadSize) {
            uint32_t hl = 0, rl = 0;
            HeaderLengths(head, hl, rl);
            // A header longer than kHeadSize is read again whole.
            if (hl > kHeadSize) {
                head.resize(int(hl));
                const ssize_t got = m.io->PRead(m.fd, head.data(), hl, 0);
                if (got < 0)
                    m.FailErrno("cannot read", errno);
                head.resize(int(got));
            }
        }
        // The size after the count: an append elsewhere writes its row before it raises the count.
        const off_t size = m.io->Size(m.fd);
        if (size < 0)
            m.FailErrno("cannot read", errno);
        m.shape = std::make_shared<TableShape>(ParseHeader(m.path, head, size, m.count, m.lastUpdate));
        m.RefuseUncountedRows();
        if (m.shape->hasMemo) {
            if (m.shape->version == 0x8B)
                m.Fail(Kind::Usage, QStringLiteral("dBASE IV memo files are not supported"));
            const MemoKind kind = MemoKindOf(*m.shape);
            const QString memoPath = MemoPathFor(*m.io, m.path, kind);
            // The open fails rather than going on without the memo file the header asks for.
            if (memoPath.isEmpty())
                m.Fail(Kind::Damaged, QStringLiteral("table is damaged: its memo file (%1) is missing")
                                          .arg(kind == MemoKind::Dbt ? QStringLiteral(".dbt") : QStringLiteral(".fpt")));
            m.memo = std::make_unique<MemoFile>(m.io, memoPath, m.Shared(), kind);
        }
        m.OpenIndex();
        m.blank = BlankRecord(*m.shape);
        // The row buffer starts as the blank record until GoTop loads a row.
        m.buf = m.blank;
        table->GoTop();
    } catch (...) {
        // The memo and index are released before the descriptor is closed.
        m.memo.reset();
        m.cdx.reset();
        m.io->Close(m.fd);
        m.fd = -1;
        throw;
    }
    return table;
}

void Table::Create(const QString& path, const std::vector<FieldDef>& fields, Format format, const TableOptions& options)
{
    auto io = options.io ? options.io : FileIo::System();
    QString p = path;
    if (QFileInfo(p).suffix().isEmpty())
        p += QStringLiteral(".dbf");
    // Resolve ignores case, so a file differing only in case also refuses the create.
    if (!Resolve(p, io).isEmpty())
        throw TableError(Kind::Usage, QStringLiteral("Cannot create %1: it exists").arg(p));
    const TableShape shape = MakeShape(p, fields, format);
    QByteArray bytes = BuildHeader(shape, 0, platform::Clock::Today());
    // A header followed by the end mark is a table of zero rows.
    bytes += kEndMark;
    if (shape.hasMemo) {
        const QFileInfo info(p);
        const MemoKind kind = MemoKindOf(shape);
        QString extension = kind == MemoKind::Dbt ? QStringLiteral(".dbt") : QStringLiteral(".fpt");
        // An all upper-case table suffix gives an upper-case memo extension, so "T.DBF" gets
        // "T.FPT".
        if (info.suffix() == info.suffix().toUpper())
            extension = extension.toUpper();
        MemoFile::Create(*io, info.path() + QLatin1Char('/') + info.completeBaseName() + extension, kind);
    }
    // O_EXCL fails the create if the file appeared after the check above.
    const int fd = io->Open(QFile::encodeName(p).toStdString(), O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd < 0)
        throw TableError(Kind::Io, QStringLiteral("Cannot create %1: %2").arg(p, ErrnoText(errno)));
    const bool ok = io->PWrite(fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size();
    // errno is saved before Close, which could change it.
    const int err = errno;
    io->Close(fd);
    if (!ok)
        throw TableError(Kind::Io, QStringLiteral("Cannot write %1: %2").arg(p, ErrnoText(err)));
}

void Table::Close()
{
    // A closed table returns at once, so the destructor after an explicit Close does nothing.
    if (d->fd < 0)
        return;
    try {
        // The pending row goes first so the header then written carries its count.
        d->FlushRow();
        d->WriteHeader();
        if (d->cdx)
            d->cdx->Flush();
    } catch (...) {
        // The files are closed even on failure, so the table ends closed either way.
        d->CloseFiles();
        throw;
    }
    d->CloseFiles();
}

} // namespace tables
