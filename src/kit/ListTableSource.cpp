/*
 * Adapts the list's row source calls to the table engine, catching every TableError. Counts,
 * scans, reads and moves report it through reportError and return zero, false or a partial scan. A
 * write instead returns the error's message to its caller. KeepPlace restores the table's current
 * row after a write, whether it succeeded or not.
 */
#include "kit/ListTableSource.h"

#include "kit/Guarded.h"
#include "tables/Table.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <climits>

namespace kit {

namespace {

// Puts the table's current row back when a write is done with it.
class KeepPlace {
public:
    // Remembers the current row on construction and goes back to it on destruction. An error there
    // is reported rather than thrown, because it is raised inside a destructor.
    explicit KeepPlace(ListTableSource& source) : source_(source), recno_(source.table().RecNo()) {}
    ~KeepPlace()
    {
        try {
            source_.table().GoTo(recno_);
        } catch (const tables::TableError& error) {
            source_.reportError(error);
        }
    }
    KeepPlace(const KeepPlace&) = delete;
    KeepPlace& operator=(const KeepPlace&) = delete;

private:
    ListTableSource& source_;
    uint32_t recno_;
};

} // namespace

void ListTableSource::reportError(const tables::TableError& error)
{
    const QString text = error.message();
    // Only a repeat of the last reported message is suppressed; two errors taking turns are each
    // reported every time.
    if (text == reported_)
        return;
    reported_ = text;
    const QString where = QStringLiteral("list of ") + table_.Path();
    qWarning("%s: %s", qPrintable(where), qPrintable(text));
    // After the event that met it: never from inside a paint or a model call.
    if (auto* application = QCoreApplication::instance())
        QTimer::singleShot(0, application, [text, where] { HandleError(text, where); });
}

qint64 ListTableSource::recordCount()
{
    try {
        return table_.RecCount();
    } catch (const tables::TableError& error) {
        reportError(error);
        return 0;
    }
}

int ListTableSource::fieldIndex(const QString& name) const
{
    return table_.FieldIndex(name);
}

int ListTableSource::fieldWidth(int field) const
{
    return field >= 0 && field < table_.FieldCount() ? table_.Field(field).length : 0;
}

void ListTableSource::scanVisible(qint64 first, qint64 last, const std::function<void(qint64)>& visible)
{
    // Empty ranges return before touching the table. The bounds are clamped to the table's 32-bit
    // record numbers.
    if (last < 1 || first > last)
        return;
    try {
        // The table decides what shows (deleted rows, its filter), reading the range in large blocks.
        table_.ScanVisible(uint32_t(std::clamp<qint64>(first, 1, UINT32_MAX)),
                           uint32_t(std::min<qint64>(last, UINT32_MAX)), [&visible](uint32_t recno) { visible(recno); });
    } catch (const tables::TableError& error) {
        reportError(error); // the rows before it show
    }
}

bool ListTableSource::read(qint64 recno, ListRecord& out)
{
    try {
        // Values are taken for every field in field order, so field indexes address them directly.
        const tables::Record record = table_.Read(uint32_t(recno));
        out.recno = recno;
        out.values.clear();
        const int count = table_.FieldCount();
        out.values.reserve(count);
        for (int i = 0; i < count; ++i)
            out.values.append(record.Get(i));
        return true;
    } catch (const tables::TableError& error) {
        reportError(error);
        return false;
    }
}

bool ListTableSource::write(qint64 recno, int field, const QVariant& value, QString* error)
{
    // The KeepPlace is built before the try block so the current row is restored on every path
    // out, lock refusal and errors included.
    KeepPlace keep(*this);
    try {
        table_.GoTo(uint32_t(recno));
        // Lock refusal is not an exception: it returns false with a message in error, and the
        // field is not written.
        if (!table_.Lock()) {
            if (error)
                *error = QStringLiteral("Record %1 of %2 is locked by another user").arg(recno).arg(table_.Alias());
            return false;
        }
        table_.Put(field, value);
        table_.Commit();
        return true;
    } catch (const tables::TableError& e) {
        if (error)
            *error = e.message();
        return false;
    }
}

void ListTableSource::moveTo(qint64 recno)
{
    try {
        table_.GoTo(uint32_t(recno));
    } catch (const tables::TableError& error) {
        reportError(error);
    }
}

} // namespace kit
