/*
 * Sends one SOAP request and sorts its reply into Answer, ErrorReply or SendFailure. Exchange
 * loads the request, sets the headers, copies the request, posts it, then copies or gathers the
 * reply before sorting it. ReplySorter::Sort feeds the reply to a libxml2 push parser whose
 * callbacks fill an Envelope. The parser context's _private pointer carries that Envelope to each
 * callback. The HTTP, XML, copy and sorter objects live on ServiceObjects and are kept for the
 * next exchange.
 */
#include "service/Exchange.h"

#include "service/Copies.h"
#include "service/RequestText.h"
#include "service/XmlGet.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace service {

namespace {

// What the sorting needs of a reply, gathered while libxml2 reads it without building the document:
// whether the root is the SOAP Envelope, its first Body child, that Body's first Fault child and the
// text of that Fault's first "faultstring" child.
struct Envelope {
    // Counts elements started but not yet ended; the root's start sees 0.
    int depth = 0;                 // elements open
    bool isEnvelope = false;
    bool inBody = false;           // within the first Body (depth 1)
    bool bodyFound = false;
    bool inFault = false;          // within the Body's first Fault (depth 2)
    bool faultFound = false;
    bool faultStringFound = false;
    // Holds the value depth had just after the faultstring opened, e.g. 4 for
    // Envelope/Body/Fault/faultstring.
    int collecting = 0;            // depth of the faultstring being read, 0 when none
    std::string faultString;
};

bool IsSoap(const xmlChar* localName, const xmlChar* uri, const char* name)
{
    return uri && std::strcmp(reinterpret_cast<const char*>(uri), kSoapEnvelopeNs) == 0
        && std::strcmp(reinterpret_cast<const char*>(localName), name) == 0;
}

Envelope& StateOf(void* context)
{
    return *static_cast<Envelope*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

void StartElement(void* context, const xmlChar* localName, const xmlChar*, const xmlChar* uri, int, const xmlChar**,
                  int, int, const xmlChar**)
{
    Envelope& e = StateOf(context);
    // Tests the depth from before the increment, so the root is depth 0 and Body's children are
    // depth 2.
    const int depth = e.depth++;
    if (depth == 0)
        e.isEnvelope = IsSoap(localName, uri, "Envelope");
    else if (depth == 1 && e.isEnvelope && !e.bodyFound && IsSoap(localName, uri, "Body"))
        e.bodyFound = e.inBody = true;
    else if (depth == 2 && e.inBody && !e.faultFound && IsSoap(localName, uri, "Fault"))
        e.faultFound = e.inFault = true;
    else if (depth == 3 && e.inFault && !e.faultStringFound
             && std::strcmp(reinterpret_cast<const char*>(localName), "faultstring") == 0) {
        e.faultStringFound = true;
        // Trace: Envelope, Body, Fault and faultstring start at 0, 1, 2 and 3, so collecting
        // becomes 4. Text inside a child of faultstring is also gathered, because collecting stays
        // set until depth drops back.
        e.collecting = e.depth;
    }
}

void EndElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    Envelope& e = StateOf(context);
    // Checked before the decrement: the faultstring's own end tag still sees depth equal to
    // collecting.
    if (e.collecting == e.depth)
        e.collecting = 0;
    // Ending a Body child or a Fault child leaves depth at 2, so only the Fault's own end clears
    // inFault.
    const int depth = --e.depth;
    if (depth == 1)
        e.inBody = false;
    else if (depth == 2)
        e.inFault = false;
}

void Characters(void* context, const xmlChar* text, int length)
{
    Envelope& e = StateOf(context);
    if (e.collecting)
        e.faultString.append(reinterpret_cast<const char*>(text), size_t(length));
}

void Ignore(void*, const xmlChar*, const xmlChar*) {}
void IgnoreText(void*, const xmlChar*) {}

struct ParserFree {
    void operator()(xmlParserCtxtPtr context) const
    {
        // The default SAX2 start-document handler may leave a document on the context; it is freed
        // together with the context.
        if (context->myDoc)
            xmlFreeDoc(context->myDoc);
        xmlFreeParserCtxt(context);
    }
};

// libxml2 looks ahead for more input near the end of what it was given; blanks after the root
// element change nothing and keep a short reply off that path.
constexpr size_t kPadding = 260;
// Feeds the parser at most 1 MiB per call, which keeps each size within the int the call takes.
constexpr size_t kChunk = 1 << 20;

enum class ReadFailure { None, TooLong, NoMemory, Malformed };

// Reads `text` as UTF-8 (whatever its declaration says), without network access and without
// keeping a document or a copy of the text; `why` holds the parser's message on failure.
ReadFailure ReadEnvelope(std::string_view text, Envelope& envelope, std::string& why)
{
    // Keeps the text plus the padding within INT_MAX bytes.
    if (text.size() > size_t(INT_MAX) - kPadding)
        return ReadFailure::TooLong;
    xmlSAXHandler sax{};
    xmlSAXVersion(&sax, 2); // the document-type and entity declarations stay libxml2's own
    sax.startElementNs = StartElement;
    sax.endElementNs = EndElement;
    sax.characters = Characters;
    sax.cdataBlock = Characters;
    // Whitespace and CDATA are also delivered as character data, so a faultstring keeps its blanks
    // and CDATA text.
    sax.ignorableWhitespace = Characters;
    // References, comments and processing instructions go to no-op handlers instead of the
    // defaults, so no nodes are built.
    sax.reference = IgnoreText;
    sax.comment = IgnoreText;
    sax.processingInstruction = Ignore;
    // Clearing the SAX1 element callbacks leaves the namespaced callbacks as the only element
    // events.
    sax.startElement = nullptr;
    sax.endElement = nullptr;
    std::unique_ptr<xmlParserCtxt, ParserFree> context(xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr));
    if (!context)
        return ReadFailure::NoMemory;
    context->_private = &envelope;
    // Suppresses printed errors and warnings, blocks network fetches, and ignores the declared
    // encoding.
    xmlCtxtUseOptions(context.get(),
                      XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NONET | XML_PARSE_IGNORE_ENC);
    bool stopped = false;
    for (size_t at = 0; at < text.size() && !stopped; at += kChunk) {
        const size_t size = std::min(kChunk, text.size() - at);
        // A nonzero return is a parse error; no further chunk is fed.
        stopped = xmlParseChunk(context.get(), text.data() + at, int(size), 0) != 0;
    }
    // The padding goes with the terminate flag, which ends the input; it is skipped once parsing
    // has stopped.
    if (!stopped) {
        const std::string padding(kPadding, ' ');
        xmlParseChunk(context.get(), padding.data(), int(padding.size()), 1);
    }
    if (context->wellFormed && !stopped)
        return ReadFailure::None;
    if (context->errNo == XML_ERR_NO_MEMORY)
        return ReadFailure::NoMemory;
    const xmlError* error = xmlCtxtGetLastError(context.get());
    why = error && error->message ? error->message : "not well-formed";
    // Drops the trailing newline and blanks from libxml2's message so it can be joined into one
    // line.
    while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
        why.pop_back();
    return ReadFailure::Malformed;
}

