#pragma once
#include "reporter/BristaneState.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace tables { class FileIo; }

namespace reporter {

enum class EstadoRegistro {
    Escrito,     // the row was appended or marked
    SinFila,     // reported, but no row of that package: nothing written
    NoEscrito,   // the table stayed unavailable or a write failed: `detalle` says why
};

struct ResultadoRegistro {
    EstadoRegistro estado = EstadoRegistro::NoEscrito;
    QString detalle;
};

// Pause between two attempts on a busy table; the default sleeps.
using Pausa = std::function<void(std::chrono::milliseconds)>;

// Records the current record's outcome in MXTRAZA (st.cTabla), opened shared with deleted rows visible
// and closed again before returning:
// - failed (informado false): one row appended with the record's values, cMsgError and cNroTran;
// - reported: the first row, deleted ones included, whose GTIN and NROSERIE hold the record's values
//   (trailing blanks not counted) gets PROCESADA true, ERROR false and "PRODUCTO DISPENSADO OK!".
// While the table is in use elsewhere (held exclusively), the append or row lock is refused, or the row
// found changes before it is locked, the attempt is repeated for up to st.nEsperaTabla; any other
// failure (a missing or damaged table, one missing a field the write needs) ends it at once, nothing
// written. `io` carries the table's file calls
// (null: the file system).
ResultadoRegistro RegistraResultado(const BristaneState& st, bool informado, const Pausa& pausa = {},
                                    std::shared_ptr<tables::FileIo> io = {});

// The alert text for an outcome that could not be written, so the pharmacist can record it by hand.
QString TextoSinRegistro(const BristaneState& st, bool informado, const QString& detalle);

} // namespace reporter
