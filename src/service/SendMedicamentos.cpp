/*
 * Builds the sendMedicamentos request from a record. Elements lists the record's 31 fields in the
 * fixed order they are sent. RequestSendMedicamentos wraps them in arg0, adds the account's user
 * and password as arg1 and arg2, and hands the lines to BuildRequest.
 */
#include "service/SendMedicamentos.h"

namespace service {

// The pointers refer into this record, so the array is valid only while the record lives. An empty
// field is still sent as an empty element.
std::array<std::pair<std::string_view, const std::string*>, 31> RegistroMedicamento::Elements() const
{
    return {{
        {"apellido", &apellido},
        {"depto", &depto},
        {"numero_serial", &numero_serial},
        {"direccion", &direccion},
        {"f_evento", &f_evento},
        {"fecha_nacimiento", &fecha_nacimiento},
        {"gln_origen", &gln_origen},
        {"gln_destino", &gln_destino},
        {"gtin", &gtin},
        {"h_evento", &h_evento},
        {"id_evento", &id_evento},
        {"id_motivo_devolucion", &id_motivo_devolucion},
        {"id_motivo_reposicion", &id_motivo_reposicion},
        {"id_obra_social", &id_obra_social},
        {"localidad", &localidad},
        {"lote", &lote},
        {"n_documento", &n_documento},
        {"n_factura", &n_factura},
        {"n_postal", &n_postal},
        {"n_remito", &n_remito},
        {"nombres", &nombres},
        {"nro_asociado", &nro_asociado},
        {"numero", &numero},
        {"otro_motivo_devolucion", &otro_motivo_devolucion},
        {"piso", &piso},
        {"provincia", &provincia},
        {"sexo", &sexo},
        {"telefono", &telefono},
        {"tipo_documento", &tipo_documento},
        {"vencimiento", &vencimiento},
        {"id_programa", &id_programa},
    }};
}

std::string RequestSendMedicamentos(const ServiceAccount& account, const RegistroMedicamento& registro,
                                    HeaderForm form, LineBlanks blanks)
{
    RequestSpec spec;
    spec.operation = kOpSendMedicamentos;
    spec.form = form;
    spec.blanks = blanks;
    // Room for 35 lines: the two arg0 tags, 31 elements, arg1 and arg2.
    spec.argumentLines.reserve(36);
    spec.argumentLines.push_back("<arg0>");
    for (const auto& [name, value] : registro.Elements())
        spec.argumentLines.push_back(ArgLine(name, *value));
    spec.argumentLines.push_back("</arg0>");
    // These are the account's cUsuario and cPassword, which are separate from the wsse credentials
    // in the header.
    spec.argumentLines.push_back(ArgLine("arg1", account.cUsuario));
    spec.argumentLines.push_back(ArgLine("arg2", account.cPassword));
    return BuildRequest(account, spec);
}

} // namespace service
