/*
 * Loads XML text into a libxml2 document through a reused XmlReader, and turns the loaded document
 * back into UTF-8 text. LoadXml drops any earlier document first, so a failed load leaves the
 * object empty with the reader's message in parseError_. Xml() first tries DirectWriter, a
 * hand-written serialiser for a narrow set of node kinds. Whenever DirectWriter meets anything
 * outside that set, its partial output is thrown away and libxml2's own saver (LibraryXml) writes
 * the document instead.
 */
#include "platform/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlsave.h>

#include <memory>

namespace platform {

namespace {

// Deleters, so that the save context and the buffer are released on every early return of
// LibraryXml.
struct SaveContextClose {
    void operator()(xmlSaveCtxtPtr context) const { xmlSaveClose(context); }
};
struct BufferFree {
    void operator()(xmlBufferPtr buffer) const { xmlBufferFree(buffer); }
};

// A direct writer for the documents the service exchanges: elements with plain
// namespace declarations and text-only attributes, text and comments, no DTD. It writes
// what libxml2's saver writes for them (UTF-8, no declaration, empty elements as "<a/>",
// a line break after each top-level node) without its per-piece buffer calls. Returns
// false, leaving `out` to be discarded, for anything else.
class DirectWriter {
public:
    explicit DirectWriter(std::string& out) : out_(out) {}

    bool Document(xmlDocPtr doc)
    {
        // Any document with a DTD, internal or external, is left to the library saver.
        if (doc->intSubset || doc->extSubset)
            return false;
        for (xmlNodePtr node = doc->children; node; node = node->next) {
            if (!Node(node))
                return false;
            out_ += '\n';
        }
        return true;
    }

private:
    bool Node(xmlNodePtr node)
    {
        switch (node->type) {
        case XML_ELEMENT_NODE:
            return Element(node);
        case XML_TEXT_NODE:
            // Only ordinary text nodes with content are written here; a text node under another
            // name, or without content, sends the whole document to the library saver.
            if (node->name != xmlStringText || !node->content)
                return false;
            Escaped(node->content, false);
            return true;
        case XML_COMMENT_NODE:
            if (!node->content)
                return false;
            out_ += "<!--";
            // Comment content is copied as it stands, with no escaping.
            out_ += reinterpret_cast<const char*>(node->content);
            out_ += "-->";
            return true;
        default:
            return false;
        }
    }

    void Name(xmlNsPtr ns, const xmlChar* name)
    {
        // A namespace without a prefix (the default one) leaves the name bare, so "a" in a default
        // namespace is written as "<a".
        if (ns && ns->prefix) {
            out_ += reinterpret_cast<const char*>(ns->prefix);
            out_ += ':';
        }
        out_ += reinterpret_cast<const char*>(name);
    }

    static bool PlainUri(const xmlChar* uri)
    {
        // Accepts only printable ASCII without &, <, >, " or ', so the URI can be copied between
        // quotes with no escaping: "urn:x" passes, "urn:a&b" does not.
        for (const xmlChar* c = uri; *c; ++c)
            if (*c >= 0x80 || *c < 0x20 || *c == '&' || *c == '<' || *c == '>' || *c == '"' || *c == '\'')
                return false;
        return true;
    }

