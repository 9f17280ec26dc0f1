/*
 * Runs a scripted SOAP service on an httplib server whose listener runs on its own thread. Each
 * POST goes to Impl::Serve, which numbers and records the request under the mutex, looks up a
 * scripted fault, and then either serves that fault or checks the request and answers it from the
 * Store. One mutex guards the store, faults, recorded requests, counters and stop flag, and every
 * control method takes it too, so tests can change data while requests are served. Stop raises the
 * stop flag and wakes sleepers so delays and streamed bodies end before the listener thread is
 * joined. A Refuse fault closes the listener right after the last request that may still be
 * answered.
 */
#include "simulator/Simulator.h"
#include "simulator/SimulatorInternal.h"

#include <httplib.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace tracesim {

using detail::ParsedRequest;
using detail::ScriptedFault;

struct Simulator::Impl {
    Options options;
    httplib::Server server;
    std::thread thread;
    // Either the bound port or a value of zero or less when binding failed; Start then reports the
    // error.
    int port = 0;
    // Read and written only by Start and Stop, outside the mutex.
    bool running = false;

    // Guards every field below, including stopRequested, which WaitFor and the streaming lambdas
    // poll.
    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool stopRequested = false;
    detail::Store store;
    std::vector<ScriptedFault> faults;
    std::vector<RecordedRequest> requests;
    // Keyed by operation name; bodies with no operation are all counted under the empty name.
    std::map<std::string, int> operationCounts;
    // Never lowered by ClearRequests, so request numbers and fault numbering keep counting after a
    // clear.
    int requestCount = 0;

    void Serve(const httplib::Request& request, httplib::Response& response);
    void Respond(const RecordedRequest& record, const ParsedRequest& parsed, httplib::Response& response,
                 const std::string& extra);
    bool FindFault(const RecordedRequest& record, Fault& fault) const;
    void WaitFor(std::chrono::milliseconds delay);
    bool Stopping() const;
    // True when a Refuse fault is scripted for the request of this number (over all requests).
    bool Refuses(int number) const;
    void ServeFault(const Fault& fault, const ParsedRequest& parsed, httplib::Response& response);
    void CopyToDataDir(const RecordedRequest& record) const;
    // Keeps the body answered to request `number`.
    void KeepReply(int number, const std::string& body);
};

namespace {

void SendSoap(httplib::Response& response, int status, const std::string& body)
{
    response.status = status;
    response.set_content(body, "text/xml;charset=utf-8");
}

// Gives an empty string when the header is absent, so a missing SOAPAction later fails the suffix
// check.
std::string Header(const httplib::Request& request, const char* name)
{
    return request.has_header(name) ? request.get_header_value(name) : std::string();
}

} // namespace

// The first scripted fault in insertion order that matches wins. An empty operation is matched
// against the global number; a named one against the per-operation number. requestNumber 0 matches
// every request. For example, {"sendMedicamentos", 2} matches the 2nd sendMedicamentos request
// even if it is request 5 overall.
bool Simulator::Impl::FindFault(const RecordedRequest& record, Fault& fault) const
{
    for (const ScriptedFault& scripted : faults) {
        const bool anyOperation = scripted.operation.empty();
        if (!anyOperation && scripted.operation != record.operation)
            continue;
        const int number = anyOperation ? record.number : record.operationNumber;
        if (scripted.requestNumber != 0 && scripted.requestNumber != number)
            continue;
        fault = scripted.fault;
        return true;
    }
    return false;
}

// Waits on the condition variable instead of sleeping, so Stop cuts a scripted delay short. Zero
// or negative delays return without locking.
void Simulator::Impl::WaitFor(std::chrono::milliseconds delay)
{
    if (delay.count() <= 0)
        return;
    std::unique_lock lock(mutex);
    stopping.wait_for(lock, delay, [this] { return stopRequested; });
}

