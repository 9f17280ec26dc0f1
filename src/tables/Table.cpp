#include "tables/Table.h"

#include "platform/Clock.h"
#include "tables/Dbf.h"
#include "tables/Locks.h"
#include "tables/Memo.h"
#include "tables/TextCodec.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tables {
namespace {

using Kind = TableError::Kind;

constexpr int kAppendTries = 50;             // append lock: tries ...
constexpr auto kAppendPause = std::chrono::milliseconds(10); // ... this far apart
constexpr uint32_t kCacheBytes = 256 * 1024; // read-ahead of an exclusive table
constexpr size_t kPackChunk = 1 << 20;
constexpr char kEndMark = 0x1A;

QString ErrnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

bool IsBusy(int err)
{
    return err == EAGAIN || err == EACCES;
}

// Finds one name inside dir, exactly or else without regard to case.
QString MatchEntry(const QString& dir, const QString& name)
{
    if (QFileInfo::exists(dir + QLatin1Char('/') + name))
        return name;
    const QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return {};
}

QString ResolveCaseless(const QString& path)
{
    if (QFileInfo::exists(path))
        return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("") : QStringLiteral(".");
    for (const QString& part : parts) {
        const QString dir = current.isEmpty() ? QStringLiteral("/") : current;
        const QString match = (part == QLatin1String(".") || part == QLatin1String("..")) ? part : MatchEntry(dir, part);
        if (match.isEmpty())
            return {};
        current = current + QLatin1Char('/') + match;
    }
    if (!absolute && current.startsWith(QLatin1String("./")))
        current = current.mid(2);
    return current;
}

QString MemoPathFor(const QString& tablePath)
{
    const QFileInfo info(tablePath);
    return ResolveCaseless(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".fpt"));
}

} // namespace

struct Table::Impl {
    std::shared_ptr<FileIo> io;
    QString path;
    std::string path8;
    int fd = -1;
    std::shared_ptr<TableShape> shape;
    OpenMode mode = OpenMode::Shared;
    bool hideDeleted = true;
    uint32_t count = 0;
    QDate lastUpdate;
    uint32_t recno = 1;
    QByteArray buf;
    QByteArray blank;
    bool dirty = false;
    bool eof = true;
    bool bof = false;
    bool found = false;
    bool modified = false;   // something was written: header date (and count of an exclusive table)
    Condition filter;
    std::set<uint32_t> locks; // rows locked through this table (shared only)
    std::unique_ptr<MemoFile> memo;
    QByteArray cache;         // rows [cacheFirst, cacheFirst + cacheRows) of an exclusive table
    uint32_t cacheFirst = 0;
    uint32_t cacheRows = 0;

    bool Shared() const { return mode == OpenMode::Shared; }
    off_t RecordOffset(uint32_t n) const
    {
        return off_t(shape->headerLength) + off_t(n - 1) * off_t(shape->recordLength);
    }

    [[noreturn]] void Fail(Kind kind, const QString& what) const
    {
        throw TableError(kind, QStringLiteral("%1: %2").arg(path, what));
    }
    [[noreturn]] void FailErrno(const char* doing, int err) const
    {
        Fail(Kind::Io, QStringLiteral("%1: %2").arg(QLatin1String(doing), ErrnoText(err)));
    }

    void ReadExact(char* out, size_t size, off_t at, uint32_t recnoForMessage) const
    {
        const ssize_t n = io->PRead(fd, out, size, at);
        if (n < 0)
            FailErrno("cannot read", errno);
        if (size_t(n) != size)
            Fail(Kind::Damaged, QStringLiteral("table is damaged: record %1 is truncated").arg(recnoForMessage));
    }

    void WriteExact(const char* data, size_t size, off_t at) const
    {
        const ssize_t n = io->PWrite(fd, data, size, at);
        if (n < 0)
            FailErrno("cannot write", errno);
        if (size_t(n) != size)
            Fail(Kind::Io, QStringLiteral("cannot write: short write"));
    }

