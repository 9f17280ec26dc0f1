/*
 * Reads and updates a compound index file: a header, a B-tree directory of tags and one B-tree per
 * tag, decoded through ReadNode and written through WriteNode. ReadTags parses each tag's key and
 * FOR expressions; a tag that cannot be kept exact makes the table read-only through
 * RequireWritable. A change runs Begin, then ChangesFor and Apply, then MarkUpdating, then Commit
 * or Abort. Changed pages stay in the pages_ cache, with undo copies, until WritePages writes
 * them. A mark in the header shows that an update is under way; when it is found, BuildImage
 * remakes the whole index from the table rows.
 */
#include "tables/Cdx.h"

#include "tables/Locks.h"
#include "tables/TableError.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unordered_set>

namespace tables {

using Kind = TableError::Kind;
using cdx::Damage;
using cdx::kHeaderSize;
using cdx::kPageSize;

bool IsBusy(int err);
QString ResolveCaseless(FileIo& io, const QString& path);

namespace {

constexpr uint32_t kMarkAt = 496; // in the compound header's reserved bytes
constexpr char kMark[4] = {'Q', 'V', 'U', 'P'};
constexpr size_t kMaxDirtyPages = 4096; // an exclusive table writes its pages out past this
constexpr size_t kMaxKeptPages = 8192;  // decoded pages kept between changes
constexpr uint32_t kHeadSpan = 16384;   // tag headers within this are read with the mark in one go
constexpr int kTagNameLength = 10;
// Directory keys are tag names padded with spaces to 10 bytes; ReadTags refuses a file whose
// directory declares another length.
const cdx::KeyFormat kDirectoryFormat{kTagNameLength, ' '};

uint16_t Le16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
uint32_t Le32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
void SetLe32(QByteArray& b, int at, uint32_t v) { qToLittleEndian<quint32>(v, b.data() + at); }

// The text at [start, start + length) of a tag header's expression pool, up to its NUL.
QByteArray PoolText(const QByteArray& head, uint32_t start, uint32_t length)
{
    const QByteArray text = head.mid(int(kPageSize + start), int(length));
    const qsizetype nul = text.indexOf('\0');
    return (nul < 0 ? text : text.left(nul)).trimmed();
}

// Pages of an index image being built in memory.
class ImageStore : public cdx::PageStore {
public:
    explicit ImageStore(QByteArray& image) : image_(image) {}
    const cdx::Node& ReadNode(uint32_t offset, const cdx::KeyFormat& format) override
    {
        if (qsizetype(offset) + kPageSize > image_.size())
            throw Damage(QStringLiteral("page pointer %1 lies outside the file").arg(offset));
        // The returned node is a single member, so a reference stays valid only until the next
        // ReadNode.
        read_ = cdx::DecodePage(image_.constData() + offset, offset, format);
        return read_;
    }
    void WriteNode(cdx::Node node, const cdx::KeyFormat& format) override
    {
        std::memcpy(image_.data() + node.offset, cdx::EncodePage(node, format).constData(), kPageSize);
    }
    uint32_t Allocate() override
    {
        const auto at = uint32_t(image_.size());
        image_.append(qsizetype(kPageSize), '\0');
        return at;
    }

private:
    QByteArray& image_;
    cdx::Node read_;
};

} // namespace

std::optional<QByteArray> CdxTag::KeyOf(const char* record) const
{
    // A row whose FOR condition is false has no key in this tag.
    if (filter && !filter->Evaluate(record).logical)
        return std::nullopt;
    return cdx::EncodeKey(key->Evaluate(record), format.length);
}

// A constructor that throws runs no destructor, so a failure in ReadTags closes the descriptor
// here itself.
CdxFile::CdxFile(std::shared_ptr<FileIo> io, const QString& path, bool shared, const TableShape& shape, RowSource rows)
    : io_(std::move(io)), path_(path), path8_(QFile::encodeName(path).toStdString()), shared_(shared), shape_(shape),
      rows_(std::move(rows))
{
    OpenFile();
    try {
        ReadTags();
    } catch (...) {
        io_->Close(fd_);
        fd_ = -1;
        throw;
    }
}

CdxFile::~CdxFile()
{
    if (fd_ < 0)
        return;
    Unlock();
    io_->Close(fd_);
}

QString CdxFile::PathFor(FileIo& io, const QString& tablePath)
{
    const QFileInfo info(tablePath);
    // The index sits beside the table and takes its base name without the last suffix; for
    // example, dir/mx.traza.dbf gives dir/mx.traza.cdx.
    return ResolveCaseless(io, info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".cdx"));
}

