/*
 * Builds the reception list's blank row, the package row made from it, and the 16 column
 * definitions from a header table. The first two columns are check cells, GTIN and serial are
 * editable, and the alert column and the medicine column carry colour rules.
 */
#include "reception/FilaRecepcion.h"

#include "kit/ListColumn.h"

namespace reception {

namespace {

const QColor kFondoAlerta(255, 236, 237);
const QColor kFilaPar(245, 247, 248);

struct Cabecera {
    const char* texto; // UTF-8
    int ancho;
};

// Sized by kColumnasRecepcion, so the table's order is the column order; "\r\n" splits a header
// into two lines.
const Cabecera kCabeceras[kColumnasRecepcion] = {
    {"Confirmar\r\nTransacc.", 58},
    {"Alertar\r\nTransacc.", 58},
    {"Número\r\nTransacción", 70},
    {"Fecha\r\nTransacción", 70},
    {"GTIN", 80},
    {"Número\r\nSerie", 80},
    {"Descripción del Medicamento", 200},
    {"GLN Origen", 80},
    {"Razón Social\r\nOrigen", 200},
    {"GLN Destino", 80},
    {"Razón Social\r\nDestino", 200},
    {"Evento Analizado", 400},
    {"Fecha\r\nVencimiento", 70},
    {"Número\r\nFactura", 90},
    {"Transacción\r\nGlobal", 90},
    {"Número de\r\nConfirmación", 90},
};

} // namespace

shell::Fila FilaRecepcionEnBlanco()
{
    shell::Fila fila;
    fila.reserve(kColumnasRecepcion);
    fila << false << false;
    // The ticks take the columns before kIdTransaccion, and every later column starts as one
    // blank.
    for (int c = kIdTransaccion; c < kColumnasRecepcion; ++c)
        fila << QStringLiteral(" ");
    return fila;
}

shell::Fila FilaPaquete(const QString& gtin, const QString& serial)
{
    shell::Fila fila = FilaRecepcionEnBlanco();
    fila[kGtin] = gtin;
    fila[kNumeroSerial] = serial;
    return fila;
}

QList<kit::ListColumn> ColumnasRecepcion(std::function<QString(int fila)> medicamento)
{
    QList<kit::ListColumn> columnas;
    for (int c = 0; c < kColumnasRecepcion; ++c) {
        const QString cabecera = QString::fromUtf8(kCabeceras[c].texto);
        const int ancho = kCabeceras[c].ancho;
        // Only the columns up to kAlertar (the two ticks) are check cells.
        columnas << (c <= kAlertar ? kit::ListColumn::check(cabecera, ancho) : kit::ListColumn::text(cabecera, ancho));
    }
    columnas[kAlertar] = columnas[kAlertar]
                             .withHeaderColours({QColor(Qt::red), QColor(Qt::white)})
                             .withColours([](int) { return kit::ListColours{QColor(Qt::black), kFondoAlerta}; });
    columnas[kGtin] = columnas[kGtin].withEdit();
    columnas[kNumeroSerial] = columnas[kNumeroSerial].withEdit();
    columnas[kMedicamento] = columnas[kMedicamento].withColours([medicamento = std::move(medicamento)](int fila) {
        // With no callback, the medicine is always black.
        const bool rechazo = medicamento && medicamento(fila).startsWith(QLatin1Char('*'));
        return kit::ListColours{rechazo ? QColor(Qt::red) : QColor(Qt::black), QColor()};
    });
    return columnas;
}

} // namespace reception
