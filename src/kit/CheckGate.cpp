#include "kit/CheckGate.h"

#include "platform/Wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSet>
#include <QWidget>

#include <deque>
#include <memory>
#include <optional>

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

bool IsLeftRelease(const QEvent* event)
{
    return event->type() == QEvent::MouseButtonRelease &&
           static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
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
    default:
        return false;
    }
}

bool IsWindowClose(const QEvent* event)
{
    return event->type() == QEvent::Close && event->spontaneous();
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
        if (Hold(receiver, event) || DropRefusedClick(receiver, event) || CompleteClick(receiver, event))
            return true;
        return CheckBeforeActing(receiver, event);
    }

    bool Hold(QObject* receiver, QEvent* event)
    {
        if (depth_ == 0)
            return false;
        if (IsWindowClose(event))
            return HoldClose(receiver, event);
        if (!IsHeldKind(event))
            return false;
        if (dropping_) {
            NoteDropped(event);
            return true;
        }
        if (receiver->isWidgetType()) {
            if (!heldWindows_.contains(static_cast<QWidget*>(receiver)->window()))
                return false;
        } else if (event->type() != QEvent::Shortcut) {
            return false;
        }
        if (IsLeftRelease(event))
            released_ = releaseHeld_ = true;
        held_.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
        return true;
    }

    // The close box of a held window: refused for now, done after an accepting check.
    bool HoldClose(QObject* receiver, QEvent* event)
    {
        if (!receiver->isWidgetType() || !heldWindows_.contains(static_cast<QWidget*>(receiver)->window()))
            return false;
        event->ignore();
        closeHeld_ = static_cast<QWidget*>(receiver)->window();
        return true;
    }

    void NoteDropped(const QEvent* event)
    {
        if (IsLeftRelease(event))
            released_ = releaseDropped_ = true;
    }

    // Held input that must not act: the user has not seen the box that comes, or answered it.
    void DiscardHeld(bool keepReleases)
    {
        std::erase_if(held_, [this, keepReleases](const HeldEvent& held) {
            if (keepReleases && held.event->type() == QEvent::MouseButtonRelease)
                return false;
            NoteDropped(held.event.get());
            return true;
        });
        if (!keepReleases)
            releaseHeld_ = false;
    }

    // Whether the release of the click that started the last check may still be read: after a box it
    // is lost, unless the button is still down.
    bool ReleaseToCome(bool realClick) const
    {
        if (releaseDropped_)
            return false;
        if (releaseHeld_ || !realClick)
            return true;
        return QGuiApplication::mouseButtons() & Qt::LeftButton;
    }

    bool DropRefusedClick(QObject* receiver, QEvent* event)
    {
        if (!receiver->isWidgetType() || (!dropPressIn_ && !dropReleaseIn_))
            return false;
        QWidget* window = static_cast<QWidget*>(receiver)->window();
        if (dropPressIn_ == window && IsPress(event)) {
            dropPressIn_ = nullptr;
            dropReleaseIn_ = ReleaseToCome(true) ? window : nullptr;
            return true;
        }
        if (dropReleaseIn_ == window) {
            if (IsLeftRelease(event)) {
                dropReleaseIn_ = nullptr;
                return true;
            }
            if (IsPress(event))
                dropReleaseIn_ = nullptr; // that release never came: a new click starts afresh
        }
        return false;
    }

    // The press of a click whose check showed a box that took its release: the click acts once.
    bool CompleteClick(QObject* receiver, QEvent* event)
    {
        if (!completeClickIn_ || !IsPress(event) || !receiver->isWidgetType() ||
            static_cast<QWidget*>(receiver)->window() != completeClickIn_)
            return false;
        completeClickIn_ = nullptr;
        QPointer<QObject> alive(receiver);
        Deliver(receiver, event);
        if (alive)
            SendRelease(receiver, *static_cast<QMouseEvent*>(event));
        return true;
    }

    void SendRelease(QObject* receiver, const QMouseEvent& press)
    {
        QMouseEvent release(QEvent::MouseButtonRelease, press.position(), press.scenePosition(),
                            press.globalPosition(), Qt::LeftButton, Qt::NoButton, press.modifiers());
        Deliver(receiver, &release);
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
            if (press && alive && ReleaseToCome(false))
                dropReleaseIn_ = target->window();
            return true;
        }
        if (!alive)
            return true;
        LeaveCheckedScope checked(left);
        if (press && taker != QApplication::focusWidget())
            taker->setFocus(Qt::MouseFocusReason);
        Deliver(receiver, event);
        if (press && alive && boxShown_ && !ReleaseToCome(false))
            SendRelease(receiver, *static_cast<QMouseEvent*>(event));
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
        released_ = releaseHeld_ = releaseDropped_ = false;
        boxShown_ = false;
        inputHeld_.emplace();
    }

    void End(bool accepted)
    {
        if (--depth_ > 0)
            return;
        inputHeld_.reset();
        pressed_ = nullptr;
        heldWindows_.clear();
        if (!accepted && boxShown_)
            DiscardHeld(true);
        if (QPointer<QWidget> window = std::exchange(closeHeld_, nullptr); window && accepted)
            QMetaObject::invokeMethod(window, [window] { window->close(); }, Qt::QueuedConnection);
        if (!held_.empty())
            QMetaObject::invokeMethod(this, [this] { Replay(); }, Qt::QueuedConnection);
    }

    // Reads what the window system has sent so far and drops its input.
    void DropPendingInput()
    {
        boxShown_ = true;
        DiscardHeld(false);
        const QScopedValueRollback dropping(dropping_, true);
        QGuiApplication::sync();
    }

    QHash<const QWidget*, std::function<bool(QWidget*)>> checks_;
    int depth_ = 0;
    std::optional<platform::UserInputHeld> inputHeld_;
    QSet<const QWidget*> heldWindows_;
    std::deque<HeldEvent> held_;
    QPointer<QWidget> pressed_;
    bool released_ = false;       // the left button's release was read during the check
    bool releaseHeld_ = false;    // ... and is held for later
    bool releaseDropped_ = false; // ... and was dropped
    bool boxShown_ = false;       // the check showed a box or dialog
    bool dropping_ = false;
    QPointer<QWidget> closeHeld_;
    const QWidget* leaveChecked_ = nullptr;
    QEvent* delivering_ = nullptr;
    QPointer<QWidget> dropPressIn_;
    QPointer<QWidget> dropReleaseIn_;
    QPointer<QWidget> completeClickIn_;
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

void BeforeModal()
{
    Gate* gate = ExistingGate();
    if (gate && gate->depth_ > 0 && !gate->dropping_)
        gate->DropPendingInput();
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

void PressUnderWayChecked(QWidget* window, bool accepted)
{
    Gate* gate = ExistingGate();
    if (!gate)
        return;
    if (!accepted)
        gate->dropPressIn_ = window;
    else if (gate->boxShown_ && !gate->ReleaseToCome(true))
        gate->completeClickIn_ = window;
    else
        return;
    // The press reaches the filter before any posted event; when no press was under way (a focus
    // move by another cause), the next click must not be lost.
    QMetaObject::invokeMethod(gate, [gate] {
        gate->dropPressIn_ = nullptr;
        gate->completeClickIn_ = nullptr;
    }, Qt::QueuedConnection);
}

bool HoldsInput(QObject* receiver, QEvent* event)
{
    Gate* gate = ExistingGate();
    return gate && gate->Hold(receiver, event);
}

} // namespace kit::gate