    void ReadRecord(uint32_t n, char* out)
    {
        const uint32_t rl = shape->recordLength;
        if (Shared()) {
            ReadExact(out, rl, RecordOffset(n), n);
            return;
        }
        if (n < cacheFirst || n >= cacheFirst + cacheRows) {
            uint32_t rows = std::max<uint32_t>(1, kCacheBytes / rl);
            rows = std::min(rows, count - n + 1);
            cache.resize(int(rows * rl));
            cacheRows = 0;
            ReadExact(cache.data(), size_t(rows) * rl, RecordOffset(n), n);
            cacheFirst = n;
            cacheRows = rows;
        }
        std::memcpy(out, cache.constData() + size_t(n - cacheFirst) * rl, rl);
    }

    void WriteRecord(uint32_t n, const char* data)
    {
        WriteExact(data, shape->recordLength, RecordOffset(n));
        if (n >= cacheFirst && n < cacheFirst + cacheRows)
            std::memcpy(cache.data() + size_t(n - cacheFirst) * shape->recordLength, data, shape->recordLength);
        modified = true;
    }

    void RefreshCount()
    {
        if (!Shared())
            return;
        char b[8] = {};
        ReadExact(b + 4, 4, 4, 0);
        count = HeaderCount(b);
    }

    void FlushRow()
    {
        if (!dirty)
            return;
        WriteRecord(recno, buf.constData());
        dirty = false;
    }

    void Load(uint32_t n)
    {
        recno = n;
        eof = false;
        ReadRecord(n, buf.data());
    }

    void SetEof()
    {
        recno = count + 1;
        eof = true;
        buf = blank;
    }

    void ReleaseRowLocks(uint32_t keep = 0)
    {
        for (auto it = locks.begin(); it != locks.end();) {
            if (*it == keep) {
                ++it;
                continue;
            }
            io->SetLock(fd, F_UNLCK, locks::RecordByte(*it), 1, false);
            it = locks.erase(it);
        }
    }

    void RequireLock(const char* what) const
    {
        if (eof)
            Fail(Kind::Usage, QStringLiteral("%1 past the last row").arg(QLatin1String(what)));
        if (Shared() && !locks.count(recno))
            throw TableError(Kind::LockRequired, QStringLiteral("Lock required"));
    }

    void WriteHeader()
    {
        if (!modified)
            return;
        const QDate today = platform::Clock::Today();
        if (Shared()) {
            const QByteArray date = DateBytes(*shape, today);
            WriteExact(date.constData(), 3, 1);
        } else {
            const char end = kEndMark;
            WriteExact(&end, 1, RecordOffset(count + 1));
            const QByteArray dc = DateAndCount(*shape, today, count);
            WriteExact(dc.constData(), size_t(dc.size()), 1);
        }
        lastUpdate = today;
        modified = false;
    }

    QString ReadMemo(uint32_t block) const
    {
        if (!memo)
            return {};
        const QByteArray data = memo->Read(block);
        return DecodeText(shape->codePage, data.constData(), int(data.size()));
    }
};

// ---- Record

bool Record::Deleted() const
{
    return !bytes_.empty() && bytes_[0] == '*';
}

QVariant Record::Get(int field) const
{
    if (!shape_ || field < 0 || size_t(field) >= shape_->fields.size())
        throw TableError(Kind::Usage, QStringLiteral("No field %1").arg(field));
    const Table::Impl* d = table_ ? table_->d.get() : nullptr;
    return DecodeField(*shape_, field, bytes_.data(), [d](uint32_t b) { return d ? d->ReadMemo(b) : QString(); });
}

QVariant Record::Get(QAnyStringView field) const
{
    if (!table_)
        throw TableError(Kind::Usage, QStringLiteral("Empty record"));
    const int i = table_->FieldIndex(field);
    if (i < 0)
        throw TableError(Kind::Usage, QStringLiteral("%1: no field %2").arg(shape_->path, field.toString()));
    return Get(i);
}