bool Simulator::Impl::Stopping() const
{
    std::lock_guard lock(mutex);
    return stopRequested;
}

// Ignores the fault's operation, so a Refuse counts over all requests. A Refuse at 3 gives false
// for 2 and true for 3 and later. A Refuse at 0 is true for every number. The caller must hold the
// mutex.
bool Simulator::Impl::Refuses(int number) const
{
    for (const ScriptedFault& scripted : faults)
        if (scripted.fault.kind == FaultKind::Refuse && scripted.requestNumber <= number)
            return true;
    return false;
}

// Filesystem errors are ignored, and a failed open just writes nothing. For example, request 7 of
// sendMedicamentos goes to solicitudes/0007-sendMedicamentos.xml. It runs outside the mutex.
void Simulator::Impl::CopyToDataDir(const RecordedRequest& record) const
{
    if (options.dataDir.empty())
        return;
    std::error_code ignored;
    const auto folder = options.dataDir / "solicitudes";
    std::filesystem::create_directories(folder, ignored);
    char name[64];
    std::snprintf(name, sizeof name, "%04d-", record.number);
    std::ofstream out(folder / (name + (record.operation.empty() ? std::string("desconocida") : record.operation) + ".xml"),
                      std::ios::binary | std::ios::trunc);
    out << record.body;
}

// The body is parsed before locking; only numbering, fault lookup and recording need the mutex.
void Simulator::Impl::Serve(const httplib::Request& request, httplib::Response& response)
{
    ParsedRequest parsed = detail::ParseRequest(request.body);
    RecordedRequest record;
    record.path = request.path;
    record.remotePort = request.remote_port;
    for (const auto& [name, value] : request.headers)
        record.headers.emplace(name, value);
    record.soapAction = Header(request, "SOAPAction");
    record.contentType = Header(request, "Content-Type");
    record.body = request.body;
    record.operation = parsed.operation;
    record.operationNamespace = parsed.operationNamespace;
    record.wsseUsername = parsed.wsseUsername;
    record.wssePassword = parsed.wssePassword;
    record.args = parsed.args;

    Fault fault;
    bool faulted = false;
    bool lastAnswer = false;
    {
        std::lock_guard lock(mutex);
        record.number = ++requestCount;
        record.operationNumber = ++operationCounts[record.operation];
        faulted = FindFault(record, fault);
        // Delay faults are recorded as unfaulted because the answer is normal. Extra is recorded
        // as faulted even though it is also served normally.
        record.faulted = faulted && fault.kind != FaultKind::Delay;
        // Recorded before the answer exists; KeepReply fills in the reply afterwards.
        requests.push_back(record);
        // Checks the next number: if that request will be refused, this is the last one answered,
        // so the listener is closed now while this connection finishes.
        lastAnswer = Refuses(record.number + 1);
    }
    // Outside the lock, so a slow disk does not block other requests.
    CopyToDataDir(record);
    if (lastAnswer) {
        // The listener closes now; this connection ends with this answer.
        response.set_header("Connection", "close");
        server.stop();
    }

    // These kinds bypass Respond and the Store, so a request answered by them changes no state.
    if (faulted && fault.kind != FaultKind::Delay && fault.kind != FaultKind::Extra) {
        ServeFault(fault, parsed, response);
    } else {
        if (faulted)
            WaitFor(fault.delay);
        // Delay waits first; Extra is answered normally with its text appended inside the return
        // element.
        Respond(record, parsed, response, faulted && fault.kind == FaultKind::Extra ? fault.text : std::string());
    }
    // For content-provider answers response.body is empty, so the recorded reply stays empty.
    KeepReply(record.number, response.body);
}

// Searches from the newest record because the request was just appended. If ClearRequests removed
// it in the meantime, nothing is kept.
void Simulator::Impl::KeepReply(int number, const std::string& body)
{
    std::lock_guard lock(mutex);
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        if (it->number == number) {
            it->reply = body;
            return;
        }
    }
}

