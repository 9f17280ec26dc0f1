#pragma once
#include "platform/AutomationObject.h"
#include "platform/XmlReader.h"

#include <string>
#include <string_view>

namespace platform {

// The XML document object ("MSXML2.DOMDocument") over libxml2. It loads a text and gives
// back its serialisation as UTF-8 (no XML declaration). A text that is not well-formed,
// or breaks the namespace rules, does not load, and the serialisation is then empty.
// No network access and no entity expansion while loading.
class XmlDocument : public AutomationObject {
public:
    XmlDocument();
    ~XmlDocument() override;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // True when the text loaded; otherwise the document is empty and ParseError() says why.
    bool LoadXml(std::string_view text);
    // The serialisation of the loaded document, UTF-8; empty when nothing is loaded.
    std::string Xml() const;
    const std::string& ParseError() const { return parseError_; }

private:
    XmlReader reader_; // reused by every load
    XmlDocHandle doc_;
    std::string parseError_;
};

} // namespace platform
