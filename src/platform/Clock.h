#pragma once
#include <QDateTime>

namespace platform {

// The one clock of a program. Tests set a fixed moment; production reads the system clock.
class Clock {
public:
    static QDateTime Now();
    static QDate Today() { return Now().date(); }
    // A valid moment fixes the clock; an invalid one returns it to the system time.
    static void Set(const QDateTime& fixed);

private:
    static QDateTime& Fixed();
};

} // namespace platform
