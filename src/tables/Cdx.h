#pragma once
// The structural compound index (.cdx) of a table, internal to the engine: its tags are kept in step
// with every row the table writes, and rebuilt whole by a pack.
//
// - Every tag is read at open: name, key and FOR expressions, unique and candidate options, order,
//   key length. A tag we cannot keep (an expression IndexExpression refuses, a descending order, a
//   collation other than MACHINE, null-prefixed keys, a key length its type does not give) is never
//   written: the table stays readable and every write throws naming the tag and its expression.
// - Changes are made under the index lock (byte 0x7FFFFFFE of the .cdx, the one FoxPro-family
//   programs take to read or write an index), in pages buffered in memory: every page the change
//   needs is read and checked before anything is written, so a damaged index stops the write before
//   the table is touched. Then an update mark is set in the file's header, the row is written, the
//   pages are written and the mark is cleared. An open (or a later change) that finds the mark set
//   under the lock knows its writer died half-way and rebuilds every tag from the table.
// - A shared table reads every page a change needs again under the lock, and decodes it again only
//   when its bytes differ from those it last read or wrote; the mark and the tags' roots come in one
//   read when the tag headers lie near the start of the file.
// - An exclusive table keeps the pages it changes in memory and writes them out when there are too
//   many and on Close, which clears the mark. Either way, a bounded number of decoded pages is kept.
// - A page that a removal empties is left out of the tree; the free-page list is left as found and
//   not used (a pack writes the file anew). Damage (a truncated file, a page pointer outside the file
//   or off the 512-byte grid, a loop, a key that does not fit its page) throws TableError(Damaged)
//   naming the file, and no write goes on with that index until the table is opened again.
// - The tag directory at open, and each tag before its first change after the tags are read, is
//   walked level by level: each level's sibling links must chain its pages in tree order (a link
//   back into the chain, or to a page of another level, is damage). Every leaf page a change reads is checked against the table once for
//   its bytes: each record number it holds must name a row whose key is the one the page gives it.
#include "tables/CdxTree.h"
#include "tables/Dbf.h"
#include "tables/FileIo.h"

#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

namespace tables {

struct CdxTag {
    QString name;
    uint32_t header = 0; // file offset of the tag's 1024-byte header
    QByteArray head;     // that header as read
    uint8_t options = 0;
    QByteArray keyText, forText;
    std::optional<IndexExpression> key, filter;
    cdx::KeyFormat format;
    QString unusable; // why the tag cannot be kept; empty when it can
    uint32_t root = 0;
    bool walked = false; // its levels were checked (CheckLevels) since the tags were read

    bool Unique() const { return options & 0x01; }
    bool Candidate() const { return options & 0x04; }
    // The key of a row, or nothing when the FOR condition leaves the row out.
    std::optional<QByteArray> KeyOf(const char* record) const;
};

// The rows of the table, as the index reads them to rebuild or to find a unique key's next row.
struct RowSource {
    std::function<uint32_t()> count;
    std::function<void(uint32_t recno, char* out)> read;
    // One row, without read-ahead: the rows a leaf names come in no order.
    std::function<void(uint32_t recno, char* out)> readOne;
};

class CdxFile : private cdx::PageStore {
public:
    CdxFile(std::shared_ptr<FileIo> io, const QString& path, bool shared, const TableShape& shape, RowSource rows);
    ~CdxFile() override;
    CdxFile(const CdxFile&) = delete;
    CdxFile& operator=(const CdxFile&) = delete;

    // The file of a table's structural index (found without regard to case), or empty.
    static QString PathFor(FileIo& io, const QString& tablePath);

    const QString& Path() const { return path_; }
    const std::vector<CdxTag>& Tags() const { return tags_; }
    // Throws when a tag cannot be kept or the index was found damaged.
    void RequireWritable() const;

    struct Change {
        size_t tag = 0;
        std::optional<QByteArray> before, after; // keys; nothing when the row is not (or no longer) in the tag
    };
    // What writing `after` over `before` (null for a new row) changes in the tags.
    std::vector<Change> ChangesFor(const char* before, const char* after) const;

