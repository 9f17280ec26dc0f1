#pragma once
// Texts of the reception look-up and answer.
#include <QString>

namespace reception {

inline constexpr char kCopiaConsultaReq[] = "GetTransaccionesNoConfirmadas_Req.xml";
inline constexpr char kCopiaConsultaRes[] = "GetTransaccionesNoConfirmadas_Res.xml";
inline constexpr char kCopiaRespuestaReq[] = "ConfirmaTransacciones_Req.xml";
inline constexpr char kCopiaRespuestaRes[] = "ConfirmaTransacciones_Res.xml";
inline constexpr char kNoEncontrada[] = "* NO ENCONTRADA";

// The look-up's summary, with the count of rows found.
QString ResumenConsulta(int encontradas);
// The report line of row n (from 1) not found.
QString LineaNoEncontrada(int n);

} // namespace reception