// The _d_error answer is built for every kind but used only by DError, Cut and Trickle;
// "respuesta" names the element when the body had no operation.
void Simulator::Impl::ServeFault(const Fault& fault, const ParsedRequest& parsed, httplib::Response& response)
{
    const std::string operation = parsed.operation.empty() ? "respuesta" : parsed.operation;
    const std::string dError =
        detail::AnswerEnvelope(parsed.operationNamespace, operation, detail::ErrorContent(fault.text, fault.text2));
    // For Trickle the delay is the pause between bytes, not a wait before answering.
    if (fault.kind != FaultKind::Trickle)
        WaitFor(fault.delay);
    switch (fault.kind) {
    case FaultKind::SoapFault:
        // A zero httpStatus picks the kind's usual status, here 500.
        SendSoap(response, fault.httpStatus ? fault.httpStatus : 500, detail::FaultEnvelope("S:Server", fault.text));
        return;
    case FaultKind::DError:
        SendSoap(response, fault.httpStatus ? fault.httpStatus : 200, dError);
        return;
    case FaultKind::Html:
        response.status = fault.httpStatus ? fault.httpStatus : 500;
        response.set_content("<!DOCTYPE html><html><head><title>Error</title></head><body><h1>"
                                 + detail::Escape(fault.text) + "</h1></body></html>",
                             "text/html;charset=utf-8");
        return;
    case FaultKind::Empty:
        response.status = fault.httpStatus ? fault.httpStatus : 200;
        response.set_content("", "text/xml;charset=utf-8");
        return;
    case FaultKind::Drop:
    // The chunked provider returns false on its first call, so the connection ends with no body
    // after the status line.
    case FaultKind::Refuse: // reached only on a connection opened before the listener closed
        response.status = 200;
        response.set_chunked_content_provider("text/xml;charset=utf-8",
                                              [](size_t, httplib::DataSink&) { return false; });
        return;
    case FaultKind::Cut:
        response.status = 200;
        // Content-Length announces the whole answer but only half is written (101 bytes gives 50),
        // then returning false closes the connection.
        response.set_content_provider(dError.size(), "text/xml;charset=utf-8",
                                      [dError](size_t, size_t, httplib::DataSink& sink) {
                                          sink.write(dError.data(), dError.size() / 2);
                                          return false;
                                      });
        return;
    case FaultKind::Trickle: {
        // Without a delay the pause is 100 ms; a 500-byte answer then takes about 50 s unless Stop
        // ends it.
        const auto pause = fault.delay.count() > 0 ? fault.delay : std::chrono::milliseconds(100);
        response.status = 200;
        response.set_chunked_content_provider(
            "text/xml;charset=utf-8", [this, dError, pause](size_t offset, httplib::DataSink& sink) {
                // The offset is the number of bytes already written, one per call.
                if (offset >= dError.size()) {
                    sink.done();
                    return true;
                }
                // A failed write means the client has gone, so the stream ends.
                if (!sink.write(dError.data() + offset, 1))
                    return false;
                WaitFor(pause);
                // Returning false after Stop ends the stream so the listener thread can be joined.
                return !Stopping();
            });
        return;
    }
    case FaultKind::Endless: {
        // The first call writes the opening of the envelope; every later call writes 64 KiB of
        // spaces until a write fails or Stop is called.
        const std::string start = "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>";
        const std::string filler(64 * 1024, ' ');
        response.status = 200;
        response.set_chunked_content_provider(
            "text/xml;charset=utf-8", [this, start, filler](size_t offset, httplib::DataSink& sink) {
                const std::string& piece = offset == 0 ? start : filler;
                return sink.write(piece.data(), piece.size()) && !Stopping();
            });
        return;
    }
    case FaultKind::Content:
        SendSoap(response, fault.httpStatus ? fault.httpStatus : 200,
                 detail::AnswerEnvelope(parsed.operationNamespace, operation, fault.text));
        return;
    // Serve routes these two kinds to Respond, so they add nothing here.
    case FaultKind::Delay:
    case FaultKind::Extra:
        break;
    }
}

