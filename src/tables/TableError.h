#pragma once
#include <QString>
#include <stdexcept>

namespace tables {

// The one error of the table engine. what() is UTF-8 and names the file where one is involved;
// the original OS error text (strerror) is kept in the message.
class TableError : public std::runtime_error {
public:
    enum class Kind {
        InUse,        // held by another open (exclusive open refused, or the file is opened exclusively)
        AccessDenied, // the file system refused the access
        NotFound,     // no such file
        Damaged,      // short or inconsistent header, record length, truncated record
        LockRequired, // write or delete of an unlocked row of a shared table: "Lock required"
        NotOpen,      // alias or area not in use
        AliasInUse,   // re-opening an open alias
        Io,           // any other system error
        Usage,        // a call that makes no sense (unknown field, pack of a shared table, value overflow)
    };

    TableError(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString()), kind_(kind), message_(message) {}

    Kind kind() const { return kind_; }
    QString message() const { return message_; }

private:
    Kind kind_;
    QString message_;
};

// The system's text of an errno value, as the messages carry it.
QString ErrnoText(int err);

} // namespace tables
