#pragma once
#include "platform/HttpRequest.h"
#include "platform/XmlDocument.h"

#include <functional>
#include <memory>
#include <string>

namespace service {

class CopyFiles;
class ReplySorter;

// The two objects every request of one operation goes through (`oHttp`, `oXmlDoc`).
struct ServiceObjects {
    std::unique_ptr<platform::HttpRequest> oHttp;
    std::unique_ptr<platform::XmlDocument> oXmlDoc;
    std::shared_ptr<ReplySorter> replySorter; // made by the first exchange, kept for the next
    std::shared_ptr<CopyFiles> copyFiles;     // the same: the copy files, kept open

    bool Ready() const { return oHttp && oXmlDoc; }
    void Release()
    {
        oHttp.reset();
        oXmlDoc.reset();
        replySorter.reset();
        copyFiles.reset();
    }
};

// Shows an alert box (one OK button) with the given text and title. Each program passes
// its GUI kit's alert box; tests pass a recorder.
using AlertBox = std::function<void(const std::string& text, const std::string& title)>;

inline constexpr const char* kProgIdHttp = "Microsoft.XMLHTTP";
inline constexpr const char* kProgIdXml = "MSXML2.DOMDocument";

// Creates `oHttp` then `oXmlDoc`, each with one immediate retry. When an object cannot be
// made, shows "Error en la creacion del objeto <ProgID> : <error>" titled "Attention" and
// returns false (the XML object is not attempted when the HTTP one failed).
bool Conectar(ServiceObjects& objects, const AlertBox& alert);

} // namespace service
