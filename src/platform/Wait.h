#pragma once

namespace platform {

// Waits while the program's pending messages keep being processed, so windows repaint; a plain sleep
// when there is no application object. While user input is held (below), the keys and clicks that
// arrive meanwhile stay queued in the window system, in order, for the event loop after the wait.
void WaitProcessingMessages(int milliseconds);

// While alive, the waits of WaitProcessingMessages take no user input.
class UserInputHeld {
public:
    UserInputHeld();
    ~UserInputHeld();
    UserInputHeld(const UserInputHeld&) = delete;
    UserInputHeld& operator=(const UserInputHeld&) = delete;
};

// True while a UserInputHeld is alive.
bool IsUserInputHeld();

} // namespace platform
