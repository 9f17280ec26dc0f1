#pragma once

namespace platform {

// Waits while the program's pending messages keep being processed, so windows repaint; a plain sleep
// when there is no application object.
void WaitProcessingMessages(int milliseconds);

} // namespace platform
