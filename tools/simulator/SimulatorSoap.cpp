/*
 * Reads a SOAP 1.1 request body with libxml2 into a ParsedRequest, and builds the text of the
 * replies: answer and fault envelopes, the error content of a refusal, and the date and trimming
 * helpers the store uses. ParseRequest walks Envelope, Header/Security/UsernameToken and the first
 * element of Body. It flattens the operation's arguments into a map keyed by name, or by
 * name/field for one level of nesting. Replies are built as plain strings, and every value passing
 * through Element is escaped.
 */
#include "simulator/SimulatorInternal.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>

namespace tracesim::detail {

namespace {

// Only a root element in this namespace URI is taken as an envelope, and the reply envelopes
// declare the same URI.
constexpr const char* kSoapNs = "http://schemas.xmlsoap.org/soap/envelope/";

// Deleters for unique_ptr, so the parsed document and the strings libxml2 returns are freed on
// every return path of ParseRequest.
struct DocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
struct XmlCharFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

// Compares the local name only, whatever the prefix; a null node or a non-element node gives
// false.
bool Named(xmlNodePtr node, const char* localName)
{
    return node && node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), localName) == 0;
}

bool InSoapNs(xmlNodePtr node)
{
    return node->ns && node->ns->href && std::strcmp(reinterpret_cast<const char*>(node->ns->href), kSoapNs) == 0;
}

// A null parent gives null, so chained look-ups such as Security inside a missing Header end
// quietly with null.
xmlNodePtr Child(xmlNodePtr parent, const char* localName)
{
    if (!parent)
        return nullptr;
    for (xmlNodePtr child = parent->children; child; child = child->next)
        if (Named(child, localName))
            return child;
    return nullptr;
}

xmlNodePtr FirstElement(xmlNodePtr parent)
{
    for (xmlNodePtr child = parent ? parent->children : nullptr; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            return child;
    return nullptr;
}

bool HasElementChildren(xmlNodePtr node)
{
    return FirstElement(node) != nullptr;
}

// xmlNodeGetContent joins all text below the node, nested elements included; a null result becomes
// an empty string.
std::string Content(xmlNodePtr node)
{
    std::unique_ptr<xmlChar, XmlCharFree> text(xmlNodeGetContent(node));
    return text ? std::string(reinterpret_cast<const char*>(text.get())) : std::string();
}

} // namespace

ParsedRequest ParseRequest(std::string_view body)
{
    ParsedRequest request;
    // Each failure returns with ok still false and error holding the reason text.
    if (body.empty()) {
        request.error = "Unmarshalling Error: cuerpo vacío";
        return request;
    }
    // xmlReadMemory takes an int length, so a longer body is refused before the cast below.
    if (body.size() > size_t(INT_MAX)) {
        request.error = "Unmarshalling Error: cuerpo demasiado grande";
        return request;
    }
    // NONET keeps the parser off the network; NOERROR and NOWARNING silence libxml2's own reports,
    // as the failure becomes the error text instead.
    std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(body.data(), int(body.size()), nullptr, nullptr,
                                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        request.error = "Unmarshalling Error: el cuerpo no es XML";
        return request;
    }
    xmlNodePtr envelope = xmlDocGetRootElement(doc.get());
    if (!Named(envelope, "Envelope") || !InSoapNs(envelope)) {
        request.error = "Unmarshalling Error: no es un sobre SOAP 1.1";
        return request;
    }
    xmlNodePtr header = Child(envelope, "Header");
    // Header and Security are optional: without Security hasSecurity stays false, and a missing
    // Username or Password leaves that field empty.
    if (xmlNodePtr security = Child(header, "Security")) {
        request.hasSecurity = true;
        xmlNodePtr token = Child(security, "UsernameToken");
        if (xmlNodePtr user = Child(token, "Username"))
            request.wsseUsername = Content(user);
        if (xmlNodePtr password = Child(token, "Password"))
            request.wssePassword = Content(password);
    }
    // The first element child of Body is the operation; a missing Body also ends here, since
    // FirstElement of null is null.
    xmlNodePtr body_ = Child(envelope, "Body");
    xmlNodePtr operation = FirstElement(body_);
    if (!operation) {
        request.error = "Unmarshalling Error: el cuerpo SOAP no tiene operación";
        return request;
    }
    request.operation = reinterpret_cast<const char*>(operation->name);
    if (operation->ns && operation->ns->href)
        request.operationNamespace = reinterpret_cast<const char*>(operation->ns->href);
    for (xmlNodePtr arg = operation->children; arg; arg = arg->next) {
        if (arg->type != XML_ELEMENT_NODE)
            continue;
        const std::string name = reinterpret_cast<const char*>(arg->name);
        // A nested argument such as arg0 holding gtin is stored as arg0/gtin for each child
        // element, and arg0 itself as an empty entry so a look-up of the plain name still finds
        // it.
        if (HasElementChildren(arg)) {
            for (xmlNodePtr field = arg->children; field; field = field->next)
                if (field->type == XML_ELEMENT_NODE)
                    request.args[name + "/" + reinterpret_cast<const char*>(field->name)] = Content(field);
            request.args[name] = std::string();
        } else {
            request.args[name] = Content(arg);
        }
    }
    request.ok = true;
    return request;
}

