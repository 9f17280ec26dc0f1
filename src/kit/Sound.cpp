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

} // namespace kit
