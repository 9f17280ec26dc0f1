#pragma once
// The dispensation to a patient of a unit sold at the counter (event "111"): what the sales batch
// and bristane send with sendMedicamentos, and how they judge the reply.
#include "service/Exchange.h"
#include "service/SendMedicamentos.h"

#include <string>

namespace service {

// The sale's values; each sender takes them from its own source and cleans them its own way.
struct VentaDispensada {
    std::string numero_serial;
    std::string f_evento; // dd/mm/yyyy
    std::string gln_origen;
    std::string gtin;
    std::string h_evento; // HH:MM
    std::string id_obra_social;
    std::string n_factura;
    std::string nro_asociado;
    std::string fechaHoy; // dd/mm/yyyy: the expiry sent is always today
};

// The event record: event "111", lot "1", expiry today, the other elements empty.
RegistroMedicamento RegistroDispensacion(const VentaDispensada& venta);

// Builds the request (plain header, the sales blanks) into `cXml` and exchanges it.
Reply EnviaDispensacion(ServiceObjects& objetos, const ServiceAccount& cuenta, const VentaDispensada& venta,
                        const CopyRule& copias, std::string& cXml);

// A reply that is no send failure: reported when it is an answer whose resultado begins with "true",
// else refused with the error reply's text (empty for an answer).
struct JuicioDispensacion {
    bool informada = false;
    std::string codigo;     // codigoTransaccion (empty when the reply has none)
    std::string textoError;
};
JuicioDispensacion JuzgaDispensacion(const Reply& reply);

} // namespace service
