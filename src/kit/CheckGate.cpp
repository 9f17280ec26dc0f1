#include "kit/CheckGate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <deque>
#include <memory>

namespace kit::gate {

namespace {

bool IsPress(const QEvent* event)
{
    return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
}

bool IsKey(const QEvent* event)
{
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

// The input a running check holds back.
bool IsHeldKind(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    case QEvent::Close:
        return event->spontaneous();
    default:
        return false;
    }
}

// The control a click on `widget` gives the focus to, as Qt chooses it (null: the focus stays).
QWidget* FocusTaker(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

struct HeldEvent {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
};

class Gate : public QObject {
public:
    explicit Gate(QObject* parent) : QObject(parent) { parent->installEventFilter(this); }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event == delivering_)
            return false;
        if (Hold(receiver, event) || DropRefusedClick(receiver, event))
            return true;
        return CheckBeforeActing(receiver, event);
    }

    bool Hold(QObject* receiver, QEvent* event)
    {
        if (depth_ == 0 || !IsHeldKind(event))
            return false;
        if (receiver->isWidgetType()) {
            if (!heldWindows_.contains(static_cast<QWidget*>(receiver)->window()))
                return false;
        } else if (event->type() != QEvent::Shortcut) {
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            released_ = true;
        held_.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
        return true;
    }

    bool DropRefusedClick(QObject* receiver, QEvent* event)
    {
        if (!receiver->isWidgetType() || (!dropPressIn_ && !dropReleaseIn_))
            return false;
        QWidget* window = static_cast<QWidget*>(receiver)->window();
        if (dropPressIn_ == window && IsPress(event)) {
            dropPressIn_ = nullptr;
            dropReleaseIn_ = window;
            return true;
        }
        if (dropReleaseIn_ == window) {
            if (event->type() == QEvent::MouseMove)
                return true;
            if (event->type() == QEvent::MouseButtonRelease) {
                dropReleaseIn_ = nullptr;
                return true;
            }
        }
        return false;
    }

    // While the focus is in a control with a leave check: a click that moves the focus but reaches
    // its control before Qt moves it (a click posted by the program), or the accelerator of a
    // control that takes the focus, runs the check first. A control that takes no focus (the main
    // window's bar) acts without it, as it always did.
    bool CheckBeforeActing(QObject* receiver, QEvent* event)
    {
        const bool press = IsPress(event);
        if (depth_ > 0 || (!press && event->type() != QEvent::Shortcut) || !receiver->isWidgetType())
            return false;
        QWidget* focus = QApplication::focusWidget();
        const auto found = checks_.constFind(focus);
        if (found == checks_.constEnd())
            return false;
        auto* target = static_cast<QWidget*>(receiver);
        if (target == focus || focus->isAncestorOf(target) || target->window() != focus->window())
            return false;
        QWidget* taker = press ? FocusTaker(target) : target;
        if (press && (!taker || taker == focus || event->spontaneous()))
            return false; // no focus move, or Qt moves the focus first and the focus-out checks
        if (!press && !(target->isEnabled() && (target->focusPolicy() & Qt::TabFocus)))
            return false;
        const std::function<bool(QWidget*)> check = found.value();
        QPointer<QObject> alive(receiver);
        QPointer<QWidget> left(focus);
        if (!check(press ? target : nullptr)) {
            if (press && alive)
                dropReleaseIn_ = target->window();
            return true;
        }
        if (!alive)
            return true;
        LeaveCheckedScope checked(left);
        if (press && taker != QApplication::focusWidget())
            taker->setFocus(Qt::MouseFocusReason);
        Deliver(receiver, event);
        return true;
    }

    void Deliver(QObject* receiver, QEvent* event)
    {
        QEvent* previous = delivering_;
        delivering_ = event;
        QCoreApplication::sendEvent(receiver, event);
        delivering_ = previous;
    }

    void Replay()
    {
        while (depth_ == 0 && !held_.empty()) {
            HeldEvent next = std::move(held_.front());
            held_.pop_front();
            if (!next.receiver)
                continue;
            QObject* target = next.receiver;
            if (IsKey(next.event.get())) {
                if (QWidget* focus = QApplication::focusWidget())
                    target = focus;
            } else if (IsPress(next.event.get()) && target->isWidgetType()) {
                QWidget* focus = QApplication::focusWidget();
                QWidget* taker = FocusTaker(static_cast<QWidget*>(target));
                if (taker && taker != focus && !checks_.contains(focus))
                    taker->setFocus(Qt::MouseFocusReason);
                if (!next.receiver)
                    continue;
            }
            QCoreApplication::sendEvent(target, next.event.get());
        }
    }

    void Begin(QWidget* pressed)
    {
        if (depth_++ > 0)
            return;
        heldWindows_.clear();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                heldWindows_.insert(window);
        pressed_ = pressed;
        released_ = false;
    }

    void End(bool accepted)
    {
        if (--depth_ > 0)
            return;
        pressed_ = nullptr;
        heldWindows_.clear();
        if (!accepted)
            std::erase_if(held_, [](const HeldEvent& held) {
                return held.event->type() != QEvent::MouseButtonRelease;
            });
        if (!held_.empty())
            QMetaObject::invokeMethod(this, [this] { Replay(); }, Qt::QueuedConnection);
    }

    QHash<const QWidget*, std::function<bool(QWidget*)>> checks_;
    int depth_ = 0;
    QSet<const QWidget*> heldWindows_;
    std::deque<HeldEvent> held_;
    QPointer<QWidget> pressed_;
    bool released_ = false;
    const QWidget* leaveChecked_ = nullptr;
    QEvent* delivering_ = nullptr;
    QPointer<QWidget> dropPressIn_;
    QPointer<QWidget> dropReleaseIn_;
};

QPointer<Gate>& GateOfTheProgram()
{
    static QPointer<Gate> gate;
    return gate;
}

// The gate, made with the first check (never from inside event delivery: making it sends events).
Gate* TheGate()
{
    QPointer<Gate>& gate = GateOfTheProgram();
    if (!gate && QCoreApplication::instance())
        gate = new Gate(QCoreApplication::instance());
    return gate;
}

Gate* ExistingGate()
{
    return GateOfTheProgram();
}

} // namespace

void SetLeaveCheck(QWidget* control, std::function<bool(QWidget* pressed)> check)
{
    if (!check) {
        if (Gate* gate = ExistingGate())
            gate->checks_.remove(control);
        return;
    }
    Gate* gate = TheGate();
    if (!gate || !control)
        return;
    if (!gate->checks_.contains(control))
        QObject::connect(control, &QObject::destroyed, gate, [gate, control] { gate->checks_.remove(control); });
    gate->checks_.insert(control, std::move(check));
}

bool RunCheck(QWidget* pressed, const std::function<bool()>& check)
{
    Gate* gate = TheGate();
    if (!gate)
        return check();
    gate->Begin(pressed);
    bool accepted = false;
    try {
        accepted = check();
    } catch (...) {
        gate->End(false);
        throw;
    }
    gate->End(accepted);
    return accepted;
}

bool Checking()
{
    const Gate* gate = ExistingGate();
    return gate && gate->depth_ > 0;
}

bool PressedDuringCheck(const QWidget* control)
{
    const Gate* gate = ExistingGate();
    return gate && control && gate->depth_ > 0 && gate->pressed_ == control && !gate->released_;
}

LeaveCheckedScope::LeaveCheckedScope(const QWidget* control)
{
    Gate* gate = ExistingGate();
    previous_ = gate ? gate->leaveChecked_ : nullptr;
    if (gate)
        gate->leaveChecked_ = control;
}

LeaveCheckedScope::~LeaveCheckedScope()
{
    if (Gate* gate = ExistingGate())
        gate->leaveChecked_ = previous_;
}

bool LeaveChecked(const QWidget* control)
{
    const Gate* gate = ExistingGate();
    return gate && control && gate->leaveChecked_ == control;
}

void DropPressUnderWay(QWidget* window)
{
    Gate* gate = ExistingGate();
    if (!gate)
        return;
    gate->dropPressIn_ = window;
    // The press reaches the filter before any posted event; when no press was under way (a focus
    // move by another cause), the next click must not be lost.
    QMetaObject::invokeMethod(gate, [gate] { gate->dropPressIn_ = nullptr; }, Qt::QueuedConnection);
}

bool HoldsInput(QObject* receiver, QEvent* event)
{
    Gate* gate = ExistingGate();
    return gate && gate->Hold(receiver, event);
}

} // namespace kit::gate
