#pragma once
// The request and reply copies against what the simulator received and answered.
#include "simulator/Simulator.h"

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

namespace prueba {

// The passwords the copy tests run with: one digit, a year that every date holds, and digits that
// serials and transaction ids hold ("1000001", "ENA0001").
inline const char* const kClavesDeCopia[] = {"1", "2026", "0001"};

// What differs between a request copy and the request the simulator received: empty when the copy,
// read back from Windows-1252 without its end byte and with the real password put back into its two
// password elements (each found holding exactly eight asterisks), loads and serialises to the very
// bytes that were posted.
QString DifiereDelPedido(const QByteArray& copia, const tracesim::RecordedRequest& pedido, const std::string& clave);

// The bytes of a copy of `texto`: Windows-1252 and the end byte.
QByteArray BytesDeCopia(const std::string& texto);

// The replies to these requests joined, each followed by `tras`.
std::string Respuestas(const std::vector<tracesim::RecordedRequest>& pedidos, const std::string& tras = {});

} // namespace prueba
