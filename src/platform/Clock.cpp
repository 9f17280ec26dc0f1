#include "platform/Clock.h"

#include <ctime>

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

// localtime_r reads the zone's rules once; QDateTime looks at /etc/localtime again at every call.
QDate Clock::Today()
{
    if (Fixed().isValid())
        return Fixed().date();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return QDateTime::currentDateTime().date();
    return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

void Clock::Set(const QDateTime& fixed)
{
    Fixed() = fixed;
}

} // namespace platform
