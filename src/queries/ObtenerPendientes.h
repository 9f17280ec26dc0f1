#pragma once
#include "queries/ConsultasPantalla.h"

#include <string_view>

namespace queries {

inline constexpr char kCopiaPendientesReq[] = "GetTransaccionesNoConfirmadas_Req.xml";
inline constexpr char kCopiaPendientesRes[] = "GetTransaccionesNoConfirmadas_Res.xml";

// The page count of a reply: the number cantPaginas holds (leading blanks skipped, its digits up to
// the first other character); 0 when the element is absent or holds no number.
int CantPaginas(std::string_view reply);

// One page of the pending transactions (getTransaccionesNoConfirmadas) with the filter values of the
// application state and the page app.nPagina, listed in the screen's list, whose caller has put the
// placeholder row in place. `opcion` is the screen's radio choice (1 or 2); `nPags` takes the reply's
// page count. Returns true when a reply was listed, false after a send failure or when the service
// objects were not made.
bool ObtenerPendientes(ConsultaPantalla& pantalla, int opcion, int& nPags);

// Step 9 of the query: one row per <list> element of the reply, the placeholder filled first, the
// bar moved and the window painted as the rows come.
void ListaPendientes(ConsultaPantalla& pantalla, std::string_view reply);

} // namespace queries
