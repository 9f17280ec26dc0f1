#pragma once
// The reception look-up: for every package of the list not yet found, the transaction reported
// towards the pharmacy that waits for its answer.
#include "reception/FilaRecepcion.h"
#include "reception/RecepcionPantalla.h"

#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace reception {

// False when the service objects cannot be made, on a send failure and on a refused query (the
// rows before it keep what they got); true otherwise, also when there is nothing to look up.
bool ObtenerDatos(RecepcionPantalla& pantalla);

// What the look-up takes from an answer: found when the first transaction of the reply carries an
// id, and then the texts of the columns it fills, as received. Every value comes from that first
// <list> element (the whole reply when it holds none), never from a later transaction.
struct TransaccionLeida {
    bool encontrada = false;
    std::vector<std::pair<ColumnaRecepcion, QString>> valores;
};
TransaccionLeida LeeTransaccion(const std::string& respuesta);

} // namespace reception
