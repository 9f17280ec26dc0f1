/*
 * WaitProcessingMessages runs a nested event loop that a single-shot timer quits, leaving out user
 * input events while any UserInputHeld is alive.
 */
#include "platform/Wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace platform {

namespace {

// A depth counter rather than a flag, so nested holders release input only when the outermost one
// ends.
int& HeldDepth()
{
    static int depth = 0;
    return depth;
}

} // namespace

UserInputHeld::UserInputHeld()
{
    ++HeldDepth();
}

UserInputHeld::~UserInputHeld()
{
    --HeldDepth();
}

bool IsUserInputHeld()
{
    return HeldDepth() > 0;
}

void WaitProcessingMessages(int milliseconds)
{
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    // Excluded input events are not dropped; they are handled by a later loop once the wait ends.
    loop.exec(IsUserInputHeld() ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
}

} // namespace platform
