/*
 * Builds the two query request texts, a transaction history search and a stock lookup, each by
 * filling a RequestSpec with its operation, header form, blank variant and argument lines and
 * handing it to BuildRequest.
 */
#include "service/ConsultasRequests.h"

#include "service/RequestText.h"

namespace service {

std::string RequestGetTransaccionesWS(const ServiceAccount& account, const ConsultaHistorico& v)
{
    RequestSpec spec;
    spec.operation = kOpGetTransaccionesWS;
    spec.form = HeaderForm::Plain;
    spec.blanks = kBlanksHistory;
    // arg0 and arg1 carry the account without comments. The empty strings are filters this form
    // never sets (event id, operation and expiry dates, program), still listed so each position
    // from arg0 to arg17 keeps its line.
    spec.argumentLines = {
        ArgLine("arg0", account.cUsuario),
        ArgLine("arg1", account.cPassword),
        ArgLine("arg2", v.nTransaccion, "<!-- Id transaccion global-->"),
        ArgLine("arg3", v.glnOrigen, "<!-- Cufe o gln agente origen-->"),
        ArgLine("arg4", v.glnDestino, "<!-- Cufe o gln agente destino-->"),
        ArgLine("arg5", v.gtin, "<!-- Gtin medicamento-->"),
        ArgLine("arg6", "", "<!-- IDevento -->"),
        ArgLine("arg7", v.fechaDesde, "<!-- Fecha Transacción Desde -->"),
        ArgLine("arg8", v.fechaHasta, "<!-- Fecha Transacción Hasta -->"),
        ArgLine("arg9", "", "<!-- Fecha Operación Desde -->"),
        ArgLine("arg10", "", "<!-- Fecha Operación Hasta -->"),
        ArgLine("arg11", "", "<!-- Fecha Vencimiento Desde -->"),
        ArgLine("arg12", "", "<!-- Fecha Vencimiento Hasta -->"),
        ArgLine("arg13", v.remito, "<!-- Remito -->"),
        ArgLine("arg14", v.factura, "<!-- Factura -->"),
        ArgLine("arg15", v.estado, "<!-- Estado transaccion -->"),
        ArgLine("arg16", "1", "<!-- Página -->"),
        ArgLine("arg17", "", "<!-- Programa -->"),
    };
    return BuildRequest(account, spec);
}

std::string RequestGetConsultaStock(const ServiceAccount& account, const std::string& gtin,
                                    const std::string& glnPropio)
{
    RequestSpec spec;
    spec.operation = kOpGetConsultaStock;
    spec.form = HeaderForm::Full;
    spec.blanks = kBlanksStock;
    spec.finalCrLf = false;
    // The password is arg1 here too, the position PasswordArgument gives every operation but
    // sendMedicamentos and sendCancelacTransaccParcial, so copies of these requests mask it. arg4
    // to arg8 stay empty, so stock is asked for by GTIN and GLN alone.
    spec.argumentLines = {
        ArgLine("arg0", account.cUsuario, "<!-- Usuario-->"),
        ArgLine("arg1", account.cPassword, "<!-- Contraseña-->"),
        ArgLine("arg2", gtin, "<!-- Gtin del medicamento -->"),
        ArgLine("arg3", glnPropio, "<!-- Gln -->"),
        ArgLine("arg4", "", "<!-- Nombre comercial del medicamento -->"),
        ArgLine("arg5", "", "<!-- Cantidad Unidades del medicamento-->"),
        ArgLine("arg6", "", "<!-- presentación del medicamento -->"),
        ArgLine("arg7", "", "<!-- Número de lote -->"),
        ArgLine("arg8", "", "<!-- Número de serie -->"),
        ArgLine("arg9", "1", "<!-- Pagina -->"),
        ArgLine("arg10", "100", "<!-- Offset -->"),
    };
    return BuildRequest(account, spec);
}

} // namespace service