// Escapes &, < and > for element text; quotes pass through, so AnswerEnvelope replaces them itself
// before putting the namespace into an attribute.
std::string Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string Element(std::string_view name, std::string_view value)
{
    std::string out;
    out += '<';
    out += name;
    out += '>';
    out += Escape(value);
    out += "</";
    out += name;
    out += '>';
    return out;
}

std::string AnswerEnvelope(const std::string& operationNamespace, const std::string& operation,
                           const std::string& returnContent)
{
    // An empty request namespace falls back to a fixed URN, so the response element still declares
    // one.
    std::string ns = operationNamespace.empty() ? std::string("urn:tracesim:servicio") : operationNamespace;
    std::string quoted;
    for (char c : Escape(ns))
        quoted += c == '"' ? std::string("&quot;") : std::string(1, c);
    // returnContent goes in unescaped: it is made of elements whose values Element has already
    // escaped.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><S:Envelope xmlns:S=\"") + kSoapNs + "\"><S:Body>"
        + "<ns2:" + operation + "Response xmlns:ns2=\"" + quoted + "\"><return>" + returnContent + "</return></ns2:"
        + operation + "Response></S:Body></S:Envelope>";
}

std::string FaultEnvelope(const std::string& faultCode, const std::string& faultString)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><S:Envelope xmlns:S=\"") + kSoapNs
        + "\"><S:Body><S:Fault>" + Element("faultcode", faultCode) + Element("faultstring", faultString)
        + "</S:Fault></S:Body></S:Envelope>";
}

std::string ErrorContent(const std::string& text, const std::string& text2)
{
    // The first text goes with error code 9999 and the optional second with 9998; resultado false
    // ends every refusal.
    std::string out = "<errores>" + Element("_c_error", "9999") + Element("_d_error", text) + "</errores>";
    if (!text2.empty())
        out += "<errores>" + Element("_c_error", "9998") + Element("_d_error", text2) + "</errores>";
    out += Element("resultado", "false");
    return out;
}

std::string Today()
{
    // localtime_r gives the date in the machine's time zone, as dd/mm/yyyy.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[48];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    return text;
}

long DateKey(std::string_view text)
{
    const std::string trimmed = Trim(text);
    int day = 0, month = 0, year = 0;
    char tail = 0;
    // The trailing %c makes sscanf return 4 when anything follows the year, so only dd/mm/yyyy
    // with nothing after yields 3. The field widths allow one or two digits for day and month and
    // up to four for the year.
    if (std::sscanf(trimmed.c_str(), "%2d/%2d/%4d%c", &day, &month, &year, &tail) != 3)
        return -1;
    // Years below 1000 are refused, which also turns away a two-digit year.
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1000)
        return -1;
    // year*10000 + month*100 + day gives keys whose numeric order is calendar order, so
    // InDateRange can compare plain numbers.
    return long(year) * 10000 + month * 100 + day;
}

// Strips spaces, tabs, CR and LF from both ends only; blanks inside the text stay.
std::string Trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace tracesim::detail
