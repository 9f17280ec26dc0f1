/*
 * Builds the service account and the sale from BristaneState and posts one dispensation through
 * service::EnviaDispensacion. Its copy rule saves the request and gathers replies into
 * cRespuestas. The reply is then mapped to a ResultadoTraza. The state fields left behind
 * (cMsgError, cNroTran, cFallaEnvio, cErrores) are for the caller to show or record.
 */
#include "reporter/Trazar.h"

#include "reporter/Textos.h"
#include "service/Exchange.h"
#include "platform/Texto.h"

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

service::VentaDispensada VentaDe(const BristaneState& st)
{
    service::VentaDispensada v;
    // Identifiers go through SinBlancosFinalesUtf8, while the date and time are passed as held.
    v.numero_serial = platform::SinBlancosFinalesUtf8(st.numero_serial);
    v.f_evento = st.cFechaHoy.toStdString();
    v.gln_origen = platform::SinBlancosFinalesUtf8(st.cGlnPropio);
    v.gtin = platform::SinBlancosFinalesUtf8(st.gtin);
    v.h_evento = st.h_evento.toStdString();
    v.id_obra_social = platform::SinBlancosFinalesUtf8(st.id_obra_social);
    v.n_factura = platform::SinBlancosFinalesUtf8(st.n_factura);
    v.nro_asociado = platform::SinBlancosFinalesUtf8(st.nro_Asociado);
    v.fechaHoy = st.cFechaHoy.toStdString();
    return v;
}

ResultadoTraza Trazar(BristaneState& st)
{
    const service::ServiceAccount cuenta = st.Cuenta();
    service::CopyRule copias;
    copias.folder = st.cCarpeta.toStdString();
    copias.requestCopy = kCopiaRequest.toStdString();
    copias.gathered = &st.cRespuestas;
    // The run's copy keeps no more replies than one reply may hold.
    copias.gatherLimit = st.oLimitesHttp.maxReply;
    service::Reply reply = service::EnviaDispensacion(st.oObjetos, cuenta, VentaDe(st), copias, st.cXml);

    // On any send failure the alert text and the raw reply text are kept first. The
    // refused-request case is tested next because it is also a SendFailure and must not be
    // reported as a connection error.
    if (reply.outcome == service::Outcome::SendFailure) {
        st.cFallaEnvio = TextoFallaEnvio(reply);
        st.cRespuesta = std::move(reply.text);
    }
    if (reply.outcome == service::Outcome::SendFailure && reply.requestRefused) {
        st.cMsgError = kPrefijoNoEnviada + QString::fromStdString(reply.detail);
        st.cRespuestas += st.cMsgError.toStdString();
        // Cleared so that no transaction number from an earlier record survives into this record's
        // outcome.
        st.cNroTran.clear();
        return ResultadoTraza::NoEnviado;
    }
    if (reply.outcome == service::Outcome::SendFailure) {
        st.cMsgError = kErrorConexion;
        st.cRespuestas += kErrorConexion.toStdString();
        st.cNroTran.clear();
        return ResultadoTraza::FalloEnvio;
    }
    // Only a delivered reply reaches this point. Its codigo becomes cNroTran even when the reply
    // is a refusal, so the refusal entry below can name the transaction.
    const service::JuicioDispensacion juicio = service::JuzgaDispensacion(reply);
    st.cRespuesta = std::move(reply.text);
    st.cNroTran = QString::fromStdString(juicio.codigo);
    st.cMsgError = QString::fromStdString(juicio.textoError);
    if (juicio.informada)
        return ResultadoTraza::Informado;
    // Only refusals are listed; an accepted dispensation leaves cErrores untouched.
    st.cErrores += EntradaError(st.cNroTran, st.gtin, st.numero_serial, st.cMsgError);
    return ResultadoTraza::Rechazado;
}

} // namespace reporter
