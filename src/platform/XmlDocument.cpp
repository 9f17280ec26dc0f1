#include "platform/XmlDocument.h"
#include "platform/XmlInput.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <climits>
#include <memory>

namespace platform {

namespace {

struct SaveContextClose {
    void operator()(xmlSaveCtxtPtr context) const { xmlSaveClose(context); }
};
struct BufferFree {
    void operator()(xmlBufferPtr buffer) const { xmlBufferFree(buffer); }
};

} // namespace

XmlDocument::XmlDocument() : context_(xmlNewParserCtxt()) {}

XmlDocument::~XmlDocument()
{
    if (doc_)
        xmlFreeDoc(static_cast<xmlDocPtr>(doc_));
    if (context_)
        xmlFreeParserCtxt(static_cast<xmlParserCtxtPtr>(context_));
}

bool XmlDocument::LoadXml(std::string_view text)
{
    if (doc_) {
        xmlFreeDoc(static_cast<xmlDocPtr>(doc_));
        doc_ = nullptr;
    }
    parseError_.clear();
    if (text.empty() || text.size() > size_t(INT_MAX) - kXmlInputPadding) {
        parseError_ = text.empty() ? "empty text" : "text too long";
        return false;
    }
    auto* context = static_cast<xmlParserCtxtPtr>(context_);
    if (!context) {
        parseError_ = "out of memory";
        return false;
    }
    // The text is UTF-8 whatever its declaration says. Ignoring the declared encoding reads it
    // as UTF-8 without routing the input through a converter, as naming "UTF-8" here would.
    const std::string_view input = PaddedXmlInput(input_, text);
    xmlDocPtr doc = xmlCtxtReadMemory(context, input.data(), int(input.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING
                                          | XML_PARSE_IGNORE_ENC);
    const bool sound = doc && context->wellFormed && context->nsWellFormed;
    if (!sound) {
        const xmlError* error = xmlCtxtGetLastError(context);
        parseError_ = error && error->message ? error->message : "not well-formed";
        while (!parseError_.empty() && (parseError_.back() == '\n' || parseError_.back() == ' '))
            parseError_.pop_back();
        if (doc)
            xmlFreeDoc(doc);
        return false;
    }
    doc_ = doc;
    return true;
}

std::string XmlDocument::Xml() const
{
    if (!doc_)
        return {};
    std::unique_ptr<xmlBuffer, BufferFree> buffer(xmlBufferCreate());
    if (!buffer)
        return {};
    {
        std::unique_ptr<xmlSaveCtxt, SaveContextClose> save(xmlSaveToBuffer(buffer.get(), "UTF-8", XML_SAVE_NO_DECL));
        if (!save)
            return {};
        if (xmlSaveDoc(save.get(), static_cast<xmlDocPtr>(doc_)) < 0)
            return {};
    } // closing flushes into the buffer
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())), size_t(xmlBufferLength(buffer.get())));
}

} // namespace platform