// The checks run in a fixed order: parse, known operation, SOAPAction suffix, namespace,
// WS-Security. Only the last two need the store and therefore the mutex.
void Simulator::Impl::Respond(const RecordedRequest& record, const ParsedRequest& parsed, httplib::Response& response,
                              const std::string& extra)
{
    if (!parsed.ok) {
        SendSoap(response, 500, detail::FaultEnvelope("S:Client", parsed.error));
        return;
    }
    if (!detail::Store::KnownOperation(parsed.operation)) {
        SendSoap(response, 500,
                 detail::FaultEnvelope("S:Client", "Cannot find dispatch method for {" + parsed.operationNamespace + "}"
                                                       + parsed.operation));
        return;
    }
    const std::string suffix = "/" + parsed.operation;
    // The SOAPAction must end with a slash and the operation, so "urn:x/sendMedicamentos" passes
    // and a bare "sendMedicamentos" fails.
    if (record.soapAction.size() < suffix.size()
        || record.soapAction.compare(record.soapAction.size() - suffix.size(), suffix.size(), suffix) != 0) {
        SendSoap(response, 500, detail::FaultEnvelope("S:Client", "SOAPAction no corresponde a la operación: "
                                                                      + record.soapAction));
        return;
    }
    // Held through Answer as well, because answering changes transactions and stock.
    std::lock_guard lock(mutex);
    // An unset namespace accepts any; a mismatch gives the same fault text as an unknown
    // operation.
    if (!store.Namespace().empty() && store.Namespace() != parsed.operationNamespace) {
        SendSoap(response, 500,
                 detail::FaultEnvelope("S:Client", "Cannot find dispatch method for {" + parsed.operationNamespace + "}"
                                                       + parsed.operation));
        return;
    }
    if (!store.WsseAccepted(parsed)) {
        SendSoap(response, 500,
                 detail::FaultEnvelope("wsse:FailedAuthentication",
                                       "The security token could not be authenticated or authorized"));
        return;
    }
    SendSoap(response, 200,
             detail::AnswerEnvelope(parsed.operationNamespace, parsed.operation, store.Answer(parsed) + extra));
}

Simulator::Simulator() : Simulator(Options{}) {}

Simulator::Simulator(Options options) : impl_(std::make_unique<Impl>())
{
    impl_->options = std::move(options);
}

// Stop returns at once when the simulator is not running.
Simulator::~Simulator()
{
    Stop();
}

