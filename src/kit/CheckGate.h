#pragma once
// Kit-internal: a field's check against the rest of the program's input.
//
// While a check runs, the user input for the windows that were open when it began is held (the
// check's own boxes are new windows and work as usual); painting and timers go on. When the check
// lets the focus go, the held input is delivered after the action that started the check, against
// the values the check left; when it refuses, the held input is dropped (mouse releases still
// arrive, so that no button stays down).
//
// While the focus is in a control with a leave check, a click that moves the focus runs the check
// from the control's focus-out, before the press reaches its target; a click posted by the program
// (which Qt delivers without moving the focus) and the accelerator of a control that takes the
// focus run it first here. A refused check drops them. A control that takes no focus acts without
// the check (never while one runs).
#include <functional>

class QEvent;
class QObject;
class QWidget;

namespace kit::gate {

// The check run before another control acts while `control` has the focus: given the control the
// mouse went down on (or null), true lets the action go. An empty function removes it.
void SetLeaveCheck(QWidget* control, std::function<bool(QWidget* pressed)> check);

// Runs `check` with the input held; `pressed` is the control the mouse went down on, if any: it
// reads as held down until its release arrives. Returns the check's result.
bool RunCheck(QWidget* pressed, const std::function<bool()>& check);

// True while a check runs.
bool Checking();

// The control the mouse went down on for the running check, while its release has not arrived.
bool PressedDuringCheck(const QWidget* control);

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

// The mouse press being delivered in `window` moved the focus and its check refused: the press and
// its release are not delivered.
void DropPressUnderWay(QWidget* window);

// Input held by the running check; Application::notify asks before Qt moves the focus for a click.
bool HoldsInput(QObject* receiver, QEvent* event);

} // namespace kit::gate
