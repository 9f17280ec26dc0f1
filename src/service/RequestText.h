#pragma once
#include "service/Account.h"

#include <string>
#include <string_view>
#include <vector>

namespace service {

enum class HeaderForm {
    Full,  // mustUnderstand, wsu:Id and the password type
    Plain, // bare prefixes, password without attributes
};

// Blanks some callers leave at the end of a line, before its CR LF (lines numbered from
// the envelope's opening line = 1).
struct LineBlanks {
    int afterLine3 = 0;  // the wsse:Security line
    int afterLine6 = 0;  // the wsse:Password line
    int afterLine11 = 0; // the operation element line
};

// The blank variants of the callers.
inline constexpr LineBlanks kNoBlanks{};
inline constexpr LineBlanks kBlanksHistory{1, 0, 3};  // history query
inline constexpr LineBlanks kBlanksSales{1, 0, 0};    // sales batch and bristane
inline constexpr LineBlanks kBlanksStock{0, 1, 0};    // stock query

struct RequestSpec {
    std::string operation;                  // e.g. "sendMedicamentos"
    HeaderForm form = HeaderForm::Full;
    LineBlanks blanks{};
    std::vector<std::string> argumentLines; // complete lines without CR LF (see ArgLine)
    bool finalCrLf = true;                  // false: the text ends right after "</soap:Envelope>"
};

inline constexpr const char* kSoapEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
// The WS-Security extension namespace of the header, bound to the prefix wsse.
inline constexpr const char* kWsseNs =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";

// Writes &, < and > as the predefined entities.
std::string XmlEscape(std::string_view value);
// As XmlEscape, and the double quotation mark as &quot; (attribute values).
std::string XmlEscapeAttribute(std::string_view value);

// "<name>" + escaped value + "</name>" + comment (the comment as given, e.g. "<!-- Usuario -->"
// or " <!-- Usuario -->" when a blank stands before it).
std::string ArgLine(std::string_view name, std::string_view value, std::string_view comment = {});

// Why a request text does not load as XML: the first character XML 1.0 cannot carry (a control
// character, a non-character, bytes that are not UTF-8) with the element it stands in, else the
// parser's message.
std::string WhyRequestDoesNotLoad(std::string_view cXml, std::string_view parseError);

// The whole request text (`cXml`): envelope, header, operation element with the namespace,
// the argument lines, closing lines; every line ends with CR LF except possibly the last.
std::string BuildRequest(const ServiceAccount& account, const RequestSpec& spec);

} // namespace service
