/*
 * Defines the stock grid's five columns and builds its rows: the GTIN asked goes first, then the
 * values of the reply elements serie, nombre, presentacion and forma, in that order.
 */
#include "queries/FilaStock.h"

#include "kit/ListColumn.h"
#include "queries/ConsultasPantalla.h"

namespace queries {

QList<kit::ListColumn> ColumnasStock()
{
    // Made with kColumnasStock default entries, so each ColumnaStock value indexes its own column.
    QList<kit::ListColumn> c(kColumnasStock);
    c[kStockGtin] = Columna("GTIN", 90);
    c[kStockSerie] = Columna("Número\r\nSerie", 90);
    c[kStockMedicamento] = Columna("Nombre del Medicamento", 150);
    c[kStockPresentacion] = Columna("Contenido del\r\nEnvase", 150);
    c[kStockForma] = Columna("Presentación", 175);
    return c;
}

namespace {

constexpr std::string_view kElementos[] = {"serie", "nombre", "presentacion", "forma"};

} // namespace

std::span<const std::string_view> ElementosStock()
{
    return kElementos;
}

kit::PackedRow FilaStockDe(const QString& gtin, ValoresLista& valores)
{
    kit::PackedRow& fila = valores.NuevaFila();
    valores.AgregaComun(fila, gtin);
    for (size_t i = 0; i < std::size(kElementos); ++i)
        valores.Agrega(fila, i);
    return fila.compacted();
}

} // namespace queries
