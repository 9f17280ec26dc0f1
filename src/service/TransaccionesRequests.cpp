/*
 * Builds the request texts of the three transaction operations. Each function fills a RequestSpec
 * with the operation name, the full header form and its argument lines in sending order, then
 * hands the account and the spec to BuildRequest, which returns the text. The user and password
 * always lead as arg0 and arg1, and nothing is kept between calls.
 */
#include "service/TransaccionesRequests.h"

#include "service/RequestText.h"

namespace service {

std::string RequestGetTransaccionesNoConfirmadas(const ServiceAccount& account, const ConsultaNoConfirmadas& v)
{
    RequestSpec spec;
    spec.operation = kOpGetTransaccionesNoConfirmadas;
    spec.form = HeaderForm::Full;
    // The caller's values go in as they are, so an empty filter is sent as an empty element. The
    // lines go from arg19 straight to arg21, so no arg20 element is sent.
    spec.argumentLines = {
        ArgLine("arg0", account.cUsuario, "<!-- Usuario -->"),
        ArgLine("arg1", account.cPassword, "<!-- Contraseña -->"),
        ArgLine("arg2", v.arg2, "<!-- Id transaccion global-->"),
        ArgLine("arg3", "", "<!-- Cufe o gln agente informador-->"),
        ArgLine("arg4", v.arg4, "<!-- Cufe o gln agente origen-->"),
        ArgLine("arg5", v.arg5, "<!-- Cufe o gln agente destino-->"),
        ArgLine("arg6", v.arg6, "<!-- Gtin medicamento-->"),
        ArgLine("arg7", "", "<!-- id evento -->"),
        ArgLine("arg8", v.arg8, "<!-- Fecha Transacción Desde -->"),
        ArgLine("arg9", v.arg9, "<!-- Fecha Transacción Hasta -->"),
        ArgLine("arg10", ""),
        ArgLine("arg11", ""),
        ArgLine("arg12", ""),
        ArgLine("arg13", ""),
        ArgLine("arg14", v.arg14, "<!-- Remito -->"),
        ArgLine("arg15", v.arg15, "<!-- Factura -->"),
        ArgLine("arg16", v.arg16),
        ArgLine("arg17", ""),
        ArgLine("arg18", v.arg18, "<!-- NRO Serie -->"),
        ArgLine("arg19", v.arg19, "<!-- Página -->"),
        ArgLine("arg21", v.arg21, "<!-- Offset -->"),
    };
    return BuildRequest(account, spec);
}

std::string RequestSendConfirmaTransacc(const ServiceAccount& account, const std::string& cFechaHoy,
                                        const std::string& idTransaccion)
{
    RequestSpec spec;
    spec.operation = kOpSendConfirmaTransacc;
    spec.form = HeaderForm::Full;
    spec.finalCrLf = false;
    // Here arg2 is a wrapper rather than one value: the bare "<arg2>" and "</arg2>" lines enclose
    // two child elements, the confirmation date and the transaction id.
    spec.argumentLines = {
        ArgLine("arg0", account.cUsuario, " <!-- Usuario -->"),
        ArgLine("arg1", account.cPassword, "<!-- Contraseña -->"),
        "<arg2>",
        ArgLine("f_operacion", cFechaHoy, "<!-- Fecha de confirmación recepción-->"),
        ArgLine("p_ids_transac", idTransaccion, "<!-- Id transacción a confirmar -->"),
        "</arg2>",
    };
    return BuildRequest(account, spec);
}

std::string RequestSendAlertaTransacc(const ServiceAccount& account, const std::string& idTransaccion)
{
    RequestSpec spec;
    spec.operation = kOpSendAlertaTransacc;
    spec.form = HeaderForm::Full;
    // Only three arguments. Unlike the confirmation, the id is arg2's own value, with no child
    // elements.
    spec.argumentLines = {
        ArgLine("arg0", account.cUsuario, " <!-- Usuario -->"),
        ArgLine("arg1", account.cPassword, "<!-- Contraseña -->"),
        ArgLine("arg2", idTransaccion),
    };
    return BuildRequest(account, spec);
}

} // namespace service
