#include "service/Exchange.h"

#include "service/Copies.h"
#include "service/RequestText.h"
#include "service/XmlGet.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>

namespace service {

namespace {

struct XmlCharFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

bool IsSoapElement(xmlNodePtr node, const char* localName)
{
    return node && node->type == XML_ELEMENT_NODE && node->ns && node->ns->href
        && std::strcmp(reinterpret_cast<const char*>(node->ns->href), kSoapEnvelopeNs) == 0
        && std::strcmp(reinterpret_cast<const char*>(node->name), localName) == 0;
}

xmlNodePtr FirstChild(xmlNodePtr parent, const char* localName, bool soapNamespace)
{
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (soapNamespace ? IsSoapElement(child, localName)
                          : std::strcmp(reinterpret_cast<const char*>(child->name), localName) == 0)
            return child;
    }
    return nullptr;
}

std::string Content(xmlNodePtr node)
{
    std::unique_ptr<xmlChar, XmlCharFree> text(xmlNodeGetContent(node));
    return text ? std::string(reinterpret_cast<const char*>(text.get())) : std::string();
}

Reply Failure(std::string detail, std::string text = {})
{
    Reply reply;
    reply.outcome = Outcome::SendFailure;
    reply.text = std::move(text);
    reply.detail = std::move(detail);
    return reply;
}

} // namespace

Reply SortReply(std::string text)
{
    ReplySorter sorter;
    return sorter.Sort(std::move(text));
}

Reply ReplySorter::Sort(std::string text)
{
    if (IsBlank(text))
        return Failure("respuesta vacía", std::move(text));
    const platform::XmlDocHandle doc = reader_.Read(text, XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    switch (reader_.LastFailure()) {
    case platform::XmlReader::Failure::None: break;
    case platform::XmlReader::Failure::TooLong: return Failure("respuesta demasiado grande", std::move(text));
    case platform::XmlReader::Failure::NoMemory: return Failure("sin memoria para leer la respuesta", std::move(text));
    default: return Failure("la respuesta no es XML: " + reader_.LastError(), std::move(text));
    }
    xmlNodePtr envelope = xmlDocGetRootElement(doc.get());
    if (!IsSoapElement(envelope, "Envelope"))
        return Failure("la respuesta no es un sobre SOAP", std::move(text));
    xmlNodePtr body = FirstChild(envelope, "Body", true);
    if (!body)
        return Failure("el sobre SOAP no tiene Body", std::move(text));

    Reply reply;
    if (xmlNodePtr fault = FirstChild(body, "Fault", true)) {
        reply.outcome = Outcome::ErrorReply;
        if (xmlNodePtr faultString = FirstChild(fault, "faultstring", false))
            reply.errorText = Content(faultString);
        reply.text = std::move(text);
        return reply;
    }
    std::string dError = XmlGet("_d_error", text);
    if (!IsBlank(dError)) {
        reply.outcome = Outcome::ErrorReply;
        reply.errorText = std::move(dError);
        reply.text = std::move(text);
        return reply;
    }
    reply.outcome = Outcome::Answer;
    reply.text = std::move(text);
    return reply;
}

Reply Exchange(ServiceObjects& objects, const ServiceAccount& account, const std::string& operation,
               const std::string& cXml, const CopyRule& copies)
{
    if (!objects.Ready())
        return Failure("sin objetos de servicio");
    platform::HttpRequest& http = *objects.oHttp;
    platform::XmlDocument& xml = *objects.oXmlDoc;

    http.SetLimits(account.limits);
    if (!http.Open("POST", account.cUrl))
        return Failure(http.LastError());
    // A text that does not load is never posted: the failure names the cause.
    if (!xml.LoadXml(cXml)) {
        Reply refused = Failure(WhyRequestDoesNotLoad(cXml, xml.ParseError()));
        refused.requestRefused = true;
        return refused;
    }
    const std::string body = xml.Xml();
    const bool headersSet = http.SetRequestHeader("Content-Type", "text/xml;charset=UTF-8")
        && http.SetRequestHeader("SOAPAction", account.cUrl + "/" + operation)
        && http.SetRequestHeader("Connection", "Keep-Alive")
        && http.SetRequestHeader("Content-Length", std::to_string(body.size()));
    if (!headersSet)
        return Failure(http.LastError());

    if (!objects.copyFiles && (!copies.requestCopy.empty() || !copies.replyCopy.empty()))
        objects.copyFiles = std::make_shared<CopyFiles>();
    if (!copies.requestCopy.empty())
        objects.copyFiles->Write(copies.folder, copies.requestCopy, MaskPasswords(cXml, operation));

    if (!http.Send(body))
        return Failure(http.LastError());

    std::string text = http.TakeResponseText();
    if (!copies.replyCopy.empty() || copies.gathered) {
        // As received, but for the contents of any password element the reply echoes.
        const std::vector<TextRange> echoed = PasswordContents(text, operation);
        if (!copies.replyCopy.empty()) {
            std::string masked;
            if (!echoed.empty())
                AppendMasked(masked, text, echoed);
            objects.copyFiles->Write(copies.folder, copies.replyCopy, echoed.empty() ? std::string_view(text) : masked);
        }
        if (copies.gathered) {
            AppendMasked(*copies.gathered, text, echoed);
            *copies.gathered += copies.gatherSuffix;
        }
    }
    if (!objects.replySorter)
        objects.replySorter = std::make_shared<ReplySorter>();
    return objects.replySorter->Sort(std::move(text));
}

} // namespace service
