#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

// Texts and small rules shared by the sales screen, its batch send, the acceptance and the cancellation.
namespace tracing {

// Start of DERROR that the acceptance filter looks for (exactly 28 characters, case counts).
inline constexpr char kFiltroAceptacion[] = "No ha informado la recepcion";

inline constexpr char kDerrorDispensadoOk[] = "Producto dispensado OK";
inline constexpr char kDerrorAceptadoOk[] = "Producto Aceptado OK";
inline constexpr char kDerrorAceptacionRechazada[] = "Error en la Aceptacion del Producto";
inline constexpr char kDerrorSinRecepcion[] = "No ha informado la recepcion del producto";
inline constexpr char kMensajeDispensadoOk[] = "PRODUCTO DISPENSADO OK!";

inline constexpr char kTituloError[] = " ERROR";

bool PasaFiltroAceptacion(const QString& derror);

// Summary box text of the batch send and of the acceptance.
QString TextoResumen(int ok, int errores);

// Message of a refused row: code line, refusal text, second _d_error (each may be empty).
QString MensajeRechazo(const QString& codigo, const QString& texto, const QString& segundo);
// Message of an acceptance row for which no pending transaction was found.
QString MensajeSinTransaccion(const QString& nrotran);
// Information text of an accepted cancellation.
QString TextoCancelada(const QString& id, const QString& codigo);

// Record count of the count label: left-padded with "0" to 5 characters.
QString TextoCuenta(qint64 registros);

// Date of a dispensation as the service takes it: dd/mm/ and the year unpadded; an empty date gives 00/00/0.
QString FechaEvento(const QDate& fecha);

// aMensajes: one text per record number (1-based). A number beyond the end reads empty; storing there
// first extends the list with empty texts.
QString MensajeDe(const QStringList& mensajes, qint64 recno);
void GuardaMensaje(QStringList& mensajes, qint64 recno, const QString& texto);

} // namespace tracing
