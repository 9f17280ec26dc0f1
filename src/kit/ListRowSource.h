#pragma once
// What the table mode of the list control needs from storage. ListTableSource implements it over an
// open table of the table engine; tests may implement it in memory.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

namespace kit {

// One physical row: its record number and field values by field index.
struct ListRecord {
    qint64 recno = 0;
    QVariantList values;
    QVariant value(int field) const { return field >= 0 && field < values.size() ? values[field] : QVariant(); }
};

class ListRowSource {
public:
    virtual ~ListRowSource() = default;

    // Physical rows, deleted and filtered ones included.
    virtual qint64 recordCount() = 0;
    virtual int fieldIndex(const QString& name) const = 0; // -1 when absent
    virtual int fieldWidth(int field) const = 0;

    // Calls visible(recno) for every row shown to the user (not hidden as deleted, passing the filter)
    // with first <= recno <= last, in order.
    virtual void scanVisible(qint64 first, qint64 last, const std::function<void(qint64 recno)>& visible) = 0;
    // Reads one physical row without moving the table's current row. False on failure.
    virtual bool read(qint64 recno, ListRecord& out) = 0;
    // Stores a value into a field of a row under that row's lock. False when the lock is refused or
    // the write fails (error says why); the row then keeps its value.
    virtual bool write(qint64 recno, int field, const QVariant& value, QString* error) = 0;
    // The table's current row follows the list's current row.
    virtual void moveTo(qint64 recno) = 0;
};

} // namespace kit
