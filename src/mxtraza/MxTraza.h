#pragma once
// The back-office dispensation table MXTRAZA: its place and fields, and the dates of its tidy.
#include "tables/Table.h"

#include <QDate>
#include <QString>
#include <vector>

namespace mxtraza {

inline constexpr char kFlag[] = "FLAG";           // L ticked for sending
inline constexpr char kNroTran[] = "NROTRAN";     // C transaction code of the last report
inline constexpr char kFechaOp[] = "FECHAOP";     // D date of the dispensation
inline constexpr char kHora[] = "HORA";           // C HH:MM
inline constexpr char kGtin[] = "GTIN";           // C 14-digit GTIN
inline constexpr char kNroSerie[] = "NROSERIE";   // C serial number (20)
inline constexpr char kProducto[] = "PRODUCTO";   // C medicine name
inline constexpr char kCodOs[] = "CODOS";         // C health-insurer code
inline constexpr char kNroAf[] = "NROAF";         // C affiliate number
inline constexpr char kNroTick[] = "NROTICK";     // C ticket or invoice number
inline constexpr char kDError[] = "DERROR";       // C text of the last outcome
inline constexpr char kComent[] = "COMENT";       // back-office comment
inline constexpr char kProcesada[] = "PROCESADA"; // L reported and accepted
inline constexpr char kError[] = "ERROR";         // L last report refused

// "<driveRoot>/meldorix/mxtraza" (the engine adds ".dbf" and finds the name without regard to case).
QString MxTrazaPath(const QString& driveRoot);

// The layout a table made for testing and the demo gets (the back-office system's own may be wider).
std::vector<tables::FieldDef> MxTrazaFields();

// Reads a stored "dd/mm/yy" date, two-digit years from 1970; a null QDate when empty or not a date.
QDate ParseCleanDate(const QString& text);
// A date in the same format, as the settings file stores dates.
QString FormatCleanDate(const QDate& date);

} // namespace mxtraza
