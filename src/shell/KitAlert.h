#pragma once
// The screens' form of Conectar (its message in the GUI kit's attention box, one OK button) and
// their send-failure box.
#include "kit/MessageBoxes.h"
#include "service/Conectar.h"
#include "service/SendFailure.h"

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

// The send-failure box of every screen: SendFailureText's message in a warning box titled " ERROR".
inline void MuestraFallaEnvio(const service::Reply& falla,
                              const service::FailureMessage& mensaje = service::kSinConexionTraza)
{
    kit::ShowAlert(QString::fromStdString(service::SendFailureText(falla, mensaje)), QStringLiteral(" ERROR"));
}

} // namespace shell