    // One change: Begin takes the index lock (and rebuilds an index a dead writer left half-written),
    // Apply works out the new pages in memory, MarkUpdating sets the update mark before the row is
    // written, Commit writes the pages and clears it; Abort forgets the change.
    void Begin();
    void Apply(const std::vector<Change>& changes, uint32_t recno);
    void MarkUpdating();
    void Commit();
    void Abort();
    // Gives up a change whose row the table may hold already: the update mark stays set, as a writer
    // that died half-way leaves it, so the next open (or change) rebuilds every tag from the table;
    // this index takes no more writes.
    void Abandon(const QString& why);
    // Writes what an exclusive table kept in memory and clears the update mark (nothing once given up).
    void Flush();
    // At open: takes the lock to see whether a writer died half-way, and rebuilds if so.
    void Recover();

    // Writes a new index file at `target` built from `rows` (a packed copy of the table), synced, with
    // its update mark set: it is not the table's index until the pack has renamed the table too.
    void WriteRebuilt(const QString& target, const RowSource& rows);
    // Opens the file at Path() again (a pack renamed a new one over it); Flush then clears its mark.
    void Reopen();

private:
    const cdx::Node& ReadNode(uint32_t offset, const cdx::KeyFormat& format) override;
    void WriteNode(cdx::Node node, const cdx::KeyFormat& format) override;
    uint32_t Allocate() override;

    void OpenFile();
    void ReadTags();
    CdxTag ReadTag(const QString& name, uint32_t header);
    void RefreshRoot(CdxTag& tag);
    // Under the lock: the update mark (rebuilding if a writer died half-way) and every tag's root.
    void RefreshHeads();
    void ApplyTo(CdxTag& tag, const Change& change, uint32_t recno);
    // Reads every page of the tree at `root` level by level; throws Damage when a level's sibling
    // links do not chain its pages in order.
    void CheckLevels(uint32_t root, const cdx::KeyFormat& format);
    // A page as the walk reads it: from memory when written there and not yet out, else from the file.
    cdx::Node WalkedPage(uint32_t offset, const cdx::KeyFormat& format);
    // Throws Damage when a leaf of `tag` names a row that is not there or does not hold its key.
    void CheckLeafRows(const cdx::Node& leaf, const CdxTag& tag);
    struct Page;
    // The page's node, its rows checked first when it is a leaf read by a change and not yet checked.
    const cdx::Node& Checked(Page& page);
    // The first row but recno whose key in the tag is `key`.
    std::optional<uint32_t> FirstOtherRow(const CdxTag& tag, const QByteArray& key, uint32_t recno);
    QByteArray BuildImage(const RowSource& rows);
    void RebuildInPlace();
    // Rebuilds every tag when the update mark says a change was cut short; unlocks on failure.
    void RebuildIfMarked();
    bool MarkSet();
    void WriteMark(bool set);
    void WritePages();
    void Unlock();
    void DropSession();
    void EndSession(); // after a change: the decoded pages stay, up to a bound
    void ReadExact(char* out, size_t size, off_t at, const char* what);
    void WriteExact(const char* data, size_t size, off_t at);
    [[noreturn]] void Damaged(const QString& what);
    [[noreturn]] void FailErrno(const char* doing, int err) const;

    std::shared_ptr<FileIo> io_;
    QString path_;
    std::string path8_;
    bool shared_;
    const TableShape& shape_;
    RowSource rows_;
    int fd_ = -1;
    QByteArray compound_; // the compound header
    std::vector<CdxTag> tags_;
    const CdxTag* changing_ = nullptr; // the tag a change works on: the leaves read are checked
    bool locked_ = false;
    bool marked_ = false;  // the update mark is set in the file
    bool broken_ = false;  // found damaged, or a write failed half-way
    QString brokenText_;
    struct Page {
        cdx::Node node;
        cdx::KeyFormat format;
        std::array<char, cdx::kPageSize> bytes{}; // as last read or written
        uint64_t session = 0;                     // the change that last read or wrote it
        bool dirty = false;                       // written, not yet in the file
        bool checked = false;                     // a leaf whose rows were checked, or one we wrote
    };
    // Pages read or written. A shared table reads a page again in each change, under the lock, and
    // keeps the decoded one only when the bytes are those it last saw.
    std::unordered_map<uint32_t, Page> pages_;
    uint64_t session_ = 0;
    std::vector<uint32_t> dirty_; // pages written since the last write-out (some may be clean again)
    std::vector<std::pair<uint32_t, std::optional<Page>>> undo_; // this change's pages as they were (none: new)
    std::map<size_t, uint32_t> undoRoots_;     // this change's tags' roots as they were
    std::set<size_t> dirtyRoots_;
    std::set<size_t> freshRoots_;              // tags whose root was read in this session
    off_t end_ = -1;                           // end of the file, pages allocated included
    off_t undoEnd_ = -1;
};

} // namespace tables
