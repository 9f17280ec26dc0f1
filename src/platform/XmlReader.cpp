#include "platform/XmlReader.h"

#include <libxml/parser.h>

#include <climits>

namespace platform {

namespace {

// libxml2 looks for more input at every step within its last 250 bytes of a memory buffer,
// which for a short document is most of it. Blanks after the root element change nothing
// in the document (nor whether it is well-formed) and keep the parser off that path.
constexpr size_t kPadding = 260;

} // namespace

void XmlDocFree::operator()(_xmlDoc* doc) const
{
    xmlFreeDoc(doc);
}

XmlReader::XmlReader() : context_(xmlNewParserCtxt()) {}

XmlReader::~XmlReader()
{
    if (context_)
        xmlFreeParserCtxt(static_cast<xmlParserCtxtPtr>(context_));
}

XmlDocHandle XmlReader::Read(std::string_view text, int options)
{
    failure_ = Failure::None;
    if (text.empty()) {
        failure_ = Failure::Empty;
        return nullptr;
    }
    if (text.size() > size_t(INT_MAX) - kPadding) {
        failure_ = Failure::TooLong;
        return nullptr;
    }
    auto* context = static_cast<xmlParserCtxtPtr>(context_);
    if (!context) {
        failure_ = Failure::NoMemory;
        return nullptr;
    }
    input_.assign(text);
    input_.append(kPadding, ' ');
    // Ignoring the declared encoding reads the text as UTF-8 without routing it through a
    // converter, as naming "UTF-8" here would.
    XmlDocHandle doc(xmlCtxtReadMemory(context, input_.data(), int(input_.size()), nullptr, nullptr,
                                       options | XML_PARSE_NONET | XML_PARSE_IGNORE_ENC));
    if (doc && !context->wellFormed)
        doc.reset();
    if (!doc)
        failure_ = Failure::Malformed;
    return doc;
}

bool XmlReader::NamespacesSound() const
{
    const auto* context = static_cast<const xmlParserCtxt*>(context_);
    return context && context->nsWellFormed;
}

std::string XmlReader::LastError() const
{
    switch (failure_) {
    case Failure::Empty: return "empty text";
    case Failure::TooLong: return "text too long";
    case Failure::NoMemory: return "out of memory";
    case Failure::None:
    case Failure::Malformed: break;
    }
    const xmlError* error = xmlCtxtGetLastError(context_);
    std::string text = error && error->message ? error->message : "not well-formed";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace platform
