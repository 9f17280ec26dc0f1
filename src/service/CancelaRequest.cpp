/*
 * Builds the partial cancellation request text from the account and the transaction's id, GTIN and
 * serial, through the shared request builder.
 */
#include "service/CancelaRequest.h"

#include "service/RequestText.h"

#include <QString>

namespace service {

namespace {

std::string Recortado(const std::string& texto)
{
    // The text goes through QString, so whitespace at both ends is removed, tabs and line breaks
    // included: "  779123\t" becomes "779123".
    return QString::fromStdString(texto).trimmed().toStdString();
}

} // namespace

std::string RequestCancelacion(const service::ServiceAccount& account, const std::string& idTransaccion,
                               const std::string& gtin, const std::string& serie)
{
    service::RequestSpec pedido;
    pedido.operation = kOpCancelacion;
    pedido.form = service::HeaderForm::Plain;
    pedido.blanks = service::kNoBlanks;
    // The password stays arg2, the position PasswordArgument gives this operation, so a copy of
    // this request masks it.
    pedido.argumentLines = {
        service::ArgLine("arg0", idTransaccion, "<!--Id transacción a cancelar-->"),
        service::ArgLine("arg1", account.cUsuario, "<!--Usuario -->"),
        service::ArgLine("arg2", account.cPassword, "<!--Contraseña -->"),
        service::ArgLine("arg3", Recortado(gtin), "<!--gtin -->"),
        service::ArgLine("arg4", Recortado(serie), "<!--Nro_Serie -->"),
    };
    return service::BuildRequest(account, pedido);
}

} // namespace service
