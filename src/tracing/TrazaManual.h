#pragma once
// The manual event form "trazamanual": one traceability event of any type for one pack, scanned or
// typed, with its event, GLNs, motive or insurer, sent by SendTransaccionManual.
namespace tracing {

// Opens the form modally over the main window and returns when it closes: true, or false when the
// GLN directory or the insurer table could not be read (an error box is shown and no form opens).
bool TrazaManual();

} // namespace tracing