void CdxFile::OpenFile()
{
    fd_ = io_->Open(path8_, O_RDWR, 0);
    if (fd_ >= 0)
        return;
    // ENOENT becomes NotFound, permission and read-only errors become AccessDenied, and any other
    // error becomes Io.
    const int err = errno;
    if (err == ENOENT)
        throw TableError(Kind::NotFound, QStringLiteral("Index %1 not found").arg(path_));
    throw TableError(err == EACCES || err == EPERM || err == EROFS ? Kind::AccessDenied : Kind::Io,
                     QStringLiteral("Cannot open index %1: %2").arg(path_, ErrnoText(err)));
}

void CdxFile::ReadTags()
{
    // Pages cached from earlier contents could belong to another layout, so the session is dropped
    // before the file is read again.
    DropSession();
    tags_.clear();
    const off_t size = io_->Size(fd_);
    if (size < 0)
        FailErrno("cannot read", errno);
    // The file must be a whole number of pages and hold at least the header and one page.
    if (size < off_t(kHeaderSize + kPageSize) || size % kPageSize != 0)
        Damaged(QStringLiteral("the file is truncated (%1 bytes)").arg(size));
    end_ = size;
    compound_ = QByteArray(int(kHeaderSize), '\0');
    ReadExact(compound_.data(), kHeaderSize, 0, "cannot read");
    if (Le16(compound_, 12) != kTagNameLength)
        Damaged(QStringLiteral("its tag directory has key length %1").arg(Le16(compound_, 12)));
    uint32_t root = Le32(compound_, 0);
    std::vector<cdx::Entry> names;
    try {
        // Each directory entry's record number holds the file offset of that tag's header.
        names = cdx::Tree(*this, kDirectoryFormat, root).All();
        CheckLevels(root, kDirectoryFormat);
    } catch (const Damage& e) {
        Damaged(QStringLiteral("tag directory: %1").arg(e.text));
    }
    for (const cdx::Entry& e : names)
        tags_.push_back(ReadTag(QString::fromLatin1(e.key).trimmed(), e.recno));
    // Pages read while walking the directory are not kept.
    DropSession();
}

CdxTag CdxFile::ReadTag(const QString& name, uint32_t header)
{
    // A header must be page aligned, lie past the compound header and fit wholly inside the file.
    if (header % kPageSize != 0 || header < kHeaderSize || off_t(header) + kHeaderSize > end_)
        Damaged(QStringLiteral("the header of tag %1 lies outside the file (%2)").arg(name).arg(header));
    CdxTag t;
    t.name = name;
    t.header = header;
    t.head = QByteArray(int(kHeaderSize), '\0');
    ReadExact(t.head.data(), kHeaderSize, header, "cannot read");
    t.root = Le32(t.head, 0);
    t.options = uint8_t(t.head[14]);
    const int keyLength = Le16(t.head, 12);
    if (keyLength < 1 || keyLength > cdx::kMaxKeyLength)
        Damaged(QStringLiteral("tag %1: key length %2 does not fit a page").arg(name).arg(keyLength));
    const uint32_t forStart = Le16(t.head, 504), forLength = Le16(t.head, 506);
    const uint32_t keyStart = Le16(t.head, 508), keyTextLength = Le16(t.head, 510);
    if (keyTextLength < 1 || keyStart + keyTextLength > kPageSize || forStart + forLength > kPageSize)
        Damaged(QStringLiteral("tag %1: its expressions overrun its header").arg(name));
    t.keyText = PoolText(t.head, keyStart, keyTextLength);
    // A FOR length of 0 or 1 gives no filter.
    t.forText = forLength > 1 ? PoolText(t.head, forStart, forLength) : QByteArray();
    t.format = {keyLength, ' '};

    // Only the first reason is kept. The tag is still returned, so reading works, and
    // RequireWritable then refuses changes.
    auto refuse = [&t](const QString& why) {
        if (t.unusable.isEmpty())
            t.unusable = why;
    };
    try {
        t.key = IndexExpression::Parse(t.keyText, shape_);
        const ExprValue::Type type = t.key->ResultType();
        t.format.filler = cdx::FillerFor(type);
        const int wanted = cdx::KeyLengthFor(type);
        // A wanted length of 0 means the type gives no fixed length, so any key length is
        // accepted.
        if (wanted != 0 && wanted != keyLength)
            refuse(QStringLiteral("its key length %1 is not that of its expression (%2)").arg(keyLength).arg(wanted));
        if (!t.forText.isEmpty()) {
            t.filter = IndexExpression::Parse(t.forText, shape_);
            if (t.filter->ResultType() != ExprValue::Type::Logical)
                refuse(QStringLiteral("its FOR condition is not logical"));
        }
    } catch (const TableError& e) {
        refuse(e.message());
    }
    if (t.options & 0x02)
        refuse(QStringLiteral("its keys carry a null prefix"));
    if (Le16(t.head, 502) != 0)
        refuse(QStringLiteral("its order is descending"));
    // Any non-zero byte from 28 up to the descending flag counts as a collation other than
    // MACHINE.
    for (int i = 28; i < 502; ++i)
        if (t.head[i] != 0) {
            refuse(QStringLiteral("its collation is not MACHINE"));
            break;
        }
    return t;
}

