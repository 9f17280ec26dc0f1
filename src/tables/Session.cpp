/*
 * Keeps open tables by work area number, each with an uppercased alias, and tracks the current
 * area. Open takes the lowest free area number and makes it current; the other calls find a table
 * by alias or area. Every table opened through the session shares one network-error flag with it,
 * set when an open is refused as in use or access denied and cleared when an open succeeds.
 * CloseAll closes every area even when some fail.
 */
#include "tables/Session.h"

#include <exception>

namespace tables {

// The flag is placed in the defaults, so each table opened with them holds the same flag.
Session::Session(TableOptions defaults) : defaults_(std::move(defaults)), netErr_(std::make_shared<bool>(false))
{
    defaults_.netErr = netErr_;
}

Session::~Session()
{
    areas_.clear(); // each table writes its changes and releases its locks
}

Table* Session::Open(const QString& path, OpenMode mode, const QString& alias)
{
    const QString resolved = Table::Resolve(path, defaults_.io);
    // Without an alias, the name is the uppercased base name of the resolved path, or of the path
    // when it does not resolve: "/data/clientes.dbf" gives "CLIENTES".
    QString name = alias.isEmpty() ? QFileInfo(resolved.isEmpty() ? path : resolved).completeBaseName().toUpper()
                                   : alias.toUpper();
    // Area returns 0 when no area has the name; areas are numbered from 1.
    if (Area(name) != 0)
        throw TableError(TableError::Kind::AliasInUse, QStringLiteral("Alias %1 is already in use").arg(name));
    std::unique_ptr<Table> table;
    try {
        table = Table::Open(path, mode, defaults_);
    } catch (const TableError& e) {
        // A table in use or refused is not an exception to the caller: Open returns nullptr with
        // the flag set. Other errors propagate and leave the flag as it was.
        if (e.kind() == TableError::Kind::InUse || e.kind() == TableError::Kind::AccessDenied) {
            *netErr_ = true;
            return nullptr;
        }
        throw;
    }
    *netErr_ = false;
    // The lowest unused area number: with areas 1 and 3 open, the new table takes 2.
    int area = 1;
    while (areas_.count(area))
        ++area;
    aliases_[area] = name;
    Table* raw = table.get();
    areas_[area] = std::move(table);
    current_ = area;
    return raw;
}

Table& Session::Use(QAnyStringView alias)
{
    if (Table* t = Find(alias))
        return *t;
    throw TableError(TableError::Kind::NotOpen, QStringLiteral("Alias %1 is not in use").arg(alias.toString()));
}

Table* Session::Find(QAnyStringView alias)
{
    const int area = Area(alias);
    // An area found in aliases_ always has its table in areas_.
    return area ? areas_[area].get() : nullptr;
}

int Session::Area(QAnyStringView alias) const
{
    // A linear, case-insensitive scan, so aliases match whatever case the caller uses.
    for (const auto& [area, name] : aliases_)
        if (QAnyStringView::compare(alias, name, Qt::CaseInsensitive) == 0)
            return area;
    return 0;
}

Table& Session::Current()
{
    auto it = areas_.find(current_);
    if (it == areas_.end())
        throw TableError(TableError::Kind::NotOpen, QStringLiteral("Work area %1 is not in use").arg(current_));
    return *it->second;
}

void Session::Select(int area)
{
    // The area is not checked here; Current throws later when it holds no table.
    current_ = area;
}

void Session::Close(QAnyStringView alias)
{
    CloseArea(Area(alias));
}

void Session::CloseArea(int area)
{
    auto it = areas_.find(area);
    if (it == areas_.end())
        return;
    // The table is removed from both maps before Close, so the area and its alias are free even
    // when Close throws.
    std::unique_ptr<Table> table = std::move(it->second);
    areas_.erase(it);
    aliases_.erase(area);
    table->Close();
}

void Session::CloseAll()
{
    // The area numbers are copied first because CloseArea erases from areas_.
    std::vector<int> open;
    for (const auto& [area, table] : areas_)
        open.push_back(area);
    // Every area is closed even when one of them fails to write its changes; the first error follows.
    std::exception_ptr first;
    for (int area : open) {
        try {
            CloseArea(area);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void Session::SetHideDeleted(bool hide)
{
    // The setting is kept for later opens and applied to every open table.
    defaults_.hideDeleted = hide;
    for (auto& [area, table] : areas_)
        table->SetHideDeleted(hide);
}

} // namespace tables
