#include "platform/Clock.h"

#include <QByteArray>
#include <ctime>

#include <gtest/gtest.h>

using platform::Clock;

namespace {

// Sets a time zone for one test and puts the old one back.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool had_;
    QByteArray old_;
};

} // namespace

// At any hour, one of the first two zones is on another date than UTC, so a date taken in UTC fails there.
// The zones are written out and need no zone files.
TEST(Clock, TodayIsTheLocalDateInTheZoneSet)
{
    for (const char* zone : {"<+14>-14", "<-12>12", "<-03>3"}) {
        SCOPED_TRACE(zone);
        ZoneScope scope(zone);
        QDate before, today, after;
        do {
            before = QDateTime::currentDateTime().date();
            today = Clock::Today();
            after = QDateTime::currentDateTime().date();
        } while (before != after);
        EXPECT_EQ(today, before);
    }
}

TEST(Clock, AFixedMomentGivesItsDateUntilReleased)
{
    Clock::Set(QDateTime(QDate(2001, 2, 3), QTime(23, 59, 59)));
    EXPECT_EQ(Clock::Today(), QDate(2001, 2, 3));
    EXPECT_EQ(Clock::Now(), QDateTime(QDate(2001, 2, 3), QTime(23, 59, 59)));
    Clock::Set({});
    EXPECT_NE(Clock::Today(), QDate(2001, 2, 3));
}