void CdxFile::RequireWritable() const
{
    // A damaged index is reported before any unusable tag, and the first unusable tag makes the
    // whole table read-only.
    if (broken_)
        throw TableError(Kind::Damaged, brokenText_);
    for (const CdxTag& t : tags_) {
        if (t.unusable.isEmpty())
            continue;
        QString expression = QString::fromLatin1(t.keyText);
        if (!t.forText.isEmpty())
            expression += QStringLiteral(" FOR ") + QString::fromLatin1(t.forText);
        throw TableError(Kind::AccessDenied,
                         QStringLiteral("%1: the table can only be read: index tag %2 (%3) cannot be kept up to date: %4")
                             .arg(path_, t.name, expression, t.unusable));
    }
}

// before is null for a new row. Only tags whose key differs are listed, including a row that
// enters or leaves a FOR condition; an edit that keeps every key gives an empty list.
std::vector<CdxFile::Change> CdxFile::ChangesFor(const char* before, const char* after) const
{
    std::vector<Change> changes;
    for (size_t i = 0; i < tags_.size(); ++i) {
        Change c;
        c.tag = i;
        c.after = tags_[i].KeyOf(after);
        if (before)
            c.before = tags_[i].KeyOf(before);
        if (c.before != c.after)
            changes.push_back(std::move(c));
    }
    return changes;
}

void CdxFile::Begin()
{
    RequireWritable();
    // In shared mode the index byte is locked, and a new session makes every cached page be read
    // from disk again. Setting end_ to -1 makes Allocate read the file size afresh, and
    // RefreshHeads picks up the roots other writers left.
    if (shared_) {
        const int err = locks::LockWithRetry(*io_, fd_, locks::kIndexByte);
        if (err != 0 && IsBusy(err))
            throw TableError(Kind::InUse, QStringLiteral("Index %1 is in use").arg(path_));
        if (err != 0)
            FailErrno("cannot lock", err);
        locked_ = true;
        ++session_;
        freshRoots_.clear();
        end_ = -1;
        RefreshHeads();
    }
    undo_.clear();
    undoRoots_.clear();
    // Abort restores end_ to this value, so pages allocated by a dropped change are handed out
    // again.
    undoEnd_ = end_;
}

void CdxFile::Apply(const std::vector<Change>& changes, uint32_t recno)
{
    try {
        for (const Change& c : changes)
            ApplyTo(tags_[c.tag], c, recno);
    } catch (const Damage& e) {
        Damaged(e.text);
    }
}

void CdxFile::RefreshHeads()
{
    // Example: with tags whose headers sit at offsets 1024 and 2048, span is 2052, so the mark and
    // both roots arrive in one read of the file's first 2052 bytes.
    uint32_t span = kMarkAt + 4;
    for (const CdxTag& t : tags_)
        span = std::max(span, t.header + 4);
    if (span > kHeadSpan) {
        RebuildIfMarked(); // the roots are then read one by one
        return;
    }
    try {
        char heads[kHeadSpan];
        ReadExact(heads, span, 0, "cannot read");
        if (std::memcmp(heads + kMarkAt, kMark, 4) == 0) {
            // Another writer stopped mid-update, so the index is rebuilt from the rows before
            // anything reads it.
            RebuildInPlace();
            return;
        }
        for (size_t i = 0; i < tags_.size(); ++i) {
            tags_[i].root = qFromLittleEndian<quint32>(heads + tags_[i].header);
            // A root loaded here is not read again by RefreshRoot in this session.
            freshRoots_.insert(i);
        }
    } catch (...) {
        // Begin took the lock, so it is released before the failure propagates.
        Unlock();
        throw;
    }
}

void CdxFile::RefreshRoot(CdxTag& tag)
{
    // The tag must be an element of tags_, because its index comes from its address.
    const auto index = size_t(&tag - tags_.data());
    // In exclusive mode the roots held in memory are current.
    if (!shared_ || freshRoots_.count(index))
        return;
    char root[4];
    ReadExact(root, 4, tag.header, "cannot read");
    tag.root = qFromLittleEndian<quint32>(root);
    freshRoots_.insert(index);
}

