/*
 * Locks a table row with a bounded retry. It makes one immediate try, then retries every 50 ms
 * until the deadline, keeping the window's messages flowing meanwhile.
 */
#include "tracing/BloqueoFila.h"

#include "platform/Wait.h"
#include "tables/Table.h"

#include <QElapsedTimer>

namespace tracing {

namespace {

constexpr int kPausaMs = 50;

} // namespace

bool BloqueaFila(tables::Table& tabla, std::chrono::milliseconds plazo)
{
    if (tabla.Lock())
        return true;
    QElapsedTimer reloj;
    reloj.start();
    // A zero or negative plazo leaves only the first attempt.
    while (reloj.elapsed() < plazo.count()) {
        platform::WaitProcessingMessages(kPausaMs);
        if (tabla.Lock())
            return true;
    }
    return false;
}

} // namespace tracing
