#pragma once
// The table engine: dBASE III / FoxPro 2 / Visual FoxPro .dbf files with .fpt (or dBASE III .dbt)
// memos and their structural compound index (.cdx), opened shared or exclusively, with
// FoxPro-compatible record, append and index locks between processes.
//
// Quick use:
//     auto t = tables::Table::Open("/c/meldorix/mxtraza", tables::OpenMode::Shared);   // ".dbf" added
//     for (t->GoTop(); !t->Eof(); t->Skip())
//         if (t->Logical("FLAG") && t->Lock()) { t->Put("FLAG", false); }
//     t->UnlockAll();
//
// Rules callers rely on:
// - File names are found without regard to case; a name without extension gets ".dbf".
// - Moves (GoTop, Skip, GoBottom, Locate, Eval) see visible rows only: rows passing the filter and,
//   when TableOptions::hideDeleted is set, not marked deleted. GoTo reaches any physical row.
// - RecNo() and RecCount() are physical: the count includes deleted and filtered rows. Past the
//   last row Eof() is true, RecNo() is RecCount() + 1 and every field reads as blank.
// - Put and Delete on a shared table need the current row locked by this table (Lock or Append);
//   otherwise they throw TableError(LockRequired, "Lock required"). Exclusive tables need no lock.
// - Changes to the current row are kept in memory and written when the row is left, on Commit,
//   UnlockAll, Lock of another row, Close and destruction (always before its lock is released).
// - Read(n) gives any physical row by number without moving the current row: one read of one
//   record, no scan. It is what a list over a big table uses, with ScanVisible to find its rows.
// - A table whose header flags a structural index opens its .cdx (missing: NotFound naming it) and
//   keeps every tag in step with each row it writes (append, field write, delete, recall) and
//   rebuilds them on Pack (see Cdx.h). The engine never reads through an index: moves stay physical.
//   A tag it cannot keep makes the table read-only: every write throws naming the tag and its
//   expression. A damaged index throws Damaged naming the .cdx, and no write goes on with it.
// - Every failure throws TableError naming the file, with the system's error text.
// - Not handled: dBASE IV memo files are refused. A Table and the Records it gives are used from one
//   thread.
#include "tables/FileIo.h"
#include "tables/TableError.h"

#include <QAnyStringView>
#include <QDate>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tables {

enum class OpenMode { Shared, Exclusive };

// On-disk flavour used by Create. Reading accepts all three (and the memo-less 0x03 form of each).
enum class Format {
    DBase3,       // version 0x03; 0x83 with memo (.dbt)
    FoxPro2,      // version 0xF5 with memo (.fpt), 0x03 without
    VisualFoxPro, // version 0x30, 263-byte backlink after the field list
};

struct FieldDef {
    QString name;     // up to 10 ASCII characters; stored upper case
    char type = 'C';  // written: C N F D L M; read also: I B T Y
    int length = 0;   // C 1-254, N/F 1-20, D 8, L 1, M 10 (4 in Visual FoxPro), I 4, B/T/Y 8
    int decimals = 0; // N, F, B, Y
};

struct TableOptions {
    bool hideDeleted = true;     // quorvane hides rows marked deleted; bristane sees them
    std::shared_ptr<FileIo> io;  // null: the real file system
    // The network-error flag of the owner (a Session passes its own): every Append sets it to
    // whether the append lock stayed refused. Null: no flag kept.
    std::shared_ptr<bool> netErr;
};

struct TableShape;
class Table;

using Condition = std::function<bool(const Table&)>;

// One physical row read by number: its deleted flag and its values, decoded like Table::Get.
class Record {
public:
    uint32_t RecNo() const { return recno_; }
    bool Deleted() const;
    QVariant Get(int field) const;
    QVariant Get(QAnyStringView field) const;

private:
    friend class Table;
    std::shared_ptr<const TableShape> shape_;
    std::vector<char> bytes_;
    const Table* table_ = nullptr; // for memo reads; the Record must not outlive its table
    uint32_t recno_ = 0;
};

class Table {
public:
    // Opens an existing table. Throws TableError: InUse when another open excludes this one
    // (an exclusive open while anyone has the file open, any open while someone holds it
    // exclusively), AccessDenied, NotFound, Damaged, Io.
    static std::unique_ptr<Table> Open(const QString& path, OpenMode mode, const TableOptions& options = {});
    // Creates a new empty table (and its memo file when a field is M); fails when the file exists.
    static void Create(const QString& path, const std::vector<FieldDef>& fields, Format format,
                       const TableOptions& options = {});
    // The path Open would use for this name (case-insensitive search, ".dbf" added), or empty.
    static QString Resolve(const QString& path, const std::shared_ptr<FileIo>& io = {});