void CdxFile::ApplyTo(CdxTag& tag, const Change& c, uint32_t recno)
{
    const auto index = size_t(&tag - tags_.data());
    RefreshRoot(tag);
    undoRoots_.emplace(index, tag.root);
    const uint32_t rootBefore = tag.root;
    cdx::Tree tree(*this, tag.format, tag.root);
    // changing_ makes pages read during this change have their leaf rows checked against the
    // table; the guard clears it on every exit.
    const auto done = qScopeGuard([this] { changing_ = nullptr; });
    try {
        // The whole tree's structure is checked once per tag before the first change to it.
        if (!tag.walked) {
            CheckLevels(tag.root, tag.format);
            tag.walked = true;
        }
        changing_ = &tag;
        if (c.before) {
            // A unique tag removes the old key only if the tree holds it for this row, and then
            // gives the key to another row that has it, if there is one.
            if (!tag.Unique()) {
                tree.Remove(*c.before, recno);
            } else if (const auto held = tree.Find(*c.before); held && held->recno == recno) {
                tree.Remove(*c.before, recno);
                if (const auto next = FirstOtherRow(tag, *c.before, recno))
                    tree.Insert(*c.before, *next);
            }
        }
        if (c.after) {
            // Example for a unique tag: key A is held by row 5. Row 3 taking A replaces row 5 in
            // the tree, while row 8 taking A leaves the tree unchanged. A candidate tag refuses
            // both.
            const auto held = (tag.Unique() || tag.Candidate()) ? tree.Find(*c.after) : std::nullopt;
            if (held && tag.Candidate())
                throw TableError(Kind::Usage, QStringLiteral("%1: uniqueness of index %2 (%3) is violated")
                                                  .arg(path_, tag.name, QString::fromLatin1(tag.keyText)));
            if (held && held->recno < recno) { // a unique tag keeps the first row of each key
                ;
            } else {
                if (held)
                    tree.Remove(*c.after, held->recno);
                tree.Insert(*c.after, recno);
            }
        }
    } catch (const Damage& e) {
        throw Damage(QStringLiteral("tag %1: %2").arg(tag.name, e.text));
    }
    // WritePages writes the new root into this tag's header.
    if (tag.root != rootBefore)
        dirtyRoots_.insert(index);
}

std::optional<uint32_t> CdxFile::FirstOtherRow(const CdxTag& tag, const QByteArray& key, uint32_t recno)
{
    // This scans the table in record order and returns the lowest other row with the key, matching
    // the rule that a unique tag keeps the first row. Its cost grows with the table size.
    QByteArray bytes(int(shape_.recordLength), '\0');
    const uint32_t count = rows_.count();
    for (uint32_t n = 1; n <= count; ++n) {
        if (n == recno)
            continue;
        rows_.read(n, bytes.data());
        if (tag.KeyOf(bytes.constData()) == key)
            return n;
    }
    return std::nullopt;
}

void CdxFile::MarkUpdating()
{
    // The mark is written at most once; it stays on disk until WriteMark(false).
    if (!marked_)
        WriteMark(true);
}

void CdxFile::Commit()
{
    try {
        // Shared mode writes all pages and roots and clears the mark at each commit. Exclusive
        // mode keeps pages in memory until more than 4096 are dirty, leaving the mark for Flush.
        if (shared_) {
            WritePages();
            WriteMark(false);
        } else if (dirty_.size() > kMaxDirtyPages) {
            WritePages();
        }
    } catch (...) {
        // After a failed write the index is left broken, so further changes are refused until
        // Reopen.
        Abandon(QStringLiteral("a write of it failed"));
        throw;
    }
    undo_.clear();
    undoRoots_.clear();
    if (shared_)
        Unlock();
    EndSession();
}

void CdxFile::Abort()
{
    for (const auto& [offset, page] : undo_) {
        // An undo entry with no page stands for a page new to the cache, so it is erased.
        if (!page) {
            pages_.erase(offset);
        } else {
            pages_[offset] = *page;
        }
    }
    for (const auto& [index, root] : undoRoots_)
        tags_[index].root = root;
    end_ = undoEnd_;
    undo_.clear();
    undoRoots_.clear();
    // Shared mode has written nothing before Commit, so clearing the mark leaves the disk as it
    // was. The cache is then dropped because other writers may change the file.
    if (shared_) {
        if (marked_) {
            try {
                WriteMark(false);
            } catch (const TableError& e) {
                broken_ = true;
                brokenText_ = e.message();
            }
        }
        Unlock();
        DropSession();
    }
}

void CdxFile::Abandon(const QString& why)
{
    broken_ = true;
    brokenText_ = QStringLiteral("%1: index is damaged: %2").arg(path_, why);
    Unlock();
    DropSession();
}

