/*
 * Holds the simulated service's state and answers its seven operations. Answer authenticates the
 * account named in the request arguments and dispatches by operation name. Each handler reads
 * positional args, checks them, and returns the content of <return>: list items paged under
 * cantPaginas, a result, or ErrorContent. Transactions live in one appended list whose pending
 * entries are also indexed by position in pending_; answering one clears it from the index and
 * appends an answering transaction. Stock grows on confirmation and return from a patient, shrinks
 * on dispensation. LoadSeed fills everything from |-separated text lines.
 */
#include "simulator/SimulatorInternal.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace tracesim::detail {

namespace {

// Built once on first use. Answer itself does not consult it and sends every name it does not
// match earlier to StockQuery.
const std::set<std::string>& Operations()
{
    static const std::set<std::string> names = {
        "sendMedicamentos",   "getTransaccionesNoConfirmadas", "sendConfirmaTransacc", "sendAlertaTransacc",
        "sendCancelacTransaccParcial", "getTransaccionesWS",   "getConsultaStock",
    };
    return names;
}

// An absent argument reads as empty, so a missing filter and an empty one behave alike.
std::string Arg(const ParsedRequest& request, const std::string& name)
{
    auto found = request.args.find(name);
    return found == request.args.end() ? std::string() : found->second;
}

bool AllDigits(std::string_view text, size_t length)
{
    return text.size() == length && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Description stored in dEvento when none was given; an unlisted code becomes "EVENTO " plus the
// code, e.g. "EVENTO 104".
std::string EventText(const std::string& idEvento)
{
    static const std::map<std::string, std::string> texts = {
        {"111", "DISPENSACION DEL PRODUCTO AL PACIENTE"},
        {"2", "DISTRIBUCION DEL PRODUCTO A UN ESLABON POSTERIOR"},
        {"3", "RECEPCION DEL PRODUCTO DESDE UN ESLABON ANTERIOR"},
        {"4", "ENVIO DE PRODUCTO EN CARACTER DE DEVOLUCION"},
        {"5", "ALERTA DE PRODUCTO RECIBIDO"},
        {"6", "CANCELACION DE TRANSACCION"},
    };
    auto found = texts.find(idEvento);
    return found == texts.end() ? "EVENTO " + idEvento : found->second;
}

// True when every non-empty filter matches (filters compared after trimming).
bool Matches(const std::string& filter, const std::string& value)
{
    const std::string wanted = Trim(filter);
    return wanted.empty() || wanted == Trim(value);
}

// Both bounds are inclusive. A bound that does not parse (DateKey -1) sets no limit, but once a
// bound is set, a transaction date that does not parse is excluded.
bool InDateRange(const std::string& from, const std::string& to, const std::string& date)
{
    const long key = DateKey(date);
    const long low = DateKey(from);
    const long high = DateKey(to);
    if (low > 0 && (key < 0 || key < low))
        return false;
    if (high > 0 && (key < 0 || key > high))
        return false;
    return true;
}

// Takes positive integers of at most six digits; empty, non-digit, longer or zero text gives the
// fallback, e.g. "0" or "abc" with fallback 10 gives 10.
int Number(const std::string& text, int fallback)
{
    const std::string trimmed = Trim(text);
    if (trimmed.empty() || !AllDigits(trimmed, trimmed.size()) || trimmed.size() > 6)
        return fallback;
    const int value = std::stoi(trimmed);
    return value > 0 ? value : fallback;
}

// Ceiling division: 23 items at 10 per page give 3 pages, page 3 holds items 20 to 22, and a page
// past the end yields only cantPaginas. No items gives 0 pages. pageSize must be positive, which
// Number's fallbacks and the seed's page-size check keep.
std::string Paged(const std::vector<std::string>& items, int page, int pageSize)
{
    const int pages = int((items.size() + size_t(pageSize) - 1) / size_t(pageSize));
    std::string out = Element("cantPaginas", std::to_string(pages));
    const size_t first = size_t(page - 1) * size_t(pageSize);
    for (size_t i = first; i < items.size() && i < first + size_t(pageSize); ++i)
        out += items[i];
    return out;
}

// getline drops an empty last field, so a trailing | adds it back: "a|b|" yields a, b and an empty
// field. Each field is trimmed.
std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '|'))
        fields.push_back(Trim(field));
    if (!line.empty() && line.back() == '|')
        fields.emplace_back();
    return fields;
}

} // namespace

