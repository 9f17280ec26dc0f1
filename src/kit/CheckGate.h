#pragma once
// Kit-internal: a field's check against the rest of the program's input.
//
// While a check runs, the program reads no user input for the windows that were open when it began:
// the keys and clicks that arrive stay queued in the window system, in order, and are handled after
// the check, where the focus then is (the check's own boxes are new windows and work as usual);
// painting, timers and the window system's other messages go on. Input the program reads meanwhile
// by other roads (events it posted itself) is held and delivered after the check the same way. When
// a check shows a box or a dialog, the input queued before it is dropped, since the user has not
// seen it (a scanner's Enter must not answer a box); a refusing check that showed one also drops
// what was held after it. The close box of a held window closes it after an accepting check only.
//
// While the focus is in a control with a leave check, a click that moves the focus runs the check
// from the control's focus-out, before the press reaches its target; a click posted by the program
// (which Qt delivers without moving the focus) and the accelerator of a control that takes the
// focus run it first here. A refused check drops the click or accelerator that started it; an
// accepted one lets it act once, also when the check showed a box that swallowed the mouse's release.
// A control that takes no focus acts without the check (never while one runs).
#include <functional>

class QEvent;
class QObject;
class QWidget;

namespace kit::gate {

// The check run before another control acts while `control` has the focus: given the control the
// mouse went down on (or null), true lets the action go. An empty function removes it.
void SetLeaveCheck(QWidget* control, std::function<bool(QWidget* pressed)> check);

// Runs `check` with the input held; `pressed` is the control the mouse went down on, if any: it
// reads as held down until its release is read. Returns the check's result.
bool RunCheck(QWidget* pressed, const std::function<bool()>& check);

// True while a check runs.
bool Checking();

// The control the mouse went down on for the running check, while its release has not been read.
bool PressedDuringCheck(const QWidget* control);

// A box or dialog is about to show: while a check runs, the input queued before it is dropped.
void BeforeModal();

// While alive: the focus move under way from `control` has had its check.
class LeaveCheckedScope {
public:
    explicit LeaveCheckedScope(const QWidget* control);
    ~LeaveCheckedScope();
    LeaveCheckedScope(const LeaveCheckedScope&) = delete;
    LeaveCheckedScope& operator=(const LeaveCheckedScope&) = delete;

private:
    const QWidget* previous_;
};
bool LeaveChecked(const QWidget* control);

// The mouse press being delivered in `window` moved the focus and ran a check: refused, the press
// and its release are not delivered; accepted, the press acts as a click once.
void PressUnderWayChecked(QWidget* window, bool accepted);

// Input held by the running check; Application::notify asks before Qt moves the focus for a click.
bool HoldsInput(QObject* receiver, QEvent* event);

} // namespace kit::gate
