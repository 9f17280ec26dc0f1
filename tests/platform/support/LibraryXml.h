#pragma once
// libxml2's own reading and writing of a text, with the options XmlDocument uses but without
// its padded input and its direct writer: the reference the document object is compared with.
#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

// The library's serialisation (UTF-8, no declaration) of the text, or nothing when the text
// is not well-formed or breaks the namespace rules.
inline std::optional<std::string> LibraryXml(std::string_view text)
{
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    xmlDocPtr doc = xmlCtxtReadMemory(context, text.data(), int(text.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING
                                          | XML_PARSE_IGNORE_ENC);
    std::optional<std::string> out;
    if (doc && context->wellFormed && context->nsWellFormed) {
        xmlBufferPtr buffer = xmlBufferCreate();
        xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
        xmlSaveDoc(save, doc);
        xmlSaveClose(save);
        out.emplace(reinterpret_cast<const char*>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
        xmlBufferFree(buffer);
    }
    if (doc)
        xmlFreeDoc(doc);
    xmlFreeParserCtxt(context);
    return out;
}

} // namespace testsupport