Store::Store() = default;

bool Store::KnownOperation(const std::string& operation)
{
    return Operations().count(operation) > 0;
}

void Store::SetWsseAccount(const std::string& usuario, const std::string& password)
{
    wsseUsuario_ = usuario;
    wssePassword_ = password;
}

// A repeated usuario replaces the earlier account; an account with a GLN also registers its razon
// social, so listings name it.
void Store::AddAccount(const Account& account)
{
    accounts_[account.usuario] = account;
    if (!account.gln.empty())
        agents_[account.gln] = account.razonSocial;
}

void Store::AddAgent(const Agent& agent)
{
    agents_[agent.gln] = agent.razonSocial;
}

void Store::AddProduct(const Product& product)
{
    products_[product.gtin] = product;
}

// A unit already held at the same GLN with the same GTIN and serial is not added again.
void Store::AddStock(const StockUnit& unit)
{
    if (!InStock(unit.gln, unit.gtin, unit.serie))
        stock_.push_back(unit);
}

// Ids are the decimal text of one counter starting at 1000001, shared by both id kinds.
std::string Store::NextId()
{
    return std::to_string(nextId_++);
}

// Builds a pending transaction in state Informada whose informer is its origin, dated today when
// no date is given. AddTransaction then indexes it under its destination.
std::string Store::AddReception(const Reception& reception)
{
    Transaction t;
    t.idEvento = reception.idEvento;
    t.dEvento = reception.dEvento;
    t.fTransaccion = reception.fTransaccion.empty() ? Today() : reception.fTransaccion;
    t.fEvento = t.fTransaccion;
    t.glnInformador = reception.glnOrigen;
    t.glnOrigen = reception.glnOrigen;
    t.glnDestino = reception.glnDestino;
    t.gtin = reception.gtin;
    t.numeroSerial = reception.serie;
    t.lote = reception.lote;
    t.vencimiento = reception.vencimiento;
    t.nFactura = reception.nFactura;
    t.nRemito = reception.nRemito;
    t.estado = Estado::Informada;
    t.pendiente = true;
    return AddTransaction(std::move(t));
}

// A fresh transaction takes two consecutive numbers, e.g. 1000001 as idTransaccion and 1000002 as
// global id. The index gets size()-1, the slot just pushed, and that must follow the push_back.
std::string Store::AddTransaction(Transaction transaction)
{
    if (transaction.idTransaccion.empty())
        transaction.idTransaccion = NextId();
    if (transaction.idTransaccionGlobal.empty())
        transaction.idTransaccionGlobal = NextId();
    if (transaction.dEvento.empty())
        transaction.dEvento = EventText(transaction.idEvento);
    if (transaction.fTransaccion.empty())
        transaction.fTransaccion = Today();
    transactions_.push_back(transaction);
    if (transaction.pendiente)
        pending_.Add(transaction.glnDestino, transaction.gtin, transaction.numeroSerial, transactions_.size() - 1);
    return transaction.idTransaccion;
}

std::vector<StockUnit> Store::Stock(const std::string& gln) const
{
    std::vector<StockUnit> units;
    for (const StockUnit& unit : stock_)
        if (unit.gln == gln)
            units.push_back(unit);
    return units;
}

bool Store::InStock(const std::string& gln, const std::string& gtin, const std::string& serie) const
{
    return std::any_of(stock_.begin(), stock_.end(), [&](const StockUnit& unit) {
        return unit.gln == gln && unit.gtin == gtin && unit.serie == serie;
    });
}