void CdxFile::Flush()
{
    // Only exclusive mode keeps unwritten pages, and pages are written before the mark is cleared.
    if (shared_ || fd_ < 0 || broken_)
        return;
    try {
        WritePages();
        if (marked_)
            WriteMark(false);
    } catch (...) {
        broken_ = true;
        brokenText_ = QStringLiteral("%1: index is damaged: a write of it failed").arg(path_);
        throw;
    }
}

void CdxFile::Recover()
{
    if (shared_) {
        // The lock is only tried, not waited for.
        if (io_->SetLock(fd_, F_WRLCK, locks::kIndexByte, 1, false) != 0)
            return; // a writer is at work; a change of ours checks the mark under the lock
        locked_ = true;
    }
    // In exclusive mode locked_ stays false, so the Unlock that follows does nothing.
    RebuildIfMarked();
    Unlock();
}

void CdxFile::RebuildIfMarked()
{
    try {
        if (MarkSet())
            RebuildInPlace();
    } catch (...) {
        Unlock();
        throw;
    }
}

bool CdxFile::MarkSet()
{
    char mark[4];
    ReadExact(mark, 4, kMarkAt, "cannot read");
    return std::memcmp(mark, kMark, 4) == 0;
}

void CdxFile::WriteMark(bool set)
{
    const char clear[4] = {};
    // marked_ changes only after the write succeeds, since WriteExact throws on failure.
    WriteExact(set ? kMark : clear, 4, kMarkAt);
    marked_ = set;
}

QByteArray CdxFile::BuildImage(const RowSource& rows)
{
    for (const CdxTag& t : tags_)
        if (!t.unusable.isEmpty())
            Damaged(QStringLiteral("tag %1 cannot be rebuilt: %2").arg(t.name, t.unusable));
    // The keys of all rows are gathered per tag with their record numbers before any tree is
    // built.
    std::vector<std::vector<cdx::Entry>> keys(tags_.size());
    QByteArray row(int(shape_.recordLength), '\0');
    const uint32_t count = rows.count();
    for (uint32_t n = 1; n <= count; ++n) {
        rows.read(n, row.data());
        if (row[0] == 0x1A)
            row[0] = ' '; // the flag an append cut short left
        for (size_t i = 0; i < tags_.size(); ++i)
            if (auto key = tags_[i].KeyOf(row.constData()))
                keys[i].push_back({std::move(*key), n, 0});
    }
    // The image starts from the current compound header with the mark cleared; tag headers and
    // then tree pages are appended after it.
    QByteArray image = compound_;
    std::memset(image.data() + kMarkAt, 0, 4);
    SetLe32(image, 4, 0);
    ImageStore store(image);
    std::vector<cdx::Entry> directory;
    for (size_t i = 0; i < tags_.size(); ++i) {
        auto& entries = keys[i];
        // Entries are sorted by key and then by record number, so std::unique keeps the lowest row
        // of each key. For example, (A,7) and (A,2) sort to row 2 first, and row 2 is kept.
        std::sort(entries.begin(), entries.end(), [](const cdx::Entry& a, const cdx::Entry& b) {
            return cdx::Compare(a.key, a.recno, b) < 0;
        });
        if (tags_[i].Unique()) // the first row of each key
            entries.erase(std::unique(entries.begin(), entries.end(),
                                      [](const cdx::Entry& a, const cdx::Entry& b) { return a.key == b.key; }),
                          entries.end());
        const auto header = uint32_t(image.size());
        QByteArray head = tags_[i].head;
        SetLe32(head, 4, 0);
        std::memset(head.data() + 16, 0, 12); // key counts some writers keep there
        image += head;
        // The tree's root is stored in the first four bytes of the header just appended.
        SetLe32(image, int(header), cdx::Tree::Build(store, tags_[i].format, entries));
        // Releases this tag's keys before the next tag is gathered into the image.
        entries = {};
        // Names are upper-cased and padded or cut to 10 bytes; for example, LONGTAGNAME1 becomes
        // LONGTAGNAM.
        directory.push_back({tags_[i].name.toLatin1().toUpper().leftJustified(kTagNameLength, ' ', true), header, 0});
    }
    std::sort(directory.begin(), directory.end(),
              [](const cdx::Entry& a, const cdx::Entry& b) { return cdx::Compare(a.key, a.recno, b) < 0; });
    SetLe32(image, 0, cdx::Tree::Build(store, kDirectoryFormat, directory));
    return image;
}