// Each failure built after a reply arrives keeps that reply's text; transport failures pass none.
Reply Failure(std::string detail, std::string text = {})
{
    Reply reply;
    reply.outcome = Outcome::SendFailure;
    reply.text = std::move(text);
    reply.detail = std::move(detail);
    return reply;
}

// Appends the reply as copied; past the bound, the note in its place, with the size received.
void Gather(std::string& gathered, const std::string& reply, const std::vector<TextRange>& echoed,
            const CopyRule& copies)
{
    const size_t before = gathered.size();
    AppendMasked(gathered, reply, echoed);
    // Example: the limit is 100, 60 bytes are already gathered, the reply adds 50 and the suffix
    // is 2. Since 112 > 100, the reply is cut back to 60 bytes and the note takes its place. The
    // suffix is appended in either case.
    if (copies.gatherLimit && gathered.size() + copies.gatherSuffix.size() > copies.gatherLimit) {
        gathered.resize(before);
        gathered += GatherNote(reply.size(), copies.gatherLimit);
    }
    gathered += copies.gatherSuffix;
}

} // namespace

std::string GatherNote(size_t replySize, size_t limit)
{
    return "<!-- respuesta de " + std::to_string(replySize) + " bytes no copiada: las respuestas copiadas no pasan de "
        + std::to_string(limit) + " bytes -->";
}

Reply SortReply(std::string text)
{
    ReplySorter sorter;
    return sorter.Sort(std::move(text));
}

