/*
 * Creates the two automation objects a service operation needs, dropping any earlier set first,
 * and reports a failed creation through the caller's alert.
 */
#include "service/Conectar.h"

#include "platform/AutomationObject.h"

namespace service {

namespace {

// One creation with one immediate retry; on the second failure, the alert.
template <class T>
std::unique_ptr<T> CreateWithRetry(const char* progId, const AlertBox& alert)
{
    std::uint32_t error = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The error of the last failed attempt is the one reported; a success on the second try
        // shows nothing.
        if (auto object = platform::ObjectFactory::CreateAs<T>(progId, error))
            return object;
    }
    if (alert)
        alert(std::string("Error en la creacion del objeto ") + progId + " : " + platform::AutomationErrorText(error),
              "Attention");
    return nullptr;
}

} // namespace

bool Conectar(ServiceObjects& objects, const AlertBox& alert)
{
    // Releasing first means a failure leaves Ready() false, never an old object beside a missing
    // one.
    objects.Release();
    objects.oHttp = CreateWithRetry<platform::HttpRequest>(kProgIdHttp, alert);
    if (!objects.oHttp)
        return false;
    objects.oXmlDoc = CreateWithRetry<platform::XmlDocument>(kProgIdXml, alert);
    return objects.oXmlDoc != nullptr;
}

} // namespace service
