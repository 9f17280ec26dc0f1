/*
 * Hands each sound call to the current desk, so a test desk records it.
 */
#include "kit/Sound.h"

#include "kit/Desk.h"

namespace kit {

void Sound()
{
    CurrentDesk().Click();
}

void Beep()
{
    CurrentDesk().Beep();
}

void PlaySoundToEnd(const QString& name)
{
    CurrentDesk().PlaySound(name);
}

} // namespace kit
