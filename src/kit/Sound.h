#pragma once
// The click that precedes the actions, the default beep and the other sounds, through the desk.
#include <QString>

namespace kit {

// Plays the "click" wave of the resource library without waiting; silent when it is missing or
// there is no audio device.
void Sound();
// The system's default beep (not the click).
void Beep();
// Plays the wave `name` of the resource library to its end; the caller waits (the window repaints).
void PlaySoundToEnd(const QString& name);

} // namespace kit
