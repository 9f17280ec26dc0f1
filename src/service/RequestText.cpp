#include "service/RequestText.h"

namespace service {

namespace {

constexpr const char* kWsseNs =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
constexpr const char* kWsuNs =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
constexpr const char* kPasswordTextType =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText";

void AddLine(std::string& text, std::string_view line, int blanks = 0)
{
    text += line;
    text.append(size_t(blanks > 0 ? blanks : 0), ' ');
    text += "\r\n";
}

} // namespace

std::string XmlEscape(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string XmlEscapeAttribute(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == '"')
            out += "&quot;";
        else
            out += XmlEscape(std::string_view(&c, 1));
    }
    return out;
}

std::string ArgLine(std::string_view name, std::string_view value, std::string_view comment)
{
    std::string line;
    line.reserve(name.size() * 2 + value.size() + comment.size() + 5);
    line += '<';
    line += name;
    line += '>';
    line += XmlEscape(value);
    line += "</";
    line += name;
    line += '>';
    line += comment;
    return line;
}

std::string BuildRequest(const ServiceAccount& account, const RequestSpec& spec)
{
    const bool full = spec.form == HeaderForm::Full;
    std::string text;
    text.reserve(1024 + spec.argumentLines.size() * 64);
    AddLine(text, std::string("<soap:Envelope xmlns:soap=\"") + kSoapEnvelopeNs + "\">");
    AddLine(text, "<soap:Header>");
    AddLine(text,
            full ? std::string("<wsse:Security soap:mustUnderstand=\"1\" xmlns:wsse=\"") + kWsseNs + "\">"
                 : std::string("<wsse:Security xmlns:wsse=\"") + kWsseNs + "\">",
            spec.blanks.afterLine3);
    AddLine(text, full ? std::string("<wsse:UsernameToken wsu:Id=\"UsernameToken-2\" xmlns:wsu=\"") + kWsuNs + "\">"
                       : std::string("<wsse:UsernameToken xmlns:wsu=\"") + kWsuNs + "\">");
    AddLine(text, "<wsse:Username>" + XmlEscape(account.cWsseUsuario) + "</wsse:Username>");
    AddLine(text,
            (full ? std::string("<wsse:Password Type=\"") + kPasswordTextType + "\">" : std::string("<wsse:Password>"))
                + XmlEscape(account.cWssePassword) + "</wsse:Password>",
            spec.blanks.afterLine6);
    AddLine(text, "</wsse:UsernameToken>");
    AddLine(text, "</wsse:Security>");
    AddLine(text, "</soap:Header>");
    AddLine(text, "<soap:Body>");
    AddLine(text, "<ns1:" + spec.operation + " xmlns:ns1=\"" + XmlEscapeAttribute(account.cNamespace) + "\">",
            spec.blanks.afterLine11);
    for (const std::string& line : spec.argumentLines)
        AddLine(text, line);
    AddLine(text, "</ns1:" + spec.operation + ">");
    AddLine(text, "</soap:Body>");
    text += "</soap:Envelope>";
    if (spec.finalCrLf)
        text += "\r\n";
    return text;
}

} // namespace service
