#pragma once
#include "queries/ConsultasPantalla.h"
#include "service/ConsultasRequests.h"

namespace queries {

inline constexpr char kCopiaHistoricoReq[] = "ConsultaHistorico_Req.xml";
inline constexpr char kCopiaHistoricoRes[] = "ConsultaHistorico_Res.xml";

// The history query's values from the application state's filters and the state code: the GLN
// filters by the state (empty: none; "3": the own GLN as destination; any other: as origin).
service::ConsultaHistorico ValoresHistorico(const shell::AppState& app, const QString& cEstado);

// One history query (first page only) into the screen's list, the row count into its count label.
// An error reply is shown and then listed as an answer. Returns false when the service objects
// were not made or the send failed, true otherwise.
bool ObtenerHistorico(ConsultaPantalla& pantalla, const QString& cEstado);

// Steps 6 and 7 of the query: the bar set up, then the walk over the reply's <list> elements.
void ListaHistorico(ConsultaPantalla& pantalla, std::string_view reply);

} // namespace queries
