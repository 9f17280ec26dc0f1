#pragma once
// The list's row source over an open table of the table engine. The table decides what is shown
// (deleted rows hidden as the table says, its filter) and finds the shown rows reading large blocks of
// rows at once; scans and reads leave the table's current row where it was, and a write puts it back.
// A write locks the row (the table releases its other row locks) and keeps the lock until another row
// is locked or the table closes.
// A table error met while listing (a damaged or vanished file) is not shown as fewer or no rows
// alone: it is logged and goes to the default error handler once, after the event that met it.
#include "kit/ListRowSource.h"

namespace tables {
class Table;
class TableError;
} // namespace tables

namespace kit {

class ListTableSource : public ListRowSource {
public:
    explicit ListTableSource(tables::Table& table) : table_(table) {}

    tables::Table& table() const { return table_; }

    qint64 recordCount() override;
    int fieldIndex(const QString& name) const override;
    int fieldWidth(int field) const override;
    void scanVisible(qint64 first, qint64 last, const std::function<void(qint64)>& visible) override;
    bool read(qint64 recno, ListRecord& out) override;
    bool write(qint64 recno, int field, const QVariant& value, QString* error) override;
    void moveTo(qint64 recno) override;

    // Logs the error and hands it to the default error handler, unless it was the last one handed.
    void reportError(const tables::TableError& error);

private:
    tables::Table& table_;
    QString reported_;
};

} // namespace kit
