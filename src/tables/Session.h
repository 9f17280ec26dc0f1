#pragma once
// The work areas of one program: tables open under their aliases, one of them current.
//     tables::Session s;                                 // quorvane; bristane: s.SetHideDeleted(false)
//     if (tables::Table* t = s.Open(path, tables::OpenMode::Shared)) { ... }
//     s.Use("MXTRAZA").GoTop();                          // throws when MXTRAZA is not open
#include "tables/Table.h"

#include <QFileInfo>
#include <map>

namespace tables {

class Session {
public:
    explicit Session(TableOptions defaults = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens in the lowest free area and makes it current; alias defaults to the upper-case file name.
    // An open refused because the file is in use elsewhere or access is denied sets NetErr() and
    // returns nullptr, the table staying closed. Any other failure throws TableError (a missing
    // file: NotFound; an alias already open: AliasInUse). A successful open clears NetErr().
    // The tables opened here share the flag: an Append whose lock stays refused sets it (and adds
    // no row), one that succeeds clears it.
    Table* Open(const QString& path, OpenMode mode = OpenMode::Shared, const QString& alias = {});
    bool NetErr() const { return *netErr_; }

    Table& Use(QAnyStringView alias);    // throws TableError(NotOpen) when not open
    Table* Find(QAnyStringView alias);   // nullptr when not open
    int Area(QAnyStringView alias) const; // 0 when not open
    Table& Current();                    // throws TableError(NotOpen) when the current area is empty
    int CurrentArea() const { return current_; }
    void Select(int area);

    void Close(QAnyStringView alias); // writes changes and releases locks; no-op when not open
    void CloseArea(int area);
    void CloseAll(); // closes every area; throws the first write failure once all are closed

    const TableOptions& Defaults() const { return defaults_; } // netErr: this session's flag
    void SetHideDeleted(bool hide); // applies to open tables and later opens

private:
    TableOptions defaults_;
    std::map<int, std::unique_ptr<Table>> areas_;
    std::map<int, QString> aliases_;
    int current_ = 1;
    std::shared_ptr<bool> netErr_;
};

} // namespace tables
