// The rules the simulated service applies to the event a sendMedicamentos record reports, by the
// kind of event: reception events are answered by confirming the pending transaction, return events
// need their motive and destination, events of a patient take the unit out of the pharmacy's stock.
#include "simulator/SimulatorInternal.h"

#include <algorithm>
#include <cctype>

namespace tracesim::detail {

namespace {

bool OneOf(const std::string& code, std::initializer_list<const char*> codes)
{
    return std::any_of(codes.begin(), codes.end(), [&](const char* c) { return code == c; });
}

bool ThreeDigits(const std::string& code)
{
    return code.size() == 3 && std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isdigit(c); });
}

} // namespace

bool IsGln(const std::string& text)
{
    return text == "glnws"
        || (text.size() == 13 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }));
}

EventKind KindOfEvent(const std::string& code)
{
    if (OneOf(code, {"100", "101", "102", "103", "108", "109", "117", "118", "123", "124", "277", "865"}))
        return EventKind::Reception;
    if (OneOf(code, {"110", "111", "112", "125"}))
        return EventKind::ToPatient;
    if (code == "126")
        return EventKind::FromPatient;
    if (OneOf(code, {"104", "105", "106", "107", "113", "114", "115", "116", "119", "120", "121", "122"}))
        return EventKind::Return;
    return EventKind::Other;
}

std::string EventRefusal(const Transaction& t, const std::string& motive, const std::string& otherMotive)
{
    if (!ThreeDigits(t.idEvento))
        return "Evento inexistente: " + t.idEvento;
    switch (KindOfEvent(t.idEvento)) {
    case EventKind::Reception:
        return "El evento " + t.idEvento + " se informa confirmando la transaccion pendiente";
    case EventKind::Return:
        if (motive.size() != 1 || motive[0] < '1' || motive[0] > '6')
            return "Falta el motivo de devolucion";
        if (motive == "6" && otherMotive.empty())
            return "Falta la descripcion del motivo de devolucion";
        break;
    case EventKind::ToPatient:
    case EventKind::FromPatient:
        return {};
    case EventKind::Other:
        break;
    }
    if (!IsGln(t.glnDestino))
        return "GLN de destino invalido: " + t.glnDestino;
    return {};
}

} // namespace tracesim::detail
