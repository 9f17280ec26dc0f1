#pragma once
// The back-office dispensation table MXTRAZA: its place, alias and fields, and the start-up tidy.
#include "tables/Table.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace shell {

namespace mxtraza {
inline constexpr char kAlias[] = "MXTRAZA";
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
} // namespace mxtraza

// "<driveRoot>/meldorix/mxtraza" (the engine adds ".dbf" and finds the name without regard to case).
QString MxTrazaPath(const QString& driveRoot);

// The layout a table made for testing and the demo gets (the back-office system's own may be wider).
std::vector<tables::FieldDef> MxTrazaFields();

// Reads a stored "dd/mm/yy" date, two-digit years from 1970; a null QDate when empty or not a date.
QDate ParseCleanDate(const QString& text);
// A date in the same format, as the settings file stores dates.
QString FormatCleanDate(const QDate& date);

struct TidyHooks {
    // Waits the given milliseconds while window messages are processed. Default: a local event loop
    // (a plain sleep without an application object).
    std::function<void(int milliseconds)> wait;
    // Stores [User] Clean. Called once at the end of every tidy with today's date text.
    std::function<void(const QString& clean)> writeClean;
    // Options of the exclusive open (file I/O seam for tests).
    tables::TableOptions tableOptions;
};

// The start-up tidy: exclusive open of the table at `path`; a pack when today (platform::Clock)
// is later than `storedClean` + 7 days (or `storedClean` is no date); every visible row with
// PROCESADA true and ERROR false marked deleted, FLAG false on every visible row. On any failure
// the table is closed, 3 seconds are waited, and the steps run once more, a second failure being
// dropped without a message. Finally writeClean(today). Never throws.
void TidyMxTraza(const QString& path, const QString& storedClean, const TidyHooks& hooks = {});

} // namespace shell
