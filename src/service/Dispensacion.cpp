/*
 * Turns a counter sale into a sendMedicamentos record, sends it through Exchange with the plain
 * header and the sales blanks, and judges the reply. The request text is stored in cXml before the
 * exchange starts, so the caller holds the exact text even when the exchange fails.
 */
#include "service/Dispensacion.h"

#include "service/XmlGet.h"

namespace service {

RegistroMedicamento RegistroDispensacion(const VentaDispensada& venta)
{
    RegistroMedicamento r;
    r.numero_serial = venta.numero_serial;
    r.f_evento = venta.f_evento;
    r.gln_origen = venta.gln_origen;
    r.gtin = venta.gtin;
    r.h_evento = venta.h_evento;
    r.id_evento = "111";
    r.id_obra_social = venta.id_obra_social;
    r.lote = "1";
    r.n_factura = venta.n_factura;
    r.nro_asociado = venta.nro_asociado;
    r.vencimiento = venta.fechaHoy;
    return r;
}

Reply EnviaDispensacion(ServiceObjects& objetos, const ServiceAccount& cuenta, const VentaDispensada& venta,
                        const CopyRule& copias, std::string& cXml)
{
    cXml = RequestSendMedicamentos(cuenta, RegistroDispensacion(venta), HeaderForm::Plain, kBlanksSales);
    return Exchange(objetos, cuenta, kOpSendMedicamentos, cXml, copias);
}

JuicioDispensacion JuzgaDispensacion(const Reply& reply)
{
    JuicioDispensacion juicio;
    juicio.codigo = XmlGet("codigoTransaccion", reply.text);
    // Only an Answer can be reported; codigo is read from the text whatever the outcome.
    juicio.informada = reply.outcome == Outcome::Answer && ResultadoIsTrue(reply.text);
    if (reply.outcome == Outcome::ErrorReply)
        juicio.textoError = reply.errorText;
    return juicio;
}

} // namespace service
