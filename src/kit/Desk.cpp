/*
 * Holds a pointer to the desk installed by the innermost DeskScope, and otherwise falls back to
 * one RealDesk created on first use. Scopes chain through the previous pointer each one saves, so
 * they must end in reverse order of creation.
 */
#include "kit/Desk.h"

#include "kit/RealDesk.h"

namespace kit {

namespace {
// A function-local static, so the pointer is initialised before its first use, whatever the order
// of static initialisation.
Desk*& InstalledDesk()
{
    static Desk* installed = nullptr;
    return installed;
}
} // namespace

QString DefaultTitle(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Information: return QStringLiteral("Information");
    case BoxKind::Alert: return QStringLiteral("Alert");
    case BoxKind::Stop: return QStringLiteral("Stop");
    case BoxKind::YesNo:
    case BoxKind::NoYes: return QStringLiteral("Select an option");
    case BoxKind::Attention: return QStringLiteral("Attention");
    case BoxKind::ErrorReport: return QStringLiteral("Error");
    }
    return {};
}

bool IsQuestion(BoxKind kind)
{
    return kind == BoxKind::YesNo || kind == BoxKind::NoYes || kind == BoxKind::ErrorReport;
}

Desk& CurrentDesk()
{
    if (Desk* installed = InstalledDesk())
        return *installed;
    static RealDesk real;
    return real;
}

DeskScope::DeskScope(Desk& desk) : previous_(InstalledDesk())
{
    InstalledDesk() = &desk;
}

DeskScope::~DeskScope()
{
    InstalledDesk() = previous_;
}

} // namespace kit
