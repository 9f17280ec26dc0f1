#pragma once
// A stand-in for the traceability service, speaking SOAP 1.1 over HTTP on loopback.
//
// Start one in a test on a free port and point the program's endpoint at Url():
//
//   tracesim::Simulator sim;                       // 127.0.0.1, port 0 = any free port
//   sim.SetWsseAccount("wsuser", "wspass");        // the header account it accepts
//   sim.AddAccount({"farmacia", "clave", "7790000000017", "FARMACIA CENTRAL"});
//   sim.AddProduct({"07795312002103", "IBUPROFENO 400", "20 COMPRIMIDOS", "COMPRIMIDO"});
//   sim.AddReception({...});                       // a wholesaler's delivery pending for a GLN
//   std::string error;
//   ASSERT_TRUE(sim.Start(&error)) << error;
//   account.cUrl = sim.Url();                      // "http://127.0.0.1:<port>/traza/servicio"
//   ...
//   sim.Requests();                                // every request received, in order
//
// Operations answered (the operation element of the Body decides; the SOAPAction must end
// with "/" + the operation): sendMedicamentos, getTransaccionesNoConfirmadas,
// sendConfirmaTransacc, sendAlertaTransacc, sendCancelacTransaccParcial,
// getTransaccionesWS, getConsultaStock. Every request is checked first:
//   - the WS-Security UsernameToken must carry the configured header account, otherwise
//     HTTP 500 with a SOAP fault ("wsse:FailedAuthentication");
//   - an empty or malformed body, an unknown operation or (when SetNamespace was called)
//     another namespace gives HTTP 500 with a SOAP fault;
//   - the body's user and password (arg0/arg1; arg1/arg2 for sendMedicamentos; arg1/arg2
//     of sendCancelacTransaccParcial) must be an account, otherwise a `_d_error` reply.
// Behaviour of the operations:
//   - sendMedicamentos: a record whose event was already reported for the same GTIN and
//     serial (and not cancelled) is refused ("El evento ya fue informado ..."); a
//     dispensation (event "111") of a unit that is not in the informing GLN's stock
//     (its reception was never confirmed) is refused with a first `_d_error`
//     "No ha informado la recepcion del producto" and a second one naming the unit;
//     otherwise the transaction is kept (state 1), a dispensed unit leaves the stock,
//     and the answer carries codigoTransaccion (= its global id), id_transac_asociada
//     and resultado "true". By the kind of event (SimulatorEventos.cpp): a code that is
//     not three digits is refused ("Evento inexistente: ..."); a reception event is
//     refused (it is answered by confirming the pending transaction); the events of a
//     patient (110, 111, 112, 125) need the unit in stock, like "111", and 126 brings it
//     back; a return (104-107, 113-116, 119-122) needs its motive 1 to 6 (6 with its
//     text); every event but a patient's needs a destination GLN. A GLN is 13 digits
//     or "glnws".
//   - getTransaccionesNoConfirmadas: the pending transactions towards the account's GLN
//     that match every non-empty filter (arg2 global id, arg4 origin, arg5 destination,
//     arg6 GTIN, arg8/arg9 dates, arg14 remito, arg15 factura, arg18 serial), paged by
//     arg21 (page size, default 10) and arg19 (page), with cantPaginas.
//   - sendConfirmaTransacc / sendAlertaTransacc: answer a pending transaction by its
//     _id_transaccion; confirmation puts the unit into the destination's stock (state 3),
//     alert marks it (state 4); both answer id_transac_asociada and resultado "true".
//     An unknown or already answered id gives a `_d_error`.
//   - sendCancelacTransaccParcial: cancels a transaction the account reported, by its
//     global id (arg0, blanks trimmed), GTIN and serial; a cancelled dispensation puts
//     the unit back into stock; answers codigoTransaccion and resultado "true".
//   - getTransaccionesWS: the account's history (as origin, destination or informer),
//     filtered by arg2 to arg5, arg7/arg8 dates, arg13 remito, arg14 factura and arg15
//     state ("1" informed, "2" cancelled, "3" confirmed, "4" alerted, "5" loaded).
//   - getConsultaStock: the units of GTIN arg2 in the stock of GLN arg3.
//
// Scripted faults (ScriptFault) replace the answer of chosen requests: a SOAP fault in an
// HTTP 500, a `_d_error` reply, an HTML page, an empty body, a delay before the normal
// answer, a dropped connection, the answer cut half-way, the answer trickled one byte at a
// time, an endless body, connections refused from that request on, a <return> of any content,
// or the normal answer with more content. A request answered by a fault changes no state (a
// delayed one, or one given more content, is served normally). Connections are kept alive
// (idle ones close after 2 s).
//
// Thread-safe: the control API may be called while requests are being served.

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tracesim {

struct Account {
    std::string usuario;
    std::string password;
    std::string gln;
    std::string razonSocial;
};

struct Agent {
    std::string gln;
    std::string razonSocial;
};

struct Product {
    std::string gtin;
    std::string nombre;
    std::string presentacion;
    std::string forma;
};

struct StockUnit {
    std::string gln;
    std::string gtin;
    std::string serie;
    std::string lote = "1";
    std::string vencimiento;
};

// States of a transaction, as getTransaccionesWS filters them (arg15).
enum class Estado { Informada = 1, Cancelada = 2, Confirmada = 3, Alertada = 4, Cargada = 5 };

// One transaction the service keeps.
struct Transaction {
    std::string idTransaccion;        // the id a destination confirms or alerts
    std::string idTransaccionGlobal;  // the global id (codigoTransaccion of a report)
    std::string idEvento;
    std::string dEvento;
    std::string fEvento;              // dd/mm/yyyy
    std::string hEvento;
    std::string fTransaccion;         // dd/mm/yyyy
    std::string glnInformador;
    std::string glnOrigen;
    std::string glnDestino;
    std::string gtin;
    std::string numeroSerial;
    std::string lote;
    std::string vencimiento;
    std::string nFactura;
    std::string nRemito;
    std::string idObraSocial;
    std::string nroAsociado;
    std::string dPrograma;
    Estado estado = Estado::Informada;
    bool pendiente = false;           // waiting for the destination's answer
    std::string idTransacAsociada;    // id of the confirmation or alert that answered it
};

// A wholesaler's delivery waiting for the destination's confirmation.
struct Reception {
    std::string glnOrigen;
    std::string glnDestino;
    std::string gtin;
    std::string serie;
    std::string lote = "1";
    std::string vencimiento;
    std::string nFactura;
    std::string nRemito;
    std::string fTransaccion;  // dd/mm/yyyy; empty = today
    std::string idEvento = "2";
    std::string dEvento = "DISTRIBUCION DEL PRODUCTO A UN ESLABON POSTERIOR";
};

enum class FaultKind {
    SoapFault, // HTTP 500 (or httpStatus), SOAP 1.1 Fault with faultstring = text
    DError,    // HTTP 200, an answer whose first _d_error is text (second: text2)
    Html,      // HTTP 500 (or httpStatus), an HTML page holding text
    Empty,     // HTTP 200 (or httpStatus), empty body
    Delay,     // waits `delay`, then answers normally
    Drop,      // closes the connection without a complete reply
    Cut,       // announces the whole answer, sends half of it, closes the connection
    Trickle,   // sends the normal answer one byte every `delay` (state unchanged)
    Endless,   // a 200 whose chunked body never ends
    Refuse,    // this request and every later one find no listener: the simulator stops
               // listening once the one before is answered (at once for request 1); counted
               // over all requests whatever the operation named
    Content,   // HTTP 200 (or httpStatus), an answer whose <return> holds text as given (raw XML)
    Extra,     // the normal answer (state changed as usual) with text (raw XML) added at the end of <return>
};

struct Fault {
    FaultKind kind = FaultKind::SoapFault;
    std::string text = "Error interno del servidor";
    std::string text2;                      // DError: a second _d_error when not empty
    int httpStatus = 0;                     // 0 = the kind's usual status
    std::chrono::milliseconds delay{0};     // waited before any kind answers; Trickle: between bytes
};

// One request as received.
struct RecordedRequest {
    int number = 0;           // 1-based, over all requests
    int operationNumber = 0;  // 1-based, over the requests of this operation
    std::string operation;    // local name of the Body's first element; empty when none
    std::string operationNamespace;
    std::string path;
    int remotePort = 0;       // client's port: equal ports mean one kept-alive connection
    std::multimap<std::string, std::string> headers; // names as sent (lookup is case-sensitive)
    std::string soapAction;
    std::string contentType;
    std::string body;         // bytes as received
    std::string wsseUsername;
    std::string wssePassword;
    // Arguments by name: "arg0".."argN"; children of a record argument as "arg0/gtin",
    // "arg2/p_ids_transac". Values decoded (entities resolved).
    std::map<std::string, std::string> args;
    bool faulted = false;     // answered by a scripted fault
    std::string reply;        // the body answered in one piece; empty for a streamed or dropped answer
};

struct Options {
    std::string host = "127.0.0.1";
    int port = 0;                      // 0 = any free port
    std::filesystem::path dataDir;     // optional: seed "tracesim.txt" read at Start, requests copied to
                                       // dataDir/solicitudes/NNNN-operation.xml
    std::string path = "/traza/servicio"; // path part of Url(); any path is answered
};

class Simulator {
public:
    Simulator();
    explicit Simulator(Options options);
    ~Simulator(); // stops
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Binds and starts serving; false with the reason when the port cannot be bound or
    // the seed file of the data folder does not load.
    bool Start(std::string* error = nullptr);
    void Stop();
    int Port() const;
    std::string Url() const; // "http://127.0.0.1:<port><path>"

    // ---- accounts and data ----
    void SetWsseAccount(const std::string& usuario, const std::string& password);
    void SetNamespace(const std::string& uri); // empty (default): any namespace is accepted
    void AddAccount(const Account& account);   // also adds its GLN as an agent
    void AddAgent(const Agent& agent);
    void AddProduct(const Product& product);
    void AddStock(const StockUnit& unit);
    // Keeps a pending delivery; returns its _id_transaccion.
    std::string AddReception(const Reception& reception);
    // Keeps any transaction as given (ids generated when empty); returns its _id_transaccion.
    std::string AddTransaction(Transaction transaction);
    // Seed lines (see SeedFormat()); false with the line's number and reason.
    bool LoadSeed(const std::string& text, std::string* error = nullptr);
    bool LoadSeedFile(const std::filesystem::path& file, std::string* error = nullptr);
    static std::string SeedFormat();

    // ---- faults ----
    // Replaces the answer to the `requestNumber`-th request (1-based) of `operation`
    // (empty operation: of all requests); requestNumber 0 = every request of it.
    void ScriptFault(const std::string& operation, int requestNumber, Fault fault);
    void ClearFaults();

    // ---- observation ----
    std::vector<RecordedRequest> Requests() const;
    std::vector<RecordedRequest> Requests(const std::string& operation) const;
    void ClearRequests();
    std::vector<Transaction> Transactions() const;
    std::vector<StockUnit> Stock(const std::string& gln) const;
    bool InStock(const std::string& gln, const std::string& gtin, const std::string& serie) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace tracesim
