#pragma once
// Busy screens and the wait cursor.
//
// While a screen runs a pass of requests and lets the window process pending messages, its own
// buttons, keys, list clicks and cell edits are not acted on, nor is the window's close box; it still
// repaints, its progress bar moves and the pass's own message boxes work (they are other windows).
//
//   {
//       kit::BusyScreen busy(dialog.Window());   // or any widget of the screen
//       kit::WaitCursor wait;
//       for (...) { ...; meter.Step(); }      // kit::ProgressMeter: the bar and pending messages
//   }                                            // input acted on again
//
// Input that waited in the window system while a request blocked the screen is read, and dropped,
// when the screen's last BusyScreen ends: a second click on the button that started the pass does
// not start it again. The list control and every kit action (Dialog::OnClick, entry checks) ask
// IsBusy() as well.
class QWidget;

namespace kit {

class BusyScreen {
public:
    explicit BusyScreen(QWidget* anyWidgetOfTheScreen);
    ~BusyScreen();
    BusyScreen(const BusyScreen&) = delete;
    BusyScreen& operator=(const BusyScreen&) = delete;

private:
    QWidget* window_;
};

// True while the top-level window holding `widget` is busy.
bool IsBusy(const QWidget* widget);

// Lets the window repaint and handle pending messages (input of busy screens is dropped).
void ProcessPendingMessages();

// The hourglass from construction to destruction (nested ones keep it until the outermost ends).
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace kit
