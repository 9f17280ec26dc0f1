#pragma once
// The desktop's date and time settings, opened by a click on the status bar's date or clock.
#include <QString>

namespace kit {

// Starts the first date and time settings program of the desktop found on PATH (GNOME, KDE Plasma,
// Cinnamon), without waiting for it. False with *error set (in the user's words) when none is
// installed or it cannot start.
bool OpenDateTimeSettings(QString* error = nullptr);

} // namespace kit
