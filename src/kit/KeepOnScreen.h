#pragma once
// Modal windows that never leave the screen.
//
// A modal screen, message box or file dialog has no minimise box. Some window managers show one all
// the same, and minimising there takes the owner with it: with no panel to bring them back, the
// program would be gone. While the modal window is shown, a minimise of it or of any window it is
// modal over is undone at once.
class QWidget;

namespace kit {

// Drops the minimise box of `modal` and keeps it and its owners on screen while it is shown.
void KeepOnScreen(QWidget* modal);

} // namespace kit
