// Seed lines of the data the query screens list: many pending deliveries at once, and past
// transactions in any state.
#include "simulator/SimulatorInternal.h"

#include <chrono>
#include <cstdio>

namespace tracesim::detail {

namespace {

int Count(const std::string& text)
{
    const std::string trimmed = Trim(text);
    if (trimmed.empty() || trimmed.size() > 6 || trimmed.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(trimmed);
}

std::string Serial(const std::string& prefix, int number)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", number);
    return prefix + digits;
}

// A seed date: dd/mm/yyyy as written, or "-N" for N days before today (so that a seed stays inside
// the screens' date ranges whatever day it is loaded).
std::string SeedDate(const std::string& text)
{
    if (text.size() < 2 || text.front() != '-' || Count(text.substr(1)) < 0)
        return text;
    using namespace std::chrono;
    const year_month_day day{floor<days>(system_clock::now()) - days(Count(text.substr(1)))};
    char out[16];
    std::snprintf(out, sizeof out, "%02u/%02u/%04d", unsigned(day.day()), unsigned(day.month()), int(day.year()));
    return out;
}

} // namespace

std::optional<std::string> Store::LoadQueryLine(const std::vector<std::string>& f)
{
    const std::string& kind = f.front();
    if (kind == "pendientes") {
        // pendientes|gln_origen|gln_destino|gtin|cantidad|prefijo_serie|fecha|factura|remito
        const int count = Count(f[4]);
        if (f[1].empty() || f[2].empty() || f[3].empty() || count < 0)
            return "pendientes|gln_origen|gln_destino|gtin|cantidad|prefijo_serie|fecha|factura|remito";
        for (int i = 1; i <= count; ++i) {
            Reception r;
            r.glnOrigen = f[1];
            r.glnDestino = f[2];
            r.gtin = f[3];
            r.serie = Serial(f[5], i);
            r.fTransaccion = SeedDate(f[6]);
            r.nFactura = f[7];
            r.nRemito = f[8];
            AddReception(r);
        }
        return std::string();
    }
    if (kind == "historico") {
        // historico|estado|evento|gln_origen|gln_destino|gtin|serie|fecha|factura|remito|programa
        const int estado = Count(f[1]);
        const std::string fecha = SeedDate(f[7]);
        if (estado < 1 || estado > 5 || f[2].empty() || f[5].empty() || DateKey(fecha) < 0)
            return "historico|estado (1 a 5)|evento|gln_origen|gln_destino|gtin|serie|fecha dd/mm/aaaa|factura|remito|"
                   "programa";
        Transaction t;
        t.estado = Estado(estado);
        t.idEvento = f[2];
        t.glnInformador = f[3];
        t.glnOrigen = f[3];
        t.glnDestino = f[4];
        t.gtin = f[5];
        t.numeroSerial = f[6];
        t.fTransaccion = fecha;
        t.fEvento = fecha;
        t.nFactura = f[8];
        t.nRemito = f[9];
        t.dPrograma = f[10];
        AddTransaction(t);
        return std::string();
    }
    if (kind == "pagina_historico") {
        // pagina_historico|filas: rows per page of getTransaccionesWS (100 when not given)
        const int rows = Count(f[1]);
        if (rows < 1)
            return "pagina_historico|filas";
        historyPageSize_ = rows;
        return std::string();
    }
    return std::nullopt;
}

} // namespace tracesim::detail