void CdxFile::RebuildInPlace()
{
    const QByteArray image = BuildImage(rows_);
    // The body first and the header, which clears the mark, last: a rebuild cut short is done again.
    WriteExact(image.constData() + kHeaderSize, size_t(image.size()) - kHeaderSize, kHeaderSize);
    // Pages past the new image's end are dropped from the file.
    if (io_->Ftruncate(fd_, image.size()) != 0)
        FailErrno("cannot truncate", errno);
    WriteExact(image.constData(), kHeaderSize, 0);
    marked_ = false;
    // Reloads the tags from the rewritten file, which also drops the cached session.
    ReadTags();
}

void CdxFile::WriteRebuilt(const QString& target, const RowSource& rows)
{
    QByteArray image = BuildImage(rows);
    std::memcpy(image.data() + kMarkAt, kMark, 4); // until the table it belongs to is in place
    const std::string target8 = QFile::encodeName(target).toStdString();
    const int fd = io_->Open(target8, O_RDWR | O_CREAT | O_TRUNC, 0666);
    if (fd < 0)
        FailErrno("cannot create the packed copy", errno);
    const ssize_t n = io_->PWrite(fd, image.constData(), size_t(image.size()), 0);
    // errno is read right after the write: a negative result gives its error, and a short write
    // gives EIO.
    const int err = n < 0 ? errno : EIO;
    const bool synced = n == image.size() && io_->Fsync(fd) == 0;
    // errno is taken before Close can overwrite it; it is used only when the write succeeded and
    // the sync did not.
    const int syncErr = errno;
    io_->Close(fd);
    if (n != image.size())
        FailErrno("cannot write the packed copy", err);
    if (!synced)
        FailErrno("cannot sync the packed copy", syncErr);
}

void CdxFile::Reopen()
{
    Unlock();
    if (fd_ >= 0)
        io_->Close(fd_);
    fd_ = -1;
    // A reopen clears the damage flag; whether the mark is set is then read from disk.
    broken_ = false;
    OpenFile();
    ReadTags();
    marked_ = MarkSet();
}

const cdx::Node& CdxFile::ReadNode(uint32_t offset, const cdx::KeyFormat& format)
{
    if (offset % kPageSize != 0 || offset < kHeaderSize)
        throw Damage(QStringLiteral("page pointer %1 is not a page of the file").arg(offset));
    auto it = pages_.find(offset);
    // Within the current session a cached page is used as is; dirty pages always carry the current
    // session.
    if (it != pages_.end() && it->second.session == session_) {
        if (it->second.format.length != format.length)
            throw Damage(QStringLiteral("page %1 belongs to two trees").arg(offset));
        return Checked(it->second);
    }
    std::array<char, kPageSize> bytes;
    const ssize_t n = io_->PRead(fd_, bytes.data(), kPageSize, offset);
    if (n < 0)
        FailErrno("cannot read", errno);
    if (n != ssize_t(kPageSize))
        throw Damage(QStringLiteral("page pointer %1 lies outside the file").arg(offset));
    // If the disk bytes match the cached bytes, the decoded node and its checked state are reused
    // without decoding again.
    if (it != pages_.end() && it->second.bytes == bytes && it->second.format.length == format.length) {
        it->second.session = session_;
        return Checked(it->second);
    }
    Page page{cdx::DecodePage(bytes.data(), offset, format), format, bytes, session_};
    if (it != pages_.end())
        it->second = std::move(page);
    else
        it = pages_.emplace(offset, std::move(page)).first;
    return Checked(it->second);
}

const cdx::Node& CdxFile::Checked(Page& page)
{
    // Only leaf pages are checked, and only while a change is under way. The flag is also set on
    // interior pages, so each page is checked at most once.
    if (!page.checked && changing_ && page.node.Leaf())
        CheckLeafRows(page.node, *changing_);
    page.checked = page.checked || changing_;
    return page.node;
}

void CdxFile::CheckLeafRows(const cdx::Node& leaf, const CdxTag& tag)
{
    if (leaf.entries.empty())
        return;
    const uint32_t rows = rows_.count();
    // readOne is used when it is set; otherwise read.
    const auto& read = rows_.readOne ? rows_.readOne : rows_.read;
    QByteArray row(int(shape_.recordLength), '\0');
    for (const cdx::Entry& e : leaf.entries) {
        if (e.recno < 1 || e.recno > rows)
            throw Damage(QStringLiteral("leaf page %1 holds record %2, not a row of the table's %3")
                             .arg(leaf.offset)
                             .arg(e.recno)
                             .arg(rows));
        read(e.recno, row.data());
        if (row[0] == 0x1A)
            row[0] = ' '; // the flag an append cut short left
        // A row whose FOR condition is false has no key, so it fails this comparison as well.
        if (tag.KeyOf(row.constData()) != e.key)
            throw Damage(QStringLiteral("leaf page %1 holds record %2 under a key its row does not have")
                             .arg(leaf.offset)
                             .arg(e.recno));
    }
}

