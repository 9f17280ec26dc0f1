#pragma once
#include "queries/ConsultasPantalla.h"

namespace queries {

inline constexpr char kCopiaStockReq[] = "GetStock_Req.xml";
inline constexpr char kCopiaStockRes[] = "GetStock_Res.xml";

// The units of `cCod` in the pharmacy's stock, one row each, into the screen's list (which holds the
// placeholder row); the count into its count text and the reply's error text into cMsgError.
// Returns true when an answer was listed; false after a send failure, an error reply, or when the
// service objects were not made.
bool ObtenerStock(ConsultaPantalla& pantalla, const QString& cCod);

// Step 7 of the query: the bar set up, then one row per <list> element of the reply for the GTIN asked.
void ListaStock(ConsultaPantalla& pantalla, const QString& cCod, std::string_view reply);

} // namespace queries
