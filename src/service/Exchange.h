#pragma once
#include "service/Account.h"
#include "service/Conectar.h"

#include <filesystem>
#include <string>

namespace service {

enum class Outcome {
    Answer,      // the operation's answer; its caller reads the fields
    ErrorReply,  // a SOAP fault or a non-blank _d_error; errorText holds the text
    SendFailure, // no reply, or an empty reply, or one that is no SOAP envelope with a Body
};

struct Reply {
    Outcome outcome = Outcome::SendFailure;
    std::string text;      // the reply as received (empty when nothing came)
    std::string errorText; // ErrorReply: the faultstring or the _d_error, as found
    std::string detail;    // SendFailure: the transport's error text or why the reply was refused
    bool requestRefused = false; // SendFailure before any send: the request did not load as XML (detail says why)
};

// Sorts a reply text into the three outcomes. The text is read as UTF-8 (the transport
// has decoded it), whatever encoding its XML declaration names.
Reply SortReply(std::string text);

// The sorting the exchange keeps for every reply of an operation. The reply is read as it
// stands, without a document or a copy of it: memory stays that of the reply text.
class ReplySorter {
public:
    Reply Sort(std::string text);
};

// Where the copies of one exchange go. Empty names write no copy.
struct CopyRule {
    std::filesystem::path folder;     // quorvane: current folder; bristane: its cCarpeta
    std::string requestCopy;          // e.g. "SendVentas_Req.xml"; written before the send
    std::string replyCopy;            // written with each reply as it arrives
    std::string* gathered = nullptr;  // gathering callers: each reply is appended here
    std::string gatherSuffix;         // appended after each gathered reply (e.g. "\r\n")
    size_t gatherLimit = 0;           // the gathered replies stay within this many bytes (0: no bound);
                                      // a reply that would pass it is gathered as GatherNote
};

// What a gathering caller keeps in place of a reply past its bound: an XML comment naming the
// reply's size as received (before its password elements are masked) and the bound.
std::string GatherNote(size_t replySize, size_t limit);

// One exchange: opens a POST to account.cUrl on objects.oHttp (with account.limits) with the
// headers Content-Type, SOAPAction (cUrl + "/" + operation), Connection, Content-Length; loads
// cXml into objects.oXmlDoc; writes the request copy with its two password elements masked; sends
// the serialisation; keeps or gathers the reply as received, but for the password elements it
// echoes (MaskPasswords); sorts the reply. A cXml that does not load is
// neither copied nor sent: a send failure with requestRefused set.
// `objects` must be Ready() (Conectar); it is kept for the next request of the batch.
Reply Exchange(ServiceObjects& objects, const ServiceAccount& account, const std::string& operation,
               const std::string& cXml, const CopyRule& copies);

} // namespace service