// Returns true without doing anything when already running. A seed file is loaded before binding,
// so its data and faults are in place for the first request.
bool Simulator::Start(std::string* error)
{
    Impl& impl = *impl_;
    if (impl.running)
        return true;
    if (!impl.options.dataDir.empty()) {
        const auto seed = impl.options.dataDir / "tracesim.txt";
        if (std::filesystem::exists(seed) && !LoadSeedFile(seed, error))
            return false;
    }
    impl.server.set_tcp_nodelay(true);
    // Keep-alive allows practically unlimited requests per connection and closes a connection
    // after it is idle for 2 s.
    impl.server.set_keep_alive_max_count(1000000);
    impl.server.set_keep_alive_timeout(2);
    impl.server.set_payload_max_length(16 * 1024 * 1024);
    // Any path is answered; only POST has a handler.
    impl.server.Post(".*", [&impl](const httplib::Request& request, httplib::Response& response) {
        impl.Serve(request, response);
    });
    if (impl.options.port == 0) {
        impl.port = impl.server.bind_to_any_port(impl.options.host);
    } else {
        // An explicit port gives -1 when binding fails. The error then names options.port, which
        // is 0 when any free port was asked for.
        impl.port = impl.server.bind_to_port(impl.options.host, impl.options.port) ? impl.options.port : -1;
    }
    if (impl.port <= 0) {
        if (error)
            *error = "no se pudo abrir el puerto " + std::to_string(impl.options.port) + " en " + impl.options.host;
        return false;
    }
    {
        std::lock_guard lock(impl.mutex);
        // Reset so that waits after a restart do not return at once.
        impl.stopRequested = false;
    }
    impl.thread = std::thread([&impl] { impl.server.listen_after_bind(); });
    // The server offers no ready signal: wait (bounded) until it runs, so that Stop can end it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls for up to 5 s; running is set even if the deadline passes without the server reporting
    // it runs.
    while (!impl.server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    impl.running = true;
    bool refuseNow = false;
    {
        std::lock_guard lock(impl.mutex);
        // Only before any request: a Refuse covering request 1 closes the listener right after it
        // opens.
        refuseNow = impl.requestCount == 0 && impl.Refuses(1);
    }
    if (refuseNow) // every request is refused: the port closes at once
        impl.server.stop();
    return true;
}

void Simulator::Stop()
{
    Impl& impl = *impl_;
    if (!impl.running)
        return;
    {
        std::lock_guard lock(impl.mutex);
        // Set under the lock before notify_all, so a waiter cannot miss the wake-up between its
        // check and its wait.
        impl.stopRequested = true;
    }
    impl.stopping.notify_all();
    // Stops the listener only after waiters have been woken, so a Trickle or Endless stream ends
    // and the join below can return.
    impl.server.stop();
    if (impl.thread.joinable())
        impl.thread.join();
    impl.running = false;
}

int Simulator::Port() const
{
    return impl_->port;
}

std::string Simulator::Url() const
{
    // Uses options.path only for the URL; any path is served.
    return "http://" + impl_->options.host + ":" + std::to_string(impl_->port) + impl_->options.path;
}

void Simulator::SetWsseAccount(const std::string& usuario, const std::string& password)
{
    // Every store change takes the mutex because Serve reads the store from the listener thread.
    std::lock_guard lock(impl_->mutex);
    impl_->store.SetWsseAccount(usuario, password);
}

void Simulator::SetNamespace(const std::string& uri)
{
    std::lock_guard lock(impl_->mutex);
    impl_->store.SetNamespace(uri);
}

void Simulator::AddAccount(const Account& account)
{
    std::lock_guard lock(impl_->mutex);
    impl_->store.AddAccount(account);
}

void Simulator::AddAgent(const Agent& agent)
{
    std::lock_guard lock(impl_->mutex);
    impl_->store.AddAgent(agent);
}

void Simulator::AddProduct(const Product& product)
{
    std::lock_guard lock(impl_->mutex);
    impl_->store.AddProduct(product);
}

void Simulator::AddStock(const StockUnit& unit)
{
    std::lock_guard lock(impl_->mutex);
    impl_->store.AddStock(unit);
}

std::string Simulator::AddReception(const Reception& reception)
{
    std::lock_guard lock(impl_->mutex);
    // Returns the _id_transaccion the Store assigned to the delivery.
    return impl_->store.AddReception(reception);
}

std::string Simulator::AddTransaction(Transaction transaction)
{
    std::lock_guard lock(impl_->mutex);
    return impl_->store.AddTransaction(std::move(transaction));
}

bool Simulator::LoadSeed(const std::string& text, std::string* error)
{
    std::lock_guard lock(impl_->mutex);
    // The lock covers the whole load, and seed fault lines are appended to the scripted faults.
    return impl_->store.LoadSeed(text, error, &impl_->faults);
}

// Reads the whole file in binary mode; a load error is prefixed with the file path.
bool Simulator::LoadSeedFile(const std::filesystem::path& file, std::string* error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error)
            *error = "no se pudo leer " + file.string();
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    if (!LoadSeed(text.str(), &why)) {
        if (error)
            *error = file.string() + ", " + why;
        return false;
    }
    return true;
}