// For structural walks, dirty pages come from the cache because the disk copy is stale. All other
// pages are decoded straight from disk without entering the cache or triggering row checks.
cdx::Node CdxFile::WalkedPage(uint32_t offset, const cdx::KeyFormat& format)
{
    if (offset % kPageSize != 0 || offset < kHeaderSize)
        throw Damage(QStringLiteral("page pointer %1 is not a page of the file").arg(offset));
    const auto it = pages_.find(offset);
    if (it != pages_.end() && it->second.dirty)
        return it->second.node;
    std::array<char, kPageSize> bytes;
    const ssize_t n = io_->PRead(fd_, bytes.data(), kPageSize, offset);
    if (n < 0)
        FailErrno("cannot read", errno);
    if (n != ssize_t(kPageSize))
        throw Damage(QStringLiteral("page pointer %1 lies outside the file").arg(offset));
    return cdx::DecodePage(bytes.data(), offset, format);
}

namespace {

struct Links {
    uint32_t left = cdx::kNone, right = cdx::kNone;
};

// Why a sibling link of the page at `index` of a level is not `wanted`.
QString WrongLink(const std::vector<uint32_t>& level, size_t index, bool right, uint32_t link, uint32_t wanted,
                  const std::unordered_set<uint32_t>& otherLevels)
{
    const char* side = right ? "right" : "left";
    const auto at = std::find(level.begin(), level.end(), link);
    if (at != level.end()) {
        const auto position = size_t(at - level.begin());
        if (right ? position <= index : position >= index)
            return QStringLiteral("the sibling chain of its level loops back from page %1 to page %2")
                .arg(level[index])
                .arg(link);
    }
    if (otherLevels.count(link))
        return QStringLiteral("page %1 gives page %2 of another level as its %3 sibling")
            .arg(level[index])
            .arg(link)
            .arg(QLatin1String(side));
    return QStringLiteral("page %1 gives %2 as its %3 sibling, not %4")
        .arg(level[index])
        .arg(link == cdx::kNone ? QStringLiteral("none") : QString::number(link))
        .arg(QLatin1String(side))
        .arg(wanted == cdx::kNone ? QStringLiteral("none") : QString::number(wanted));
}

} // namespace

// The tree is walked one level at a time, each level's pages being the children of the level above
// in order. No page may repeat, a level must be all leaves or all interior pages, interior pages
// must not be empty, and each level's sibling links must form exactly its chain with kNone at both
// ends. The walk stops at the leaf level or fails past kMaxDepth levels.
void CdxFile::CheckLevels(uint32_t root, const cdx::KeyFormat& format)
{
    std::vector<uint32_t> level{root};
    std::unordered_set<uint32_t> upper; // the pages of the levels walked so far
    for (int depth = 0;; ++depth) {
        if (depth >= cdx::kMaxDepth)
            throw Damage(QStringLiteral("the B-tree is deeper than %1 levels").arg(cdx::kMaxDepth));
        std::unordered_set<uint32_t> here;
        for (const uint32_t page : level)
            if (upper.count(page) || !here.insert(page).second)
                throw Damage(QStringLiteral("the B-tree loops back to page %1").arg(page));
        std::vector<Links> links(level.size());
        std::vector<uint32_t> below;
        bool leaves = false;
        for (size_t i = 0; i < level.size(); ++i) {
            const cdx::Node node = WalkedPage(level[i], format);
            if (i == 0)
                leaves = node.Leaf();
            else if (node.Leaf() != leaves)
                throw Damage(QStringLiteral("level %1 of the B-tree holds both leaf and interior pages (page %2)")
                                 .arg(depth + 1)
                                 .arg(level[i]));
            links[i] = {node.left, node.right};
            if (node.Leaf())
                continue;
            if (node.entries.empty())
                throw Damage(QStringLiteral("interior page %1 is empty").arg(level[i]));
            for (const cdx::Entry& e : node.entries)
                below.push_back(e.child);
        }
        // Both the levels above and the next level are passed, so a link into either is reported
        // as pointing to another level.
        std::unordered_set<uint32_t> others = upper;
        others.insert(below.begin(), below.end());
        for (size_t i = 0; i < level.size(); ++i) {
            const uint32_t left = i > 0 ? level[i - 1] : cdx::kNone;
            const uint32_t right = i + 1 < level.size() ? level[i + 1] : cdx::kNone;
            if (links[i].right != right)
                throw Damage(WrongLink(level, i, true, links[i].right, right, others));
            if (links[i].left != left)
                throw Damage(WrongLink(level, i, false, links[i].left, left, others));
        }
        if (leaves)
            return;
        upper.insert(level.begin(), level.end());
        level = std::move(below);
    }
}

