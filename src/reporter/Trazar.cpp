#include "reporter/Trazar.h"

#include "reporter/Textos.h"
#include "service/Exchange.h"
#include "service/XmlGet.h"

namespace reporter {

service::ServiceAccount BristaneState::Cuenta() const
{
    service::ServiceAccount cuenta;
    cuenta.cUrl = cUrl.toStdString();
    cuenta.cNamespace = cNamespace.toStdString();
    cuenta.cUsuario = cUsuario.toStdString();
    cuenta.cPassword = cPassword.toStdString();
    cuenta.cWsseUsuario = cWsseUsuario.toStdString();
    cuenta.cWssePassword = cWssePassword.toStdString();
    cuenta.limits = oLimitesHttp;
    return cuenta;
}

service::RegistroMedicamento RegistroDe(const BristaneState& st)
{
    service::RegistroMedicamento r;
    r.numero_serial = SinBlancosFinales(st.numero_serial).toStdString();
    r.f_evento = st.cFechaHoy.toStdString();
    r.gln_origen = SinBlancosFinales(st.cGlnPropio).toStdString();
    r.gtin = SinBlancosFinales(st.gtin).toStdString();
    r.h_evento = st.h_evento.toStdString();
    r.id_evento = "111";
    r.id_obra_social = SinBlancosFinales(st.id_obra_social).toStdString();
    r.lote = "1";
    r.n_factura = SinBlancosFinales(st.n_factura).toStdString();
    r.nro_asociado = SinBlancosFinales(st.nro_Asociado).toStdString();
    r.vencimiento = st.cFechaHoy.toStdString();
    return r;
}

ResultadoTraza Trazar(BristaneState& st)
{
    const service::ServiceAccount cuenta = st.Cuenta();
    st.cXml = service::RequestSendMedicamentos(cuenta, RegistroDe(st), service::HeaderForm::Plain,
                                               service::kBlanksSales);
    service::CopyRule copias;
    copias.folder = st.cCarpeta.toStdString();
    copias.requestCopy = kCopiaRequest.toStdString();
    copias.gathered = &st.cRespuestas;
    const service::Reply reply =
        service::Exchange(st.oObjetos, cuenta, service::kOpSendMedicamentos, st.cXml, copias);
    st.cRespuesta = reply.text;

    if (reply.outcome == service::Outcome::SendFailure && reply.requestRefused) {
        st.cMsgError = kPrefijoNoEnviada + QString::fromStdString(reply.detail);
        st.cRespuestas += st.cMsgError.toStdString();
        st.cNroTran.clear();
        return ResultadoTraza::NoEnviado;
    }
    if (reply.outcome == service::Outcome::SendFailure) {
        st.cMsgError = kErrorConexion;
        st.cRespuestas += kErrorConexion.toStdString();
        st.cNroTran.clear();
        return ResultadoTraza::FalloEnvio;
    }
    st.cNroTran = QString::fromStdString(service::XmlGet("codigoTransaccion", reply.text));
    if (reply.outcome == service::Outcome::Answer && service::ResultadoIsTrue(reply.text)) {
        st.cMsgError.clear();
        return ResultadoTraza::Informado;
    }
    st.cMsgError = reply.outcome == service::Outcome::ErrorReply ? QString::fromStdString(reply.errorText) : QString();
    st.cErrores += EntradaError(st.cNroTran, st.gtin, st.numero_serial, st.cMsgError);
    return ResultadoTraza::Rechazado;
}

} // namespace reporter
