#include "tracing/BloqueoFila.h"

#include "tables/Table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace tracing {

namespace {

constexpr int kPausaMs = 50;

// Waits one pause while window messages are processed (a plain pause without an application object).
void Pausa()
{
    if (!QCoreApplication::instance()) {
        QThread::msleep(kPausaMs);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(kPausaMs, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

bool BloqueaFila(tables::Table& tabla, std::chrono::milliseconds plazo)
{
    if (tabla.Lock())
        return true;
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < plazo.count()) {
        Pausa();
        if (tabla.Lock())
            return true;
    }
    return false;
}

} // namespace tracing