// The page as it was before this change is kept (moved, not copied) for Abort.
void CdxFile::WriteNode(cdx::Node node, const cdx::KeyFormat& format)
{
    const uint32_t offset = node.offset;
    const auto it = pages_.find(offset);
    const bool listed = it != pages_.end() && it->second.dirty;
    // Only the first write of an offset within a change keeps an undo copy, so Abort returns to
    // the state before the change.
    const bool kept = std::any_of(undo_.begin(), undo_.end(), [offset](const auto& u) { return u.first == offset; });
    if (!kept)
        undo_.emplace_back(offset, it != pages_.end() ? std::optional<Page>(std::move(it->second)) : std::nullopt);
    // The new page is held as dirty and listed in dirty_ only once.
    Page page{std::move(node), format, {}, session_, true, true};
    if (it != pages_.end())
        it->second = std::move(page);
    else
        pages_.emplace(offset, std::move(page));
    if (!listed)
        dirty_.push_back(offset);
}

uint32_t CdxFile::Allocate()
{
    if (end_ < 0) {
        end_ = io_->Size(fd_);
        if (end_ < 0)
            FailErrno("cannot read", errno);
    }
    // An end that is not on a page boundary is rounded up to the next page.
    end_ = (end_ + kPageSize - 1) / kPageSize * kPageSize;
    // Offsets are 32-bit and kNone marks no page, so the file may not grow to reach it.
    if (end_ + off_t(kPageSize) >= off_t(cdx::kNone))
        throw TableError(Kind::Usage, QStringLiteral("%1: the index file is full").arg(path_));
    const auto at = uint32_t(end_);
    end_ += kPageSize;
    return at;
}

void CdxFile::WritePages()
{
    // Pages are written in file order, and each tag's new root goes to its header only after all
    // pages are written.
    std::sort(dirty_.begin(), dirty_.end());
    for (const uint32_t offset : dirty_) {
        const auto it = pages_.find(offset);
        if (it == pages_.end() || !it->second.dirty)
            continue; // a new page a change dropped, or listed twice
        Page& page = it->second;
        const QByteArray bytes = cdx::EncodePage(page.node, page.format);
        WriteExact(bytes.constData(), kPageSize, offset);
        std::memcpy(page.bytes.data(), bytes.constData(), kPageSize);
        page.dirty = false;
    }
    dirty_.clear();
    for (const size_t index : dirtyRoots_) {
        char root[4];
        qToLittleEndian<quint32>(tags_[index].root, root);
        WriteExact(root, 4, tags_[index].header);
    }
    dirtyRoots_.clear();
}

void CdxFile::Unlock()
{
    if (locked_)
        io_->SetLock(fd_, F_UNLCK, locks::kIndexByte, 1, false);
    locked_ = false;
}

void CdxFile::EndSession()
{
    // The cache is cleared only when nothing is dirty, since dirty pages hold changes not yet
    // written.
    if (pages_.size() > kMaxKeptPages && dirty_.empty())
        pages_.clear();
}

void CdxFile::DropSession()
{
    pages_.clear();
    dirty_.clear();
    undo_.clear();
    undoRoots_.clear();
    dirtyRoots_.clear();
    freshRoots_.clear();
    end_ = -1;
}

void CdxFile::ReadExact(char* out, size_t size, off_t at, const char* what)
{
    const ssize_t n = io_->PRead(fd_, out, size, at);
    if (n < 0)
        FailErrno(what, errno);
    // A negative result is an I/O error; a short read means the file is truncated and is treated
    // as damage.
    if (size_t(n) != size)
        Damaged(QStringLiteral("the file is truncated"));
}

void CdxFile::WriteExact(const char* data, size_t size, off_t at)
{
    const ssize_t n = io_->PWrite(fd_, data, size, at);
    if (n < 0)
        FailErrno("cannot write", errno);
    // A short write is reported as EIO.
    if (size_t(n) != size)
        FailErrno("cannot write", EIO);
}

void CdxFile::Damaged(const QString& what)
{
    // broken_ makes RequireWritable refuse later changes until Reopen.
    broken_ = true;
    brokenText_ = QStringLiteral("%1: index is damaged: %2").arg(path_, what);
    throw TableError(Kind::Damaged, brokenText_);
}

void CdxFile::FailErrno(const char* doing, int err) const
{
    throw TableError(Kind::Io, QStringLiteral("%1: %2: %3").arg(path_, QLatin1String(doing), ErrnoText(err)));
}

} // namespace tables