std::string Simulator::SeedFormat()
{
    return "One item per line, fields separated by '|', '#' starts a comment:\n"
           "  wsse|usuario|password                     WS-Security header account accepted\n"
           "  namespace|uri                             only this operation namespace is accepted\n"
           "  cuenta|usuario|password|gln|razon social  a service account (the body's user and password)\n"
           "  agente|gln|razon social                   a partner's name\n"
           "  producto|gtin|nombre|presentacion|forma   a product\n"
           "  stock|gln|gtin|serie|lote|vencimiento     a unit in a GLN's stock (its reception confirmed)\n"
           "  recepcion|gln_origen|gln_destino|gtin|serie|lote|vencimiento|factura|remito|fecha\n"
           "                                            a delivery pending confirmation by gln_destino\n"
           "  falla|operacion|numero|tipo|texto|demora_ms\n"
           "                                            answer the numero-th request of operacion ('*' = any\n"
           "                                            operation, 0 = every request) with tipo: soapfault,\n"
           "                                            derror, html, vacio, demora, corte, mitad, goteo,\n"
           "                                            infinita, rechazo, contenido (texto es el <return>\n"
           "                                            entero), agregado (respuesta normal mas texto)\n"
           "  pendientes|gln_origen|gln_destino|gtin|cantidad|prefijo_serie|fecha|factura|remito\n"
           "                                            cantidad deliveries pending for gln_destino, serials\n"
           "                                            prefijo_serie0001, prefijo_serie0002, ...; a fecha\n"
           "                                            written -N is N days before today\n"
           "  historico|estado|evento|gln_origen|gln_destino|gtin|serie|fecha|factura|remito|programa\n"
           "                                            a past transaction in state 1 informed, 2 cancelled,\n"
           "                                            3 confirmed, 4 alerted or 5 loaded; fecha as above\n"
           "  pagina_historico|filas                    rows per page of the history (100 by default)\n";
}

// Appended after existing faults, so an earlier fault matching the same request wins in FindFault.
void Simulator::ScriptFault(const std::string& operation, int requestNumber, Fault fault)
{
    bool refuseNow = false;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->faults.push_back(ScriptedFault{operation, requestNumber, std::move(fault)});
        // Closes the listener here only when no request has arrived yet and the new faults refuse
        // request 1; otherwise Serve closes it after the last answered request.
        refuseNow = impl_->Refuses(impl_->requestCount + 1) && impl_->requestCount == 0;
    }
    if (refuseNow && impl_->running)
        impl_->server.stop();
}

// Does not reopen a listener that a Refuse fault has already closed.
void Simulator::ClearFaults()
{
    std::lock_guard lock(impl_->mutex);
    impl_->faults.clear();
}

std::vector<RecordedRequest> Simulator::Requests() const
{
    std::lock_guard lock(impl_->mutex);
    // Returns a copy taken under the lock, so it stays stable while requests keep arriving.
    return impl_->requests;
}

std::vector<RecordedRequest> Simulator::Requests(const std::string& operation) const
{
    std::lock_guard lock(impl_->mutex);
    std::vector<RecordedRequest> matching;
    for (const RecordedRequest& request : impl_->requests)
        if (request.operation == operation)
            matching.push_back(request);
    return matching;
}

void Simulator::ClearRequests()
{
    std::lock_guard lock(impl_->mutex);
    // Keeps requestCount and operationCounts, so later requests keep their global and
    // per-operation numbering.
    impl_->requests.clear();
}

std::vector<Transaction> Simulator::Transactions() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->store.Transactions();
}

std::vector<StockUnit> Simulator::Stock(const std::string& gln) const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->store.Stock(gln);
}

bool Simulator::InStock(const std::string& gln, const std::string& gtin, const std::string& serie) const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->store.InStock(gln, gtin, serie);
}

} // namespace tracesim
