#pragma once
#include "reporter/BristaneState.h"
#include "service/Dispensacion.h"

namespace reporter {

enum class ResultadoTraza {
    Informado,  // the service accepted the dispensation
    Rechazado,  // error reply or refused answer: listed in cErrores
    FalloEnvio, // no usable reply: cMsgError holds the connection-failure text, cFallaEnvio the alert
    NoEnviado,  // the request did not load as XML and was not posted: cMsgError and cFallaEnvio name the cause
};

// The sale of the current record's values.
service::VentaDispensada VentaDe(const BristaneState& st);

// Reports the current record with one sendMedicamentos (plain header), writing the request copy first.
// Sets cXml, cRespuesta, cNroTran and cMsgError; appends to cRespuestas and, on a refusal, to cErrores.
// Shows nothing.
ResultadoTraza Trazar(BristaneState& st);

} // namespace reporter