// Gives a pointer into accounts_, or null for an unknown user or a wrong password; both are
// compared exactly.
const Account* Store::Authenticate(const std::string& usuario, const std::string& password) const
{
    auto found = accounts_.find(usuario);
    if (found == accounts_.end() || found->second.password != password)
        return nullptr;
    return &found->second;
}

std::string Store::RazonSocial(const std::string& gln) const
{
    auto found = agents_.find(gln);
    return found == agents_.end() ? std::string() : found->second;
}

const Product* Store::FindProduct(const std::string& gtin) const
{
    auto found = products_.find(gtin);
    return found == products_.end() ? nullptr : &found->second;
}

// A Security header is required even when the configured account is empty; username and password
// compare exactly, untrimmed.
bool Store::WsseAccepted(const ParsedRequest& request) const
{
    return request.hasSecurity && request.wsseUsername == wsseUsuario_ && request.wssePassword == wssePassword_;
}

// sendMedicamentos and sendCancelacTransaccParcial carry user and password in arg1 and arg2, the
// others in arg0 and arg1. A wrong account is refused before any operation runs.
std::string Store::Answer(const ParsedRequest& request)
{
    const bool medicamentos = request.operation == "sendMedicamentos";
    const bool cancelacion = request.operation == "sendCancelacTransaccParcial";
    const std::string usuario = Arg(request, medicamentos || cancelacion ? "arg1" : "arg0");
    const std::string password = Arg(request, medicamentos || cancelacion ? "arg2" : "arg1");
    const Account* account = Authenticate(usuario, password);
    if (!account)
        return ErrorContent("Usuario o contraseña incorrectos");
    if (medicamentos)
        return SendMedicamentos(*account, request);
    if (request.operation == "getTransaccionesNoConfirmadas")
        return GetTransaccionesNoConfirmadas(*account, request);
    if (request.operation == "sendConfirmaTransacc")
        return Answer(*account, request, true);
    if (request.operation == "sendAlertaTransacc")
        return Answer(*account, request, false);
    if (cancelacion)
        return Cancel(*account, request);
    if (request.operation == "getTransaccionesWS")
        return History(*account, request);
    return StockQuery(*account, request);
}

std::string Store::SendMedicamentos(const Account& account, const ParsedRequest& request)
{
    // Every record field is read from arg0/<name> and trimmed before the checks.
    const auto field = [&](const char* name) { return Trim(Arg(request, std::string("arg0/") + name)); };
    Transaction t;
    t.idEvento = field("id_evento");
    t.fEvento = field("f_evento");
    t.hEvento = field("h_evento");
    t.glnInformador = account.gln;
    t.glnOrigen = field("gln_origen");
    t.glnDestino = field("gln_destino");
    t.gtin = field("gtin");
    t.numeroSerial = field("numero_serial");
    t.lote = field("lote");
    t.vencimiento = field("vencimiento");
    t.nFactura = field("n_factura");
    t.nRemito = field("n_remito");
    t.idObraSocial = field("id_obra_social");
    t.nroAsociado = field("nro_asociado");
    t.dPrograma = field("id_programa");

    // Checks run in this order and the first failure is returned: record present, 14-digit GTIN,
    // serial, event, origin GLN, event date, then EventRefusal's rules for the kind of event.
    if (request.args.count("arg0/gtin") == 0)
        return ErrorContent("Falta el registro del medicamento");
    if (!AllDigits(t.gtin, 14))
        return ErrorContent("GTIN invalido: " + t.gtin);
    if (t.numeroSerial.empty())
        return ErrorContent("Falta el numero de serie");
    if (t.idEvento.empty())
        return ErrorContent("Falta el evento");
    if (!IsGln(t.glnOrigen))
        return ErrorContent("GLN de origen invalido: " + t.glnOrigen);
    if (DateKey(t.fEvento) < 0)
        return ErrorContent("Fecha de evento invalida: " + t.fEvento);
    const std::string refusal =
        EventRefusal(t, field("id_motivo_devolucion"), field("otro_motivo_devolucion"));
    if (!refusal.empty())
        return ErrorContent(refusal);

    // A repeat is the same event, GTIN and serial already reported and still Informada; pending
    // receptions and cancelled reports do not count.
    const bool duplicate = std::any_of(transactions_.begin(), transactions_.end(), [&](const Transaction& other) {
        return other.idEvento == t.idEvento && other.gtin == t.gtin && other.numeroSerial == t.numeroSerial
            && other.estado == Estado::Informada && !other.pendiente;
    });
    if (duplicate)
        return ErrorContent("El evento ya fue informado para el producto con GTIN " + t.gtin + " y serie "
                            + t.numeroSerial);

    // A dispensation to a patient needs the unit in the origin's stock; the refusal adds a second
    // text naming GTIN, serial and agent.
    const bool dispensation = KindOfEvent(t.idEvento) == EventKind::ToPatient;
    if (dispensation && !InStock(t.glnOrigen, t.gtin, t.numeroSerial))
        return ErrorContent("No ha informado la recepcion del producto",
                            "El producto GTIN " + t.gtin + " serie " + t.numeroSerial
                                + " no figura en el stock del agente " + t.glnOrigen);

    t.estado = Estado::Informada;
    t.fTransaccion = Today();
    AddTransaction(t);
    // Read back from the list because the ids are assigned on the stored copy, not on t.
    const Transaction& kept = transactions_.back();
    if (dispensation)
        std::erase_if(stock_, [&](const StockUnit& unit) {
            return unit.gln == t.glnOrigen && unit.gtin == t.gtin && unit.serie == t.numeroSerial;
        });
    // A return from a patient puts the unit into the informing account's stock, not the origin's.
    if (KindOfEvent(t.idEvento) == EventKind::FromPatient)
        AddStock(StockUnit{account.gln, t.gtin, t.numeroSerial, t.lote, t.vencimiento});
    return Element("codigoTransaccion", kept.idTransaccionGlobal) + Element("id_transac_asociada", kept.idTransaccion)
        + Element("resultado", "true");
}

