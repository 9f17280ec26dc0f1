/*
 * A progress bar that throttles its repaints. Move records every position but shows it, and
 * processes pending messages, only once frame_ has passed since the last showing or when the bar
 * reaches its maximum. Show and MoveNow always show. shown_ times the last showing.
 */
#include "kit/ProgressMeter.h"

#include "kit/Busy.h"

#include <algorithm>

namespace kit {

void ProgressMeter::SetRange(int maximum)
{
    position_ = 0;
    // An invalid timer makes the next Move show at once.
    shown_.invalidate();
    if (!bar_)
        return;
    bar_->setRange(0, std::max(maximum, 1));
    bar_->setValue(0);
}

void ProgressMeter::Move(int position)
{
    position_ = position;
    // With a 100 ms frame, a move 30 ms after the last showing only records the position, unless
    // it lands exactly on the maximum.
    const bool end = bar_ && position_ == bar_->maximum();
    if (!end && shown_.isValid() && shown_.elapsed() < frame_.count())
        return;
    Show();
    ProcessPendingMessages();
}

void ProgressMeter::Show()
{
    shown_.start();
    if (bar_)
        bar_->setValue(std::clamp(position_, bar_->minimum(), bar_->maximum()));
}

void ProgressMeter::MoveNow(int position)
{
    position_ = position;
    Show();
    ProcessPendingMessages();
}

} // namespace kit
