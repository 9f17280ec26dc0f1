#include "platform/Clock.h"

namespace platform {

QDateTime& Clock::Fixed()
{
    static QDateTime fixed;
    return fixed;
}

QDateTime Clock::Now()
{
    return Fixed().isValid() ? Fixed() : QDateTime::currentDateTime();
}

void Clock::Set(const QDateTime& fixed)
{
    Fixed() = fixed;
}

} // namespace platform