// One <list> item per transaction, shared by both list operations. A product or agent that is not
// known leaves its name elements empty, and _estado is the enum's integer value.
std::string Store::ListItem(const Transaction& t) const
{
    const Product* product = FindProduct(t.gtin);
    std::string out = "<list>";
    out += Element("_id_transaccion", t.idTransaccion);
    out += Element("_id_transaccion_global", t.idTransaccionGlobal);
    out += Element("_f_evento", t.fEvento);
    out += Element("_f_transaccion", t.fTransaccion);
    out += Element("_gtin", t.gtin);
    out += Element("_numero_serial", t.numeroSerial);
    out += Element("_nombre", product ? product->nombre : std::string());
    out += Element("_lote", t.lote);
    out += Element("_gln_origen", t.glnOrigen);
    out += Element("_razon_social_origen", RazonSocial(t.glnOrigen));
    out += Element("_gln_destino", t.glnDestino);
    out += Element("_razon_social_destino", RazonSocial(t.glnDestino));
    out += Element("_d_evento", t.dEvento);
    out += Element("_vencimiento", t.vencimiento);
    out += Element("_n_factura", t.nFactura);
    out += Element("_n_remito", t.nRemito);
    out += Element("_d_programa", t.dPrograma);
    out += Element("_estado", std::to_string(int(t.estado)));
    out += "</list>";
    return out;
}

