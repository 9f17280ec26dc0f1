#pragma once
#include "service/Account.h"
#include "service/RequestText.h"

#include <array>
#include <string>
#include <string_view>

namespace service {

// The event record of sendMedicamentos: 31 elements, always all sent, in this order.
struct RegistroMedicamento {
    std::string apellido;
    std::string depto;
    std::string numero_serial;
    std::string direccion;
    std::string f_evento;          // dd/mm/yyyy
    std::string fecha_nacimiento;
    std::string gln_origen;
    std::string gln_destino;
    std::string gtin;
    std::string h_evento;          // HH:MM
    std::string id_evento;
    std::string id_motivo_devolucion;
    std::string id_motivo_reposicion;
    std::string id_obra_social;
    std::string localidad;
    std::string lote = "1";
    std::string n_documento;
    std::string n_factura;
    std::string n_postal;
    std::string n_remito;
    std::string nombres;
    std::string nro_asociado;
    std::string numero;
    std::string otro_motivo_devolucion;
    std::string piso;
    std::string provincia;
    std::string sexo;
    std::string telefono;
    std::string tipo_documento;
    std::string vencimiento;       // dd/mm/yyyy
    std::string id_programa;

    // (element name, value) in the order they are sent.
    std::array<std::pair<std::string_view, const std::string*>, 31> Elements() const;
};

inline constexpr const char* kOpSendMedicamentos = "sendMedicamentos";

// The sendMedicamentos request text: arg0 = the record (one line per element), arg1 =
// cUsuario, arg2 = cPassword; no comments. The sales batch and bristane pass
// HeaderForm::Plain with kBlanksSales; the manual send HeaderForm::Full with kNoBlanks.
std::string RequestSendMedicamentos(const ServiceAccount& account, const RegistroMedicamento& registro,
                                    HeaderForm form, LineBlanks blanks);

} // namespace service
