/*
 * Builds SOAP request texts line by line, with CR LF endings and optional trailing blanks, and
 * escapes values for XML. It also explains why a request does not load. The text is scanned for
 * the first byte sequence that is not UTF-8, or the first code point XML 1.0 forbids. That finding
 * is reported with the enclosing element's name. Only a text free of both falls back to the
 * parser's message.
 */
#include "service/RequestText.h"

#include <cstdio>

namespace service {

namespace {

constexpr const char* kWsuNs =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
constexpr const char* kPasswordTextType =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText";

void AddLine(std::string& text, std::string_view line, int blanks = 0)
{
    text += line;
    // A count of zero or less adds no blanks.
    text.append(size_t(blanks > 0 ? blanks : 0), ' ');
    text += "\r\n";
}

// Length of the UTF-8 sequence at `at` and its code point; 0 when the bytes are not UTF-8.
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& code)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The lead byte gives the length: below 0x80 is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is
    // 4. Any other lead byte, or a sequence running past the end, returns 0.
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    // Example: C3 A9 gives 0xC3 & 0x1F = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    code = length == 1 ? lead : char32_t(lead & (0x7F >> length));
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Rejects overlong forms, such as C0 80 decoding to 0 while kShortest[2] is 0x80, and also
    // code points past U+10FFFF and surrogates.
    static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool XmlChar(char32_t c)
{
    // The XML 1.0 Char production: tab, LF, CR, and the ranges up to U+10FFFF, without surrogates,
    // U+FFFE and U+FFFF.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// The name of the element whose start tag stands last before `at`.
std::string ElementBefore(std::string_view text, size_t at)
{
    // Searches from `at` itself backwards, skipping end tags and "<!" constructs. It returns ""
    // when no start tag precedes `at`.
    size_t open = text.rfind('<', at);
    while (open != std::string_view::npos) {
        if (open + 1 < text.size() && text[open + 1] != '/' && text[open + 1] != '!') {
            const size_t end = text.find_first_of(" \t\r\n/>", open + 1);
            return std::string(text.substr(open + 1, end == std::string_view::npos ? end : end - open - 1));
        }
        open = open == 0 ? std::string_view::npos : text.rfind('<', open - 1);
    }
    return {};
}

} // namespace

std::string WhyRequestDoesNotLoad(std::string_view cXml, std::string_view parseError)
{
    // Stops at the first failure, so only one cause is ever reported.
    for (size_t at = 0; at < cXml.size();) {
        char32_t code = 0;
        const size_t length = DecodeUtf8(cXml, at, code);
        if (length == 0)
            return "texto que no es UTF-8 en <" + ElementBefore(cXml, at) + ">";
        if (!XmlChar(code)) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", unsigned(code));
            return std::string("carácter ") + name + " no admitido por XML en <" + ElementBefore(cXml, at) + ">";
        }
        at += length;
    }
    return "la solicitud no es XML válido: " + std::string(parseError);
}

std::string XmlEscape(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    // Quotation marks pass through, so the result fits element content but not a double-quoted
    // attribute.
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
    // Sized for both tags, the value before escaping, and the comment.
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

// Emits 14 lines: envelope, header with the username token, body with the operation element, the
// argument lines, and the closing lines. Full adds mustUnderstand, wsu:Id and the password Type
// attribute; Plain leaves them out. Each of the three blank counts pads only its own line before
// the CR LF.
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
    // The last line gets its CR LF only when finalCrLf is set.
    text += "</soap:Envelope>";
    if (spec.finalCrLf)
        text += "\r\n";
    return text;
}

} // namespace service
