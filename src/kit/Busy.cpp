#include "kit/Busy.h"

#include "kit/BusyInput.h"
#include "kit/Desk.h"
#include "platform/Wait.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <exception>

namespace kit {

namespace {

QHash<const QWidget*, int>& BusyWindows()
{
    static QHash<const QWidget*, int> windows;
    return windows;
}

int& WaitDepth()
{
    static int depth = 0;
    return depth;
}

bool IsInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    case QEvent::Close:
        return event->spontaneous();
    default:
        return false;
    }
}

// Drops the input of busy windows for programs that do not run kit::Application.
class BusyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* receiver, QEvent* event) override { return IsBusyInput(receiver, event); }
};

void EnsureFilter()
{
    static QPointer<BusyFilter> filter;
    if (!filter && QCoreApplication::instance()) {
        filter = new BusyFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
}

} // namespace

bool IsBusyInput(QObject* receiver, QEvent* event)
{
    if (BusyWindows().isEmpty() || !IsInput(event) || !receiver->isWidgetType())
        return false;
    if (!IsBusy(static_cast<QWidget*>(receiver)))
        return false;
    // A close event that is merely dropped stays accepted and the window would close all the same.
    if (event->type() == QEvent::Close)
        event->ignore();
    return true;
}

BusyScreen::BusyScreen(QWidget* anyWidgetOfTheScreen)
    : window_(anyWidgetOfTheScreen ? anyWidgetOfTheScreen->window() : nullptr)
{
    EnsureFilter();
    if (window_)
        ++BusyWindows()[window_];
}

BusyScreen::~BusyScreen()
{
    if (!window_)
        return;
    auto found = BusyWindows().find(window_);
    if (found == BusyWindows().end())
        return;
    if (found.value() == 1 && std::uncaught_exceptions() == 0) {
        // What the user did while a request blocked the screen reaches the program only now: it is
        // read while the screen is still busy, so that none of it acts on the screen afterwards.
        QGuiApplication::sync();
        found = BusyWindows().find(window_);
        if (found == BusyWindows().end())
            return;
    }
    if (--found.value() <= 0)
        BusyWindows().erase(found);
}

bool IsBusy(const QWidget* widget)
{
    if (!widget || BusyWindows().isEmpty())
        return false;
    return BusyWindows().contains(widget->window());
}

void ProcessPendingMessages()
{
    QCoreApplication::processEvents(platform::IsUserInputHeld() ? QEventLoop::ExcludeUserInputEvents
                                                                : QEventLoop::AllEvents);
}

WaitCursor::WaitCursor()
{
    if (WaitDepth()++ == 0)
        CurrentDesk().SetWaitCursor(true);
}

WaitCursor::~WaitCursor()
{
    if (--WaitDepth() == 0)
        CurrentDesk().SetWaitCursor(false);
}

} // namespace kit
