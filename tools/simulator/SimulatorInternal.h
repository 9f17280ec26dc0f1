#pragma once
// Private parts of the simulator: request parsing, reply texts and the service's state.
#include "simulator/Simulator.h"
#include "simulator/SimulatorPending.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace tracesim::detail {

struct ParsedRequest {
    bool ok = false;
    std::string error;        // why the body could not be read
    std::string operation;
    std::string operationNamespace;
    bool hasSecurity = false;
    std::string wsseUsername;
    std::string wssePassword;
    std::map<std::string, std::string> args;
};

ParsedRequest ParseRequest(std::string_view body);

std::string Escape(std::string_view text);
std::string Element(std::string_view name, std::string_view value);
// A whole answer envelope: <opResponse> in the operation's namespace holding <return>content</return>.
std::string AnswerEnvelope(const std::string& operationNamespace, const std::string& operation,
                           const std::string& returnContent);
std::string FaultEnvelope(const std::string& faultCode, const std::string& faultString);
// The content of a <return> that refuses with one or two _d_error texts.
std::string ErrorContent(const std::string& text, const std::string& text2 = {});

// The service's data and the seven operations. Not thread-safe: the caller locks.
struct ScriptedFault {
    std::string operation; // empty: any operation
    int requestNumber = 0; // 0: every request
    Fault fault;
};

class Store {
public:
    Store();

    void SetWsseAccount(const std::string& usuario, const std::string& password);
    void SetNamespace(const std::string& uri) { namespace_ = uri; }
    const std::string& Namespace() const { return namespace_; }
    void AddAccount(const Account& account);
    void AddAgent(const Agent& agent);
    void AddProduct(const Product& product);
    void AddStock(const StockUnit& unit);
    std::string AddReception(const Reception& reception);
    std::string AddTransaction(Transaction transaction);
    bool LoadSeed(const std::string& text, std::string* error, std::vector<ScriptedFault>* faults);
    // The seed lines of the query data ("pendientes", "historico"; SimulatorConsultas.cpp): nothing when
    // the line is of another kind, else why it failed (empty when it loaded).
    std::optional<std::string> LoadQueryLine(const std::vector<std::string>& fields);

    // Checks the header account; true when accepted.
    bool WsseAccepted(const ParsedRequest& request) const;
    // The <return> content answering a checked request (a refusal included).
    std::string Answer(const ParsedRequest& request);
    static bool KnownOperation(const std::string& operation);

    std::vector<Transaction> Transactions() const { return transactions_; }
    std::vector<StockUnit> Stock(const std::string& gln) const;
    bool InStock(const std::string& gln, const std::string& gtin, const std::string& serie) const;

private:
    const Account* Authenticate(const std::string& usuario, const std::string& password) const;
    std::string NextId();
    std::string RazonSocial(const std::string& gln) const;
    const Product* FindProduct(const std::string& gtin) const;
    std::string ListItem(const Transaction& t) const;

    std::string SendMedicamentos(const Account& account, const ParsedRequest& request);
    std::string GetTransaccionesNoConfirmadas(const Account& account, const ParsedRequest& request);
    std::string Answer(const Account& account, const ParsedRequest& request, bool confirm);
    std::string Cancel(const Account& account, const ParsedRequest& request);
    std::string History(const Account& account, const ParsedRequest& request);
    std::string StockQuery(const Account& account, const ParsedRequest& request);

    std::string wsseUsuario_;
    std::string wssePassword_;
    std::string namespace_;
    std::map<std::string, Account> accounts_;     // by usuario
    std::map<std::string, std::string> agents_;   // gln -> razon social
    std::map<std::string, Product> products_;     // by gtin
    std::vector<StockUnit> stock_;
    std::vector<Transaction> transactions_;
    PendingIndex pending_; // the pending ones among transactions_
    long long nextId_ = 1000001;
    int historyPageSize_ = 100; // getTransaccionesWS rows per page
};

// A GLN as the service takes it: 13 digits, or "glnws".
bool IsGln(const std::string& text);

// What an event reported with sendMedicamentos does.
enum class EventKind {
    Reception,   // answered by confirming the pending transaction, never reported
    ToPatient,   // the unit leaves the informer's stock; it must be there
    FromPatient, // the unit comes back into the informer's stock
    Return,      // a return: motive and destination needed
    Other,       // destination needed
};
EventKind KindOfEvent(const std::string& code);
// Why the service refuses the event of a record; empty when it takes it.
std::string EventRefusal(const Transaction& t, const std::string& motive, const std::string& otherMotive);

std::string Today();
// dd/mm/yyyy as yyyymmdd, or -1.
long DateKey(std::string_view text);
std::string Trim(std::string_view text);

} // namespace tracesim::detail
