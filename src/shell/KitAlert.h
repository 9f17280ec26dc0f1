#pragma once
// The screens' form of Conectar: its message in the GUI kit's attention box (one OK button).
#include "kit/MessageBoxes.h"
#include "service/Conectar.h"

namespace shell {

inline service::AlertBox KitAttentionBox()
{
    return [](const std::string& text, const std::string& title) {
        kit::ShowAttention(QString::fromStdString(text), QString::fromStdString(title));
    };
}

inline bool Conectar(service::ServiceObjects& objects)
{
    return service::Conectar(objects, KitAttentionBox());
}

} // namespace shell