// Lists pending transactions addressed to the caller's GLN, filtered by the positional args, where
// an empty filter matches anything.
std::string Store::GetTransaccionesNoConfirmadas(const Account& account, const ParsedRequest& request)
{
    std::vector<std::string> items;
    auto consider = [&](const Transaction& t) {
        if (!t.pendiente || t.glnDestino != account.gln)
            return;
        if (!Matches(Arg(request, "arg2"), t.idTransaccionGlobal) || !Matches(Arg(request, "arg4"), t.glnOrigen)
            || !Matches(Arg(request, "arg5"), t.glnDestino) || !Matches(Arg(request, "arg6"), t.gtin)
            || !Matches(Arg(request, "arg14"), t.nRemito) || !Matches(Arg(request, "arg15"), t.nFactura)
            || !Matches(Arg(request, "arg18"), t.numeroSerial)
            || !InDateRange(Arg(request, "arg8"), Arg(request, "arg9"), t.fTransaccion))
            return;
        items.push_back(ListItem(t));
    };
    // A query for one package (the reception look-up) goes straight to its pending transactions.
    const std::string gtin = Trim(Arg(request, "arg6"));
    const std::string serie = Trim(Arg(request, "arg18"));
    // With both GTIN and serial given, only this GLN's index entries are visited, in list order,
    // and consider still applies the other filters.
    if (!gtin.empty() && !serie.empty()) {
        for (size_t position : pending_.Find(account.gln, gtin, serie))
            consider(transactions_[position]);
    } else {
        for (const Transaction& t : transactions_)
            consider(t);
    }
    // arg19 is the page number (1 by default) and arg21 the rows per page (10 by default).
    return Paged(items, Number(Arg(request, "arg19"), 1), Number(Arg(request, "arg21"), 10))
        + Element("resultado", "true");
}

std::string Store::Answer(const Account& account, const ParsedRequest& request, bool confirm)
{
    // A confirmation takes the id from nested arg2/p_ids_transac, an alert from plain arg2; it
    // must name a transaction pending towards the caller's GLN.
    const std::string id = Trim(confirm ? Arg(request, "arg2/p_ids_transac") : Arg(request, "arg2"));
    auto found = std::find_if(transactions_.begin(), transactions_.end(), [&](const Transaction& t) {
        return t.idTransaccion == id && t.pendiente && t.glnDestino == account.gln;
    });
    if (id.empty() || found == transactions_.end())
        return ErrorContent("La transaccion " + id + " no existe o no esta pendiente de confirmacion");
    if (confirm && DateKey(Arg(request, "arg2/f_operacion")) < 0)
        return ErrorContent("Fecha de operacion invalida: " + Arg(request, "arg2/f_operacion"));

    // The pending flag and the index entry are cleared together, so the index keeps matching
    // transactions_.
    found->pendiente = false;
    pending_.Remove(found->glnDestino, found->gtin, found->numeroSerial, size_t(found - transactions_.begin()));
    found->estado = confirm ? Estado::Confirmada : Estado::Alertada;
    // Copies are taken before AddTransaction, whose push_back can move transactions_ and leave
    // found dangling.
    const std::string gtin = found->gtin, serie = found->numeroSerial, lote = found->lote,
                      vencimiento = found->vencimiento, origen = found->glnOrigen;
    Transaction answer;
    // A confirmation is recorded as event 3, dated with the given operation date; an alert is
    // recorded as event 5, dated today. Both run from the original origin to the caller.
    answer.idEvento = confirm ? "3" : "5";
    answer.fEvento = confirm ? Trim(Arg(request, "arg2/f_operacion")) : Today();
    answer.glnInformador = account.gln;
    answer.glnOrigen = origen;
    answer.glnDestino = account.gln;
    answer.gtin = gtin;
    answer.numeroSerial = serie;
    answer.lote = lote;
    answer.vencimiento = vencimiento;
    answer.estado = confirm ? Estado::Confirmada : Estado::Alertada;
    const std::string answerId = AddTransaction(answer);
    // `found` may be invalid after the push_back: look the answered one up again.
    for (Transaction& t : transactions_)
        if (t.idTransaccion == id)
            t.idTransacAsociada = answerId;
    // Only a confirmation adds the unit to the caller's stock.
    if (confirm)
        AddStock(StockUnit{account.gln, gtin, serie, lote, vencimiento});
    return Element("id_transac_asociada", answerId) + Element("resultado", "true");
}

