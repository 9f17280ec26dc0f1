#include "queries/FilaHistorico.h"

#include "kit/ListColumn.h"
#include "queries/ConsultasPantalla.h"
#include "shell/ItemGln.h"
#include "platform/Texto.h"

namespace queries {

namespace {

// Reply elements in the order of the columns.
constexpr std::string_view kElementos[] = {
    "_f_transaccion", "_id_transaccion_global", "_id_transaccion", "_d_evento", "_nombre", "_gtin",
    "_numero_serial", "_lote", "_vencimiento", "_n_factura", "_n_remito", "_d_programa", "_gln_destino",
    "_razon_social_destino", "_gln_origen", "_razon_social_origen",
};

} // namespace

QList<kit::ListColumn> ColumnasHistorico()
{
    const QFont negrita = shell::App().oFontBold;
    QList<kit::ListColumn> c(kColumnasHistorico);
    c[kHistFecha] = Columna("Fecha de la\r\nTransacción", 80);
    c[kHistIdGlobal] = Columna("Id Global de\r\nTransaccción", 93)
                           .withHeaderColours({QColor(255, 0, 0), Qt::white})
                           .withHeaderFont(negrita)
                           .withFont(negrita);
    c[kHistIdTransaccion] = Columna("Id Unico de\r\nTransacción", 93);
    c[kHistEvento] = Columna("Descripción del Evento", 445);
    c[kHistMedicamento] = Columna("Nombre del\r\nMedicamento", 250);
    c[kHistGtin] = Columna("GTIN", 90);
    c[kHistSerie] = Columna("Número de\r\nSerie", 80);
    c[kHistLote] = Columna("Lote", 50);
    c[kHistVencimiento] = Columna("Vencimiento", 70);
    c[kHistFactura] = Columna("Número de\r\nFactura", 80);
    c[kHistRemito] = Columna("Número de\r\nRemito", 80);
    c[kHistPrograma] = Columna("Programa", 100);
    c[kHistGlnDestino] = Columna("GLN Destino", 100);
    c[kHistRazonDestino] = Columna("Razón Social\r\nDestino", 200);
    c[kHistGlnOrigen] = Columna("GLN Origen", 100);
    c[kHistRazonOrigen] = Columna("Razón Social\r\nOrigen", 200);
    return c;
}

shell::Fila FilaHistoricoDe(std::string_view slice)
{
    shell::Fila fila;
    for (std::string_view elemento : kElementos)
        fila.append(Valor(elemento, slice));
    if (platform::SinBlancosFinales(fila.at(kHistEvento).toString()).startsWith(QLatin1String("DISPENSACION")))
        fila[kHistRazonDestino] = QStringLiteral("PACIENTE");
    return fila;
}

} // namespace queries