// Checks in order: blank text, unreadable XML, root not Envelope, no Body, SOAP Fault, non-blank
// _d_error. Any text that passes all of them is an Answer. A Fault wins over _d_error, and its
// faultstring may be empty.
Reply ReplySorter::Sort(std::string text)
{
    if (IsBlank(text))
        return Failure("respuesta vacía", std::move(text));
    Envelope envelope;
    std::string why;
    switch (ReadEnvelope(text, envelope, why)) {
    case ReadFailure::None: break;
    case ReadFailure::TooLong: return Failure("respuesta demasiado grande", std::move(text));
    case ReadFailure::NoMemory: return Failure("sin memoria para leer la respuesta", std::move(text));
    case ReadFailure::Malformed: return Failure("la respuesta no es XML: " + why, std::move(text));
    }
    if (!envelope.isEnvelope)
        return Failure("la respuesta no es un sobre SOAP", std::move(text));
    if (!envelope.bodyFound)
        return Failure("el sobre SOAP no tiene Body", std::move(text));

    Reply reply;
    if (envelope.faultFound) {
        reply.outcome = Outcome::ErrorReply;
        reply.errorText = std::move(envelope.faultString);
        reply.text = std::move(text);
        return reply;
    }
    // Unlike the Fault, _d_error is looked up by XmlGet anywhere in the text, not by its place in
    // the envelope.
    std::string dError = XmlGet("_d_error", text);
    if (!IsBlank(dError)) {
        reply.outcome = Outcome::ErrorReply;
        reply.errorText = std::move(dError);
        reply.text = std::move(text);
        return reply;
    }
    reply.outcome = Outcome::Answer;
    reply.text = std::move(text);
    return reply;
}

Reply Exchange(ServiceObjects& objects, const ServiceAccount& account, const std::string& operation,
               const std::string& cXml, const CopyRule& copies)
{
    if (!objects.Ready())
        return Failure("sin objetos de servicio");
    platform::HttpRequest& http = *objects.oHttp;
    platform::XmlDocument& xml = *objects.oXmlDoc;

    http.SetLimits(account.limits);
    // When Open fails, nothing is copied and the reply holds only the transport's error text.
    if (!http.Open("POST", account.cUrl))
        return Failure(http.LastError());
    // A text that does not load is never posted: the failure names the cause.
    if (!xml.LoadXml(cXml)) {
        // The requestRefused flag makes SendFailureText show this cause instead of the connection
        // message.
        Reply refused = Failure(WhyRequestDoesNotLoad(cXml, xml.ParseError()));
        refused.requestRefused = true;
        return refused;
    }
    // The body posted is the loaded document's serialisation rather than cXml itself;
    // Content-Length is its byte count.
    const std::string body = xml.Xml();
    // The chain stops at the first header that fails to set.
    const bool headersSet = http.SetRequestHeader("Content-Type", "text/xml;charset=UTF-8")
        && http.SetRequestHeader("SOAPAction", account.cUrl + "/" + operation)
        && http.SetRequestHeader("Connection", "Keep-Alive")
        && http.SetRequestHeader("Content-Length", std::to_string(body.size()));
    if (!headersSet)
        return Failure(http.LastError());

    // The copy writer is created on the first exchange that needs it and kept for later exchanges.
    if (!objects.copyFiles && (!copies.requestCopy.empty() || !copies.replyCopy.empty()))
        objects.copyFiles = std::make_shared<CopyFiles>();
    if (!copies.requestCopy.empty())
        objects.copyFiles->Write(copies.folder, copies.requestCopy, MaskPasswords(cXml, operation));

    if (!http.Send(body))
        return Failure(http.LastError());

    std::string text = http.TakeResponseText();
    if (!copies.replyCopy.empty() || copies.gathered) {
        // As received, but for the contents of any password element the reply echoes.
        const std::vector<TextRange> echoed = PasswordContents(text, operation);
        if (!copies.replyCopy.empty()) {
            std::string masked;
            // The masked text is built only when there are echoes; otherwise the reply text is
            // written as it is.
            if (!echoed.empty())
                AppendMasked(masked, text, echoed);
            objects.copyFiles->Write(copies.folder, copies.replyCopy, echoed.empty() ? std::string_view(text) : masked);
        }
        if (copies.gathered)
            Gather(*copies.gathered, text, echoed, copies);
    }
    // The sorter is created on first use and kept on objects.
    if (!objects.replySorter)
        objects.replySorter = std::make_shared<ReplySorter>();
    return objects.replySorter->Sort(std::move(text));
}

} // namespace service
