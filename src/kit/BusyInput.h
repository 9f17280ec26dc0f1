#pragma once
// Kit-internal: whether `event` is input for a busy window and must be dropped.
class QObject;
class QEvent;

namespace kit {
bool IsBusyInput(QObject* receiver, QEvent* event);
}
