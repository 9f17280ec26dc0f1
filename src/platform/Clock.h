#pragma once
#include <QDateTime>

namespace platform {

// The one clock of a program. Tests set a fixed moment; production reads the system clock.
class Clock {
public:
    static QDateTime Now();
    // Today's local date. Cheap enough for every row written: it does not look at the time zone's file again.
    static QDate Today();
    // A valid moment fixes the clock; an invalid one returns it to the system time.
    static void Set(const QDateTime& fixed);

private:
    static QDateTime& Fixed();
};

} // namespace platform