    bool Element(xmlNodePtr node)
    {
        out_ += '<';
        Name(node->ns, node->name);
        for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next) {
            // A declaration that is not a plain local one, lacks a URI, would need escaping or
            // binds the reserved "xml" prefix makes the whole document fall back.
            if (ns->type != XML_LOCAL_NAMESPACE || !ns->href || !PlainUri(ns->href)
                || (ns->prefix && xmlStrEqual(ns->prefix, BAD_CAST "xml")))
                return false;
            out_ += " xmlns";
            if (ns->prefix) {
                out_ += ':';
                out_ += reinterpret_cast<const char*>(ns->prefix);
            }
            out_ += "=\"";
            out_ += reinterpret_cast<const char*>(ns->href);
            out_ += '"';
        }
        for (xmlAttrPtr attr = node->properties; attr; attr = attr->next) {
            if (attr->type != XML_ATTRIBUTE_NODE)
                return false;
            out_ += ' ';
            Name(attr->ns, attr->name);
            out_ += "=\"";
            // The value is the concatenation of the attribute's text children, each escaped; any
            // other child, such as an entity reference, falls back.
            for (xmlNodePtr text = attr->children; text; text = text->next) {
                if (text->type != XML_TEXT_NODE || !text->content)
                    return false;
                Escaped(text->content, true);
            }
            out_ += '"';
        }
        if (!node->children) {
            out_ += "/>";
            return true;
        }
        out_ += '>';
        for (xmlNodePtr child = node->children; child; child = child->next)
            if (!Node(child))
                return false;
        out_ += "</";
        Name(node->ns, node->name);
        out_ += '>';
        return true;
    }

    // libxml2's escaping: &, <, > and CR in text; also ", LF and TAB in attribute values.
    void Escaped(const xmlChar* text, bool attribute)
    {
        // Copies each run of plain characters in one append, with an entity in place of each
        // special character: "a<b" appends "a", then "&lt;", then "b", giving "a&lt;b".
        const char* run = reinterpret_cast<const char*>(text);
        const char* c = run;
        for (; *c; ++c) {
            const char* entity = nullptr;
            switch (*c) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '\r': entity = "&#13;"; break;
            // Quotes, line feeds and tabs stay literal in text content and are escaped only inside
            // attribute values.
            case '"': entity = attribute ? "&quot;" : nullptr; break;
            case '\n': entity = attribute ? "&#10;" : nullptr; break;
            case '\t': entity = attribute ? "&#9;" : nullptr; break;
            default: break;
            }
            if (!entity)
                continue;
            out_.append(run, size_t(c - run));
            out_ += entity;
            run = c + 1;
        }
        out_.append(run, size_t(c - run));
    }

    std::string& out_;
};

std::string LibraryXml(xmlDocPtr doc)
{
    // Returns an empty string whenever the buffer, the save context or the save itself fails.
    std::unique_ptr<xmlBuffer, BufferFree> buffer(xmlBufferCreate());
    if (!buffer)
        return {};
    {
        // XML_SAVE_NO_DECL leaves out the XML declaration, as DirectWriter does.
        std::unique_ptr<xmlSaveCtxt, SaveContextClose> save(xmlSaveToBuffer(buffer.get(), "UTF-8", XML_SAVE_NO_DECL));
        if (!save)
            return {};
        if (xmlSaveDoc(save.get(), doc) < 0)
            return {};
    } // closing flushes into the buffer
    // The length comes from the buffer rather than from scanning for a terminator.
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())), size_t(xmlBufferLength(buffer.get())));
}

} // namespace

XmlDocument::XmlDocument() = default;
XmlDocument::~XmlDocument() = default;

bool XmlDocument::LoadXml(std::string_view text)
{
    // Clearing first means that a failed load leaves no document, and Xml() then returns empty.
    doc_.reset();
    parseError_.clear();
    // NOBLANKS drops blank text between elements; NOERROR and NOWARNING keep libxml2 from
    // printing, while LastError still reads the message from the parser context.
    XmlDocHandle doc = reader_.Read(text, XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // A text that parses but breaks the namespace rules is rejected too, with the reader's
    // message.
    if (!doc || !reader_.NamespacesSound()) {
        parseError_ = reader_.LastError();
        return false;
    }
    doc_ = std::move(doc);
    return true;
}

std::string XmlDocument::Xml() const
{
    if (!doc_)
        return {};
    std::string out;
    // When DirectWriter returns false, `out` is discarded and the library saver writes the
    // document instead.
    if (DirectWriter(out).Document(doc_.get()))
        return out;
    return LibraryXml(doc_.get());
}

} // namespace platform