// Cancels a report the caller made that is still Informada and not pending. The id may be the
// global or the local one, and GTIN and serial narrow the match when given.
std::string Store::Cancel(const Account& account, const ParsedRequest& request)
{
    const std::string id = Trim(Arg(request, "arg0"));
    const std::string gtin = Trim(Arg(request, "arg3"));
    const std::string serie = Trim(Arg(request, "arg4"));
    auto found = std::find_if(transactions_.begin(), transactions_.end(), [&](const Transaction& t) {
        return !id.empty() && (t.idTransaccionGlobal == id || t.idTransaccion == id) && t.glnInformador == account.gln
            && t.estado == Estado::Informada && !t.pendiente && (gtin.empty() || t.gtin == gtin)
            && (serie.empty() || t.numeroSerial == serie);
    });
    if (found == transactions_.end())
        return ErrorContent("No existe una transaccion informada con el id " + id + " para cancelar");
    found->estado = Estado::Cancelada;
    // Only event 111 counts as a dispensation here; in that case the unit goes back to the
    // origin's stock once the cancellation is recorded.
    const bool dispensation = found->idEvento == "111";
    StockUnit unit{found->glnOrigen, found->gtin, found->numeroSerial, found->lote, found->vencimiento};
    Transaction cancellation;
    cancellation.idEvento = "6";
    cancellation.fEvento = Today();
    cancellation.glnInformador = account.gln;
    cancellation.glnOrigen = account.gln;
    cancellation.gtin = unit.gtin;
    cancellation.numeroSerial = unit.serie;
    cancellation.estado = Estado::Cancelada;
    AddTransaction(cancellation);
    const std::string code = transactions_.back().idTransaccionGlobal;
    if (dispensation)
        AddStock(unit);
    return Element("codigoTransaccion", code) + Element("resultado", "true");
}

// Lists every transaction where the caller is origin, destination or informer. arg15 matches the
// estado's integer as text, e.g. "3" keeps estado 3. The page size comes from the seed, not the
// request.
std::string Store::History(const Account& account, const ParsedRequest& request)
{
    std::vector<std::string> items;
    const std::string estado = Trim(Arg(request, "arg15"));
    for (const Transaction& t : transactions_) {
        if (t.glnOrigen != account.gln && t.glnDestino != account.gln && t.glnInformador != account.gln)
            continue;
        if (!estado.empty() && estado != std::to_string(int(t.estado)))
            continue;
        if (!Matches(Arg(request, "arg2"), t.idTransaccionGlobal) || !Matches(Arg(request, "arg3"), t.glnOrigen)
            || !Matches(Arg(request, "arg4"), t.glnDestino) || !Matches(Arg(request, "arg5"), t.gtin)
            || !Matches(Arg(request, "arg13"), t.nRemito) || !Matches(Arg(request, "arg14"), t.nFactura)
            || !InDateRange(Arg(request, "arg7"), Arg(request, "arg8"), t.fTransaccion))
            continue;
        items.push_back(ListItem(t));
    }
    return Paged(items, Number(Arg(request, "arg16"), 1), historyPageSize_) + Element("resultado", "true");
}

// Lists units held at arg3's GLN, or the caller's when arg3 is empty, for the GTIN in arg2; an
// empty GTIN matches only units stored with an empty GTIN. Defaults are 100 rows per page, page 1.
std::string Store::StockQuery(const Account& account, const ParsedRequest& request)
{
    const std::string gtin = Trim(Arg(request, "arg2"));
    std::string gln = Trim(Arg(request, "arg3"));
    if (gln.empty())
        gln = account.gln;
    std::vector<std::string> items;
    const Product* product = FindProduct(gtin);
    for (const StockUnit& unit : stock_) {
        if (unit.gln != gln || unit.gtin != gtin)
            continue;
        std::string item = "<list>";
        item += Element("gtin", unit.gtin);
        item += Element("serie", unit.serie);
        item += Element("nombre", product ? product->nombre : std::string());
        item += Element("presentacion", product ? product->presentacion : std::string());
        item += Element("forma", product ? product->forma : std::string());
        item += Element("lote", unit.lote);
        item += Element("vencimiento", unit.vencimiento);
        item += "</list>";
        items.push_back(item);
    }
    return Paged(items, Number(Arg(request, "arg9"), 1), Number(Arg(request, "arg10"), 100))
        + Element("resultado", "true");
}