    ~Table(); // writes pending changes, releases every lock, closes the files (errors are dropped)
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    void Close(); // writes pending changes and closes; throws on a write failure. Idempotent.

    QString Alias() const; // file name without folder or extension, upper case
    QString Path() const;  // the file actually opened
    bool Exclusive() const;
    bool HideDeleted() const;
    void SetHideDeleted(bool hide);

    // Structure
    int FieldCount() const;
    const FieldDef& Field(int index) const;
    int FieldIndex(QAnyStringView name) const; // -1 when absent (case-insensitive)
    int CodePage() const;                      // Windows code page of the text fields (1252 when unmarked)
    QDate LastUpdate() const;                  // header date of the last change

    // Moves over visible rows
    void GoTop();
    void GoBottom();
    void Skip(int count = 1);
    void GoTo(uint32_t recno); // any physical row; beyond the last gives Eof()
    bool Eof() const;
    bool Bof() const;
    uint32_t RecNo() const;
    uint32_t RecCount() const; // re-read from the header on shared tables (sees others' appends)
    bool Deleted() const;      // current row marked deleted

    bool Locate(const Condition& condition); // from the first visible row; stops at the first match
    bool Found() const;
    void Eval(const std::function<void(Table&)>& action); // every visible row from the first; ends at Eof
    void SetFilter(Condition condition);
    void ClearFilter();

    // Values of the current row. C and M give QString (C keeps its trailing blanks), N F B Y double,
    // I int, D QDate (null when blank), L bool (false when blank), T QDateTime.
    QVariant Get(int field) const;
    QVariant Get(QAnyStringView field) const;
    QString Text(QAnyStringView field) const;
    double Number(QAnyStringView field) const;
    bool Logical(QAnyStringView field) const;
    QDate Date(QAnyStringView field) const;

    // Writes a field of the current row: text padded or cut to the width, numbers right-aligned with
    // the field's decimals (a number too wide for the field throws Usage), dates as YYYYMMDD. A memo
    // that cannot be written (a damaged memo file, its allocation lock refused, a failed write) throws
    // and drops every change of the current row not yet written, an appended row included.
    void Put(int field, const QVariant& value);
    void Put(QAnyStringView field, const QVariant& value);

    // Adds a blank row at the end and makes it current. Shared: takes the append lock (header),
    // leaves the new row locked and the table's other row locks released; returns false (no row
    // added) when the append lock stays refused. Sets TableOptions::netErr to that refusal.
    // The row reaches the file, with the values put into it, when it is left (a move, Commit,
    // UnlockAll, Close); the append lock is held until then (see Locks.h).
    bool Append();
    // Locks the current row, answering at once; releases this table's other row locks. Always
    // granted on an exclusive table.
    bool Lock();
    // Moves to the physical row recno and locks it, reading the row once, under the lock; unlike Lock,
    // keeps this table's other row locks, for UnlockAll to release together. False, and not moved, when
    // the lock is refused or there is no such row.
    bool GoToLocked(uint32_t recno);
    bool IsLocked(uint32_t recno) const;
    void UnlockAll(); // writes pending changes, then releases this table's locks
    void Commit();    // writes pending changes (row and header)
    void Delete();    // marks the current row deleted (lock rule as Put)
    void Recall();    // clears the mark (lock rule as Put)
    // Exclusive only: removes the rows marked deleted. Builds the new file beside the old one and
    // renames it over, so a process killed at any moment leaves either table whole. Ends at GoTop.
    // With `visit`, each kept row is made current in turn as it is copied (RecNo() is its new number)
    // and what visit writes to it (Put, Delete) goes into the packed file: "pack, then visit every
    // row" in one pass. visit must not move. The memo file is rewritten with the kept rows' memos.
    void Pack(const std::function<void(Table&)>& visit = {});

    // Random access for lists: the physical row recno (1..RecCount()), current row untouched.
    Record Read(uint32_t recno) const;
    // For lists: calls visible(recno) for every visible row among the physical rows first..last (cut
    // at RecCount()), in order, as the moves see them, current row untouched. The rows are read in
    // large blocks, one read per block, not one per row; visible must not use the table.
    void ScanVisible(uint32_t first, uint32_t last, const std::function<void(uint32_t recno)>& visible);
    // The same, with each row's values as read (valid during the call).
    void ScanVisibleRows(uint32_t first, uint32_t last, const std::function<void(const Record& row)>& visible);

    struct Impl;

private:
    explicit Table(std::unique_ptr<Impl> impl);
    void ScanRows(uint32_t first, uint32_t last, const std::function<void(uint32_t recno, const char* row)>& visible);
    friend class Record;
    std::unique_ptr<Impl> d;
};

} // namespace tables