// ---- Table

Table::Table(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

Table::~Table()
{
    try {
        Close();
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
        if (d->fd >= 0)
            d->io->Close(d->fd);
        d->fd = -1;
    }
}

QString Table::Resolve(const QString& path)
{
    QString p = path;
    if (QFileInfo(p).suffix().isEmpty() && !p.endsWith(QLatin1Char('.')))
        p += QStringLiteral(".dbf");
    return ResolveCaseless(p);
}

std::unique_ptr<Table> Table::Open(const QString& path, OpenMode mode, const TableOptions& options)
{
    auto d = std::make_unique<Impl>();
    d->io = options.io ? options.io : FileIo::System();
    d->mode = mode;
    d->hideDeleted = options.hideDeleted;
    d->path = Resolve(path);
    if (d->path.isEmpty())
        throw TableError(Kind::NotFound, QStringLiteral("Table %1 not found").arg(path));
    d->path8 = QFile::encodeName(d->path).toStdString();

    for (int attempt = 0;; ++attempt) {
        d->fd = d->io->Open(d->path8, O_RDWR, 0);
        if (d->fd < 0) {
            const int err = errno;
            const Kind kind = err == ENOENT ? Kind::NotFound
                              : (err == EACCES || err == EPERM || err == EROFS) ? Kind::AccessDenied
                                                                                : Kind::Io;
            throw TableError(kind, QStringLiteral("Cannot open table %1: %2").arg(d->path, ErrnoText(err)));
        }
        const short type = mode == OpenMode::Exclusive ? F_WRLCK : F_RDLCK;
        if (d->io->SetLock(d->fd, type, locks::kShareByte, 1, false) != 0) {
            const int err = errno;
            d->io->Close(d->fd);
            d->fd = -1;
            if (IsBusy(err))
                throw TableError(Kind::InUse, QStringLiteral("Table %1 is in use").arg(d->path));
            throw TableError(Kind::Io, QStringLiteral("Cannot lock table %1: %2").arg(d->path, ErrnoText(err)));
        }
        struct stat byFd {}, byPath {};
        if (::fstat(d->fd, &byFd) == 0 && ::stat(d->path8.c_str(), &byPath) == 0 && byFd.st_ino == byPath.st_ino &&
            byFd.st_dev == byPath.st_dev)
            break;
        d->io->Close(d->fd); // replaced by a pack meanwhile: open the new file
        d->fd = -1;
        if (attempt == 5)
            throw TableError(Kind::Io, QStringLiteral("Cannot open table %1: it keeps being replaced").arg(d->path));
    }
    auto table = std::unique_ptr<Table>(new Table(std::move(d)));
    Impl& m = *table->d;
    try {
        QByteArray head(kHeadSize, '\0');
        const ssize_t n = m.io->PRead(m.fd, head.data(), kHeadSize, 0);
        if (n < 0)
            m.FailErrno("cannot read", errno);
        head.resize(int(n));
        if (n == kHeadSize) {
            uint32_t hl = 0, rl = 0;
            HeaderLengths(head, hl, rl);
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
        if (m.shape->hasMemo) {
            if (m.shape->version == 0x83 || m.shape->version == 0x8B)
                m.Fail(Kind::Usage, QStringLiteral("dBASE memo files (.dbt) are not supported"));
            const QString memoPath = MemoPathFor(m.path);
            if (memoPath.isEmpty())
                m.Fail(Kind::Damaged, QStringLiteral("table is damaged: its memo file (.fpt) is missing"));
            m.memo = std::make_unique<MemoFile>(m.io, memoPath, m.Shared());
        }
        m.blank = BlankRecord(*m.shape);
        m.buf = m.blank;
        table->GoTop();
    } catch (...) {
        m.memo.reset();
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
    if (!Resolve(p).isEmpty())
        throw TableError(Kind::Usage, QStringLiteral("Cannot create %1: it exists").arg(p));
    const TableShape shape = MakeShape(p, fields, format);
    QByteArray bytes = BuildHeader(shape, 0, platform::Clock::Today());
    bytes += kEndMark;
    if (shape.hasMemo) {
        const QFileInfo info(p);
        MemoFile::Create(*io, info.path() + QLatin1Char('/') + info.completeBaseName() +
                                  (info.suffix() == info.suffix().toUpper() ? QStringLiteral(".FPT") : QStringLiteral(".fpt")));
    }
    const int fd = io->Open(QFile::encodeName(p).toStdString(), O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd < 0)
        throw TableError(Kind::Io, QStringLiteral("Cannot create %1: %2").arg(p, ErrnoText(errno)));
    const bool ok = io->PWrite(fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size();
    const int err = errno;
    io->Close(fd);
    if (!ok)
        throw TableError(Kind::Io, QStringLiteral("Cannot write %1: %2").arg(p, ErrnoText(err)));
}

void Table::Close()
{
    if (d->fd < 0)
        return;
    try {
        d->FlushRow();
        d->WriteHeader();
    } catch (...) {
        d->ReleaseRowLocks();
        d->memo.reset();
        d->io->Close(d->fd);
        d->fd = -1;
        throw;
    }
    d->ReleaseRowLocks();
    d->memo.reset();
    d->io->Close(d->fd);
    d->fd = -1;
}

QString Table::Alias() const { return QFileInfo(d->path).completeBaseName().toUpper(); }
QString Table::Path() const { return d->path; }
bool Table::Exclusive() const { return d->mode == OpenMode::Exclusive; }
bool Table::HideDeleted() const { return d->hideDeleted; }
void Table::SetHideDeleted(bool hide) { d->hideDeleted = hide; }

int Table::FieldCount() const { return int(d->shape->fields.size()); }

const FieldDef& Table::Field(int index) const
{
    if (index < 0 || index >= FieldCount())
        d->Fail(Kind::Usage, QStringLiteral("no field %1").arg(index));
    return d->shape->fields[size_t(index)];
}

namespace {
char32_t Unit(QChar c) { return c.unicode(); }
char32_t Unit(char c) { return static_cast<unsigned char>(c); }
char32_t AsciiUpper(char32_t c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }
} // namespace

int Table::FieldIndex(QAnyStringView name) const
{
    const auto& fields = d->shape->fields;
    return name.visit([&](auto view) {
        for (size_t i = 0; i < fields.size(); ++i) {
            const QString& f = fields[i].name; // stored upper case
            if (f.size() != qsizetype(view.size()))
                continue;
            qsizetype k = 0;
            while (k < f.size() && AsciiUpper(Unit(view[k])) == f[k].unicode())
                ++k;
            if (k == f.size())
                return int(i);
        }
        return -1;
    });
}

int Table::CodePage() const { return d->shape->codePage; }
QDate Table::LastUpdate() const { return d->lastUpdate; }

namespace {
bool Visible(Table& t, const Table::Impl& d)
{
    if (d.hideDeleted && d.buf[0] == '*')
        return false;
    return !d.filter || d.filter(t);
}
} // namespace

void Table::GoTop()
{
    d->FlushRow();
    d->RefreshCount();
    d->bof = false;
    for (uint32_t n = 1; n <= d->count; ++n) {
        d->Load(n);
        if (Visible(*this, *d))
            return;
    }
    d->SetEof();
    d->bof = true;
}

void Table::GoBottom()
{
    d->FlushRow();
    d->RefreshCount();
    d->bof = false;
    for (uint32_t n = d->count; n >= 1; --n) {
        d->Load(n);
        if (Visible(*this, *d))
            return;
    }
    d->SetEof();
    d->bof = true;
}

void Table::Skip(int count)
{
    d->FlushRow();
    d->bof = false;
    if (count == 0) {
        if (!d->eof)
            d->Load(d->recno);
        return;
    }
    for (; count > 0; --count) {
        if (d->eof)
            return;
        uint32_t n = d->recno + 1;
        for (;; ++n) {
            if (n > d->count) {
                d->RefreshCount();
                if (n > d->count) {
                    d->SetEof();
                    return;
                }
            }
            d->Load(n);
            if (Visible(*this, *d))
                break;
        }
    }
    for (; count < 0; ++count) {
        uint32_t n = d->eof ? d->count : d->recno - 1;
        for (;; --n) {
            if (n < 1) {
                GoTop();
                d->bof = true;
                return;
            }
            d->Load(n);
            if (Visible(*this, *d))
                break;
        }
    }
}

void Table::GoTo(uint32_t recno)
{
    d->FlushRow();
    d->bof = false;
    if (recno > d->count)
        d->RefreshCount();
    if (recno >= 1 && recno <= d->count)
        d->Load(recno);
    else
        d->SetEof();
}

bool Table::Eof() const { return d->eof; }
bool Table::Bof() const { return d->bof; }
uint32_t Table::RecNo() const { return d->recno; }

uint32_t Table::RecCount() const
{
    d->RefreshCount();
    return d->count;
}

bool Table::Deleted() const { return !d->eof && d->buf[0] == '*'; }

bool Table::Locate(const Condition& condition)
{
    d->found = false;
    for (GoTop(); !Eof(); Skip())
        if (condition(*this)) {
            d->found = true;
            break;
        }
    return d->found;
}

bool Table::Found() const { return d->found; }

void Table::Eval(const std::function<void(Table&)>& action)
{
    for (GoTop(); !Eof(); Skip())
        action(*this);
}

void Table::SetFilter(Condition condition) { d->filter = std::move(condition); }
void Table::ClearFilter() { d->filter = nullptr; }

QVariant Table::Get(int field) const
{
    if (field < 0 || field >= FieldCount())
        d->Fail(Kind::Usage, QStringLiteral("no field %1").arg(field));
    const Impl* m = d.get();
    return DecodeField(*d->shape, field, d->buf.constData(), [m](uint32_t b) { return m->ReadMemo(b); });
}

QVariant Table::Get(QAnyStringView field) const
{
    const int i = FieldIndex(field);
    if (i < 0)
        d->Fail(Kind::Usage, QStringLiteral("no field %1").arg(field.toString()));
    return Get(i);
}

QString Table::Text(QAnyStringView field) const { return Get(field).toString(); }
double Table::Number(QAnyStringView field) const { return Get(field).toDouble(); }
bool Table::Logical(QAnyStringView field) const
{
    const int i = FieldIndex(field);
    if (i >= 0 && d->shape->fields[size_t(i)].type == 'L') {
        const char c = d->buf[qsizetype(d->shape->offsets[size_t(i)])];
        return c == 'T' || c == 't' || c == 'Y' || c == 'y';
    }
    return Get(field).toBool();
}
QDate Table::Date(QAnyStringView field) const { return Get(field).toDate(); }

void Table::Put(int field, const QVariant& value)
{
    const FieldDef& f = Field(field);
    d->RequireLock("write");
    const TableShape& s = *d->shape;
    char* rec = d->buf.data();
    if (f.type == 'M') {
        const QByteArray bytes = EncodeText(s.codePage, value.toString());
        const uint32_t old = MemoBlock(s, field, rec);
        const uint32_t block = d->memo->Write(old, bytes);
        if (block != old) {
            SetMemoBlock(s, field, rec, block);
            d->dirty = true;
        }
        d->modified = true;
        return;
    }
    char before[256];
    std::memcpy(before, rec + s.offsets[size_t(field)], size_t(f.length));
    EncodeField(s, field, rec, value);
    if (std::memcmp(before, rec + s.offsets[size_t(field)], size_t(f.length)) != 0)
        d->dirty = true;
}

void Table::Put(QAnyStringView field, const QVariant& value)
{
    const int i = FieldIndex(field);
    if (i < 0)
        d->Fail(Kind::Usage, QStringLiteral("no field %1").arg(field.toString()));
    Put(i, value);
}

bool Table::Append()
{
    d->FlushRow();
    d->bof = false;
    if (!d->Shared()) {
        d->count += 1;
        d->recno = d->count;
        d->eof = false;
        d->buf = d->blank;
        d->dirty = true;
        d->modified = true;
        return true;
    }
    bool held = false;
    for (int i = 0; i < kAppendTries && !held; ++i) {
        held = d->io->SetLock(d->fd, F_WRLCK, locks::kHeaderByte, 1, false) == 0;
        if (!held) {
            const int err = errno;
            if (!IsBusy(err))
                d->FailErrno("cannot lock", err);
            std::this_thread::sleep_for(kAppendPause);
        }
    }
    if (!held)
        return false;
    struct HeaderLock {
        Impl& m;
        ~HeaderLock() { m.io->SetLock(m.fd, F_UNLCK, locks::kHeaderByte, 1, false); }
    } unlockHeader{*d};

    d->ReleaseRowLocks();
    d->RefreshCount();
    const uint32_t n = d->count + 1;
    QByteArray tail = d->blank;
    tail += kEndMark;
    d->WriteExact(tail.constData(), size_t(tail.size()), d->RecordOffset(n));
    const QDate today = platform::Clock::Today();
    const QByteArray dc = DateAndCount(*d->shape, today, n);
    d->WriteExact(dc.constData(), size_t(dc.size()), 1);
    d->count = n;
    if (d->io->SetLock(d->fd, F_WRLCK, locks::RecordByte(n), 1, false) != 0)
        d->FailErrno("cannot lock the new row", errno);
    d->locks.insert(n);
    d->recno = n;
    d->eof = false;
    d->buf = d->blank;
    return true;
}

bool Table::Lock()
{
    if (d->eof)
        return false;
    if (!d->Shared())
        return true;
    if (d->locks.count(d->recno)) {
        d->ReleaseRowLocks(d->recno);
        return true;
    }
    d->FlushRow();
    d->ReleaseRowLocks();
    if (d->io->SetLock(d->fd, F_WRLCK, locks::RecordByte(d->recno), 1, false) != 0) {
        const int err = errno;
        if (IsBusy(err))
            return false;
        d->FailErrno("cannot lock", err);
    }
    d->locks.insert(d->recno);
    d->Load(d->recno); // the row as its last writer left it
    return true;
}

bool Table::IsLocked(uint32_t recno) const
{
    return !d->Shared() || d->locks.count(recno) > 0;
}

void Table::UnlockAll()
{
    d->FlushRow();
    d->ReleaseRowLocks();
}

void Table::Commit()
{
    d->FlushRow();
    d->WriteHeader();
}

void Table::Delete()
{
    d->RequireLock("delete");
    if (d->buf[0] != '*') {
        d->buf[0] = '*';
        d->dirty = true;
    }
}

void Table::Recall()
{
    d->RequireLock("recall");
    if (d->buf[0] != ' ') {
        d->buf[0] = ' ';
        d->dirty = true;
    }
}

void Table::Pack(const std::function<void(Table&)>& visit)
{
    if (d->Shared())
        d->Fail(Kind::Usage, QStringLiteral("pack needs the table open exclusively"));
    Commit();
    Impl& m = *d;
    const std::string temp = m.path8 + ".pack";
    m.io->Unlink(temp);
    struct stat st {};
    const mode_t perms = ::fstat(m.fd, &st) == 0 ? (st.st_mode & 07777) : 0666;
    const int out = m.io->Open(temp, O_RDWR | O_CREAT | O_TRUNC, perms);
    if (out < 0)
        m.FailErrno("cannot create the packed copy", errno);
    bool renamed = false;
    auto abandon = [&]() {
        m.io->Close(out);
        if (!renamed)
            m.io->Unlink(temp);
    };
    try {
        auto write = [&](const char* data, size_t size, off_t at) {
            const ssize_t n = m.io->PWrite(out, data, size, at);
            if (n < 0 || size_t(n) != size)
                m.FailErrno("cannot write the packed copy", n < 0 ? errno : EIO);
        };
        if (m.io->SetLock(out, F_WRLCK, locks::kShareByte, 1, false) != 0)
            m.FailErrno("cannot lock the packed copy", errno);
        const uint32_t hl = m.shape->headerLength;
        const uint32_t rl = m.shape->recordLength;
        QByteArray head(int(hl), '\0');
        m.ReadExact(head.data(), hl, 0, 0);
        write(head.constData(), hl, 0);

        const uint32_t chunkRows = std::max<uint32_t>(1, uint32_t(kPackChunk / rl));
        std::vector<char> in(size_t(chunkRows) * rl);
        std::vector<char> kept(size_t(chunkRows) * rl);
        uint32_t keptCount = 0;
        off_t at = hl;
        for (uint32_t first = 1; first <= m.count; first += chunkRows) {
            const uint32_t rows = std::min(chunkRows, m.count - first + 1);
            m.ReadExact(in.data(), size_t(rows) * rl, m.RecordOffset(first), first);
            size_t used = 0;
            for (uint32_t i = 0; i < rows; ++i) {
                const char* rec = in.data() + size_t(i) * rl;
                if (*rec == '*')
                    continue;
                if (visit) {
                    std::memcpy(m.buf.data(), rec, rl);
                    m.recno = keptCount + uint32_t(used / rl) + 1;
                    m.eof = false;
                    visit(*this);
                    m.dirty = false;
                    rec = m.buf.constData();
                }
                std::memcpy(kept.data() + used, rec, rl);
                used += rl;
            }
            write(kept.data(), used, at);
            at += off_t(used);
            keptCount += uint32_t(used / rl);
        }
        const char end = kEndMark;
        write(&end, 1, at);
        const QDate today = platform::Clock::Today();
        const QByteArray dc = DateAndCount(*m.shape, today, keptCount);
        write(dc.constData(), size_t(dc.size()), 1);
        if (m.io->Fsync(out) != 0)
            m.FailErrno("cannot sync the packed copy", errno);
        if (m.io->Rename(temp, m.path8) != 0)
            m.FailErrno("cannot replace the table by its packed copy", errno);
        renamed = true;
        const std::string dir = QFile::encodeName(QFileInfo(m.path).absolutePath()).toStdString();
        const int dfd = m.io->Open(dir, O_RDONLY | O_DIRECTORY, 0);
        if (dfd >= 0) {
            m.io->Fsync(dfd);
            m.io->Close(dfd);
        }
        m.io->Close(m.fd);
        m.fd = out;
        m.count = keptCount;
        m.lastUpdate = today;
        m.cacheRows = 0;
        m.dirty = false;
    } catch (...) {
        abandon();
        m.dirty = false;
        m.cacheRows = 0;
        m.SetEof();
        throw;
    }
    GoTop();
}

Record Table::Read(uint32_t recno) const
{
    if (recno < 1 || recno > d->count) {
        d->RefreshCount();
        if (recno < 1 || recno > d->count)
            d->Fail(Kind::Usage, QStringLiteral("no row %1 (%2 rows)").arg(recno).arg(d->count));
    }
    Record r;
    r.shape_ = d->shape;
    r.table_ = this;
    r.recno_ = recno;
    r.bytes_.resize(d->shape->recordLength);
    if (recno == d->recno && !d->eof)
        std::memcpy(r.bytes_.data(), d->buf.constData(), d->shape->recordLength);
    else
        d->ReadRecord(recno, r.bytes_.data());
    return r;
}

} // namespace tables
