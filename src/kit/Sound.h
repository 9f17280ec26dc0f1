#pragma once
// The click that precedes the actions and the default beep, through the desk.
namespace kit {

// Plays the "click" wave of the resource library without waiting; silent when it is missing or
// there is no audio device.
void Sound();
// The system's default beep (not the click).
void Beep();

} // namespace kit
