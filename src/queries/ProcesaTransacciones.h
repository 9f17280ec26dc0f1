#pragma once
#include "queries/ConsultasPantalla.h"

namespace queries {

inline constexpr char kCopiaProcesaReq[] = "ProcesaTransacciones_Req.xml";
inline constexpr char kCopiaProcesaRes[] = "ProcesaTransacciones_Res.xml";

// Answers every ticked row of the pending list, first to last: a confirmation (sendConfirmaTransacc)
// for a row ticked in column 1, an alert (sendAlertaTransacc) for one ticked only in column 2, each
// with the row's column 16 as stored. A refusal puts "*" and its text in lower case into column 7;
// an answer puts its id_transac_asociada, or "ALERTADA" when it has none, into column 17. The ticks
// stay. Returns true after a complete run ("PROCESO FINALIZADO..."), false when it stopped on a send
// failure (the rows answered before keep their marks, the later ones are not sent) or when the
// service objects were not made.
bool ProcesaTransacciones(ConsultaPantalla& pantalla);

} // namespace queries
