#pragma once
#include <memory>
#include <string>
#include <string_view>

struct _xmlDoc; // libxml2's xmlDoc

namespace platform {

struct XmlDocFree {
    void operator()(_xmlDoc* doc) const;
};
using XmlDocHandle = std::unique_ptr<_xmlDoc, XmlDocFree>;

// A libxml2 parser kept for the next text. Every text is read as UTF-8 whatever its
// declaration says (the transport has decoded it), without network access.
class XmlReader {
public:
    enum class Failure { None, Empty, TooLong, NoMemory, Malformed };

    XmlReader();
    ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // The document of `text` read with the libxml2 `options`; null when the text is empty,
    // too long, or not well-formed, or memory ran out (LastFailure() and LastError() say why).
    XmlDocHandle Read(std::string_view text, int options);
    // Whether the last document read also kept the namespace rules.
    bool NamespacesSound() const;
    Failure LastFailure() const { return failure_; }
    // Why the last text did not read, or (after a read) broke the namespace rules: the
    // parser's message without its line break, or a short text.
    std::string LastError() const;

private:
    void* context_ = nullptr; // xmlParserCtxtPtr
    std::string input_;       // the last text as handed to the parser
    Failure failure_ = Failure::None;
};

} // namespace platform
