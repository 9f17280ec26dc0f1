#pragma once
// The send of the manual event form: the event posted with sendMedicamentos, or, for a reception
// event, the first pending transaction of the pack looked up and confirmed. The outcome goes into
// the results cResp, cTran and cMsgError of the application state, which the form shows.
#include <QString>

#include <functional>

namespace tracing {

// What the send reaches of the open form.
struct ManualPantalla {
    std::function<void()> redibuja; // every field redisplayed from its value
    QString carpetaCopias;          // folder of the request and reply copies (current folder)
};

inline constexpr char kCopiaConsultaManualReq[] = "GetTransaccionesNoConfirmadasManual_Req.xml";
inline constexpr char kCopiaConsultaManualRes[] = "GetTransaccionesNoConfirmadasManual_Res.xml";
inline constexpr char kCopiaConfirmaManualReq[] = "ConfirmaTransaccionesManual_Req.xml";
inline constexpr char kCopiaConfirmaManualRes[] = "ConfirmaTransaccionesManual_Res.xml";
inline constexpr char kCopiaMedicamentoReq[] = "SendMedicamento_Req.xml";
inline constexpr char kCopiaMedicamentoRes[] = "SendMedicamento_Res.xml";

inline constexpr char kAprobada[] = "APROBADA";
inline constexpr char kRechazada[] = "RECHAZADA";
inline constexpr char kNoEncontrada[] = "TRANSACCION NO ENCONTRADA\r\nVerifique los datos enviados.";

// True when a reply was read to its end; false when the send stopped early (objects not made, a send
// failure, or the query refused).
bool SendTransaccionManual(const ManualPantalla& pantalla);

} // namespace tracing