// Stops at the first bad line, with error holding its 1-based number and the expected layout;
// lines loaded before it stay in the store. Blank lines and lines starting with # are skipped.
bool Store::LoadSeed(const std::string& text, std::string* error, std::vector<ScriptedFault>* faults)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    const auto fail = [&](const std::string& why) {
        if (error)
            *error = "línea " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == '#')
            continue;
        std::vector<std::string> f = SplitFields(trimmed);
        const std::string kind = f.front();
        // need counts fields before the resize below, so it checks what the line really had; the
        // resize then lets handlers read up to f[11], with absent fields empty.
        const auto need = [&](size_t count) { return f.size() >= count + 1; };
        f.resize(std::max<size_t>(f.size(), 12));
        if (kind == "wsse") {
            if (!need(2)) return fail("wsse|usuario|password");
            SetWsseAccount(f[1], f[2]);
        } else if (kind == "namespace") {
            if (!need(1)) return fail("namespace|uri");
            SetNamespace(f[1]);
        } else if (kind == "cuenta") {
            if (!need(3)) return fail("cuenta|usuario|password|gln|razon social");
            AddAccount(Account{f[1], f[2], f[3], f[4]});
        } else if (kind == "agente") {
            if (!need(2)) return fail("agente|gln|razon social");
            AddAgent(Agent{f[1], f[2]});
        } else if (kind == "producto") {
            if (!need(2)) return fail("producto|gtin|nombre|presentacion|forma");
            AddProduct(Product{f[1], f[2], f[3], f[4]});
        } else if (kind == "stock") {
            if (!need(3)) return fail("stock|gln|gtin|serie|lote|vencimiento");
            // An empty lote becomes "1".
            AddStock(StockUnit{f[1], f[2], f[3], f[4].empty() ? "1" : f[4], f[5]});
        } else if (kind == "recepcion") {
            if (!need(4)) return fail("recepcion|gln_origen|gln_destino|gtin|serie|lote|vencimiento|factura|remito|fecha");
            Reception r;
            r.glnOrigen = f[1];
            r.glnDestino = f[2];
            r.gtin = f[3];
            r.serie = f[4];
            r.lote = f[5].empty() ? "1" : f[5];
            r.vencimiento = f[6];
            r.nFactura = f[7];
            r.nRemito = f[8];
            r.fTransaccion = f[9];
            AddReception(r);
        } else if (kind == "falla") {
            if (!need(3)) return fail("falla|operacion|numero|tipo|texto|demora_ms");
            static const std::map<std::string, FaultKind> kinds = {
                {"soapfault", FaultKind::SoapFault}, {"derror", FaultKind::DError}, {"html", FaultKind::Html},
                {"vacio", FaultKind::Empty},         {"demora", FaultKind::Delay},  {"corte", FaultKind::Drop},
                {"mitad", FaultKind::Cut},           {"goteo", FaultKind::Trickle}, {"infinita", FaultKind::Endless},
                {"rechazo", FaultKind::Refuse},
                {"contenido", FaultKind::Content},   {"agregado", FaultKind::Extra},
            };
            // A fault kind name not in the table refuses the line.
            auto found = kinds.find(f[3]);
            if (found == kinds.end())
                return fail("tipo de falla desconocido: " + f[3]);
            Fault fault;
            fault.kind = found->second;
            if (!f[4].empty())
                fault.text = f[4];
            // The delay is in milliseconds. Operation "*" means any operation, and a request
            // number of 0, or text Number rejects, applies the fault to every request.
            fault.delay = std::chrono::milliseconds(Number(f[5], 0));
            if (faults)
                faults->push_back(ScriptedFault{f[1] == "*" ? std::string() : f[1], Number(f[2], 0), fault});
        } else if (const std::optional<std::string> why = LoadQueryLine(f)) {
            if (!why->empty())
                return fail(*why);
        } else {
            return fail("tipo de línea desconocido: " + kind);
        }
    }
    return true;
}

} // namespace tracesim::detail
