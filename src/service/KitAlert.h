#pragma once
// The programs' form of Conectar: its message in the GUI kit's attention box (one OK button).
// Header only, so that the service library itself does not depend on the kit.
#include "kit/MessageBoxes.h"
#include "service/Conectar.h"

namespace service {

inline AlertBox KitAttentionBox()
{
    return [](const std::string& text, const std::string& title) {
        kit::ShowAttention(QString::fromStdString(text), QString::fromStdString(title));
    };
}

inline bool Conectar(ServiceObjects& objects)
{
    return Conectar(objects, KitAttentionBox());
}

} // namespace service
