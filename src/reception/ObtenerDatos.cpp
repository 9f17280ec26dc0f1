/*
 * Looks up, for each row of the reception list not found yet, the unconfirmed transactions that
 * match its GTIN and serial number, and writes the first transaction of each reply into that row.
 * ObtenerDatos checks that the list is more than the blank row, begins a Pasada and walks the rows
 * with Recorre. For each row, Consulta builds the query, Exchange sends it, and AnotaRespuesta
 * writes what LeeTransaccion read. Each looked-up row adds an entry to a report, which Termina
 * writes as the reply copy before a summary box gives the number found.
 */
#include "reception/ObtenerDatos.h"

#include "kit/ListArrayModel.h"
#include "kit/MessageBoxes.h"
#include "reception/FilaRecepcion.h"
#include "reception/RecepcionTextos.h"
#include "service/Copies.h"
#include "service/Exchange.h"
#include "service/TransaccionesRequests.h"
#include "service/XmlGet.h"
#include "shell/AppState.h"
#include "tracing/ParteCodigo.h"

#include <string_view>

namespace reception {

namespace {

// The range of the progress bar during the look-up; the step shown wraps before reaching it.
constexpr int kPasosMedidor = 100;

// The reply elements the look-up writes, with the column each goes to.
struct Elemento {
    ColumnaRecepcion columna;
    const char* nombre;
};

// The order of this table is the order of TransaccionLeida::valores, so the columns are written in
// this order.
const Elemento kElementos[] = {
    {kIdTransaccion, "_id_transaccion"},
    {kFechaEvento, "_f_evento"},
    {kMedicamento, "_nombre"},
    {kGlnOrigen, "_gln_origen"},
    {kRazonSocialOrigen, "_razon_social_origen"},
    {kGlnDestino, "_gln_destino"},
    {kRazonSocialDestino, "_razon_social_destino"},
    {kDescripcionEvento, "_d_evento"},
    {kVencimiento, "_vencimiento"},
    {kFactura, "_n_factura"},
    {kIdTransaccionGlobal, "_id_transaccion_global"},
};

// The first transaction of an answer: its first <list> element, so that an element missing there is
// never taken from a later transaction; the whole reply when it holds no list.
std::string_view PrimeraTransaccion(std::string_view respuesta)
{
    // Example: for "<a/><list>X</list><list>Y</list>" the result is "<list>X</list>"; with no
    // closing tag it runs from "<list>" to the end of the reply.
    const size_t inicio = respuesta.find("<list>");
    if (inicio == std::string_view::npos)
        return respuesta;
    const std::string_view cierre("</list>");
    const size_t fin = respuesta.find(cierre, inicio);
    // The length counts from the opening tag through the end of the closing tag, so both tags stay
    // in the slice.
    return fin == std::string_view::npos ? respuesta.substr(inicio) : respuesta.substr(inicio, fin + cierre.size() - inicio);
}

bool YaEncontrada(const shell::Fila& fila)
{
    // A ticked row whose id column is empty is not taken as found, so it is looked up again.
    return fila.at(kConfirmar).toBool() && !tracing::TextoVacio(fila.at(kIdTransaccion).toString());
}

// Takes the GLNs from the application state and the GTIN and serial number from the row, trimmed;
// arg19 and arg21 are fixed texts.
service::ConsultaNoConfirmadas Consulta(const shell::AppState& app, const shell::Fila& fila)
{
    service::ConsultaNoConfirmadas consulta;
    consulta.arg4 = app.cGlnOrigen.toStdString();
    consulta.arg5 = app.cGlnDestino.toStdString();
    consulta.arg6 = fila.at(kGtin).toString().trimmed().toStdString();
    consulta.arg18 = fila.at(kNumeroSerial).toString().trimmed().toStdString();
    consulta.arg19 = "1";
    consulta.arg21 = "10";
    return consulta;
}

// Writes the row found, or marks it not found; true when found. The row changes in one step.
bool AnotaRespuesta(kit::ListArrayModel& filas, int n, const std::string& respuesta)
{
    const TransaccionLeida leida = LeeTransaccion(respuesta);
    // The tick follows the result, so a row that is not found is unticked. Only its medicamento
    // column is overwritten, and its other cells keep what they held.
    filas.setCell(n, kConfirmar, leida.encontrada);
    if (!leida.encontrada) {
        filas.setCell(n, kMedicamento, QString::fromLatin1(kNoEncontrada));
        return false;
    }
    for (const auto& [columna, valor] : leida.valores)
        filas.setCell(n, columna, valor);
    return true;
}

} // namespace

TransaccionLeida LeeTransaccion(const std::string& respuesta)
{
    const std::string_view transaccion = PrimeraTransaccion(respuesta);
    TransaccionLeida leida;
    // Only a non-blank _id_transaccion in the first transaction decides the result; when it is
    // blank, valores stays empty.
    leida.encontrada = !service::IsBlank(service::XmlGet("_id_transaccion", transaccion));
    if (!leida.encontrada)
        return leida;
    for (const Elemento& e : kElementos)
        leida.valores.emplace_back(e.columna, QString::fromStdString(service::XmlGet(e.nombre, transaccion)));
    return leida;
}

bool ObtenerDatos(RecepcionPantalla& pantalla)
{
    kit::ListArrayModel& filas = *pantalla.filas;
    // Only a single row with an empty GTIN counts as an empty list. This is not a failure, so the
    // result is true and no request is sent.
    if (filas.rowCount() == 1 && tracing::TextoVacio(filas.cell(0, kGtin).toString())) {
        kit::ShowAlert(QStringLiteral("NO HAY PRODUCTOS PARA REALIZAR LA CONSULTA..."),
                       QStringLiteral(" Por favor verifique..."));
        return true;
    }
    Pasada pasada(pantalla);
    // When the service objects cannot be made, Empieza has already shown its box and no wait
    // cursor is up.
    if (!pasada.Empieza())
        return false;

    shell::AppState& app = shell::App();
    // The GLNs are trimmed in the shared application state itself, so they stay trimmed after the
    // look-up.
    app.cGlnOrigen = app.cGlnOrigen.trimmed();
    app.cGlnDestino = app.cGlnDestino.trimmed();
    pasada.Barra().SetRange(kPasosMedidor);

    const service::ServiceAccount cuenta = app.Cuenta();
    // The request and reply copies go to the screen's folder; the reply copy is written at the end
    // from the report.
    const service::CopyRule copias{pasada.Carpeta(), kCopiaConsultaReq, kCopiaConsultaRes, nullptr, {}};
    std::string informe;
    int encontradas = 0;
    int paso = 0;
    // Only the rows not found yet are looked up; the bar counts them, 1 to 99 and again from 1.
    const bool completa = pasada.Recorre(filas.rowCount(), [&](int n) {
        const shell::Fila fila = filas.row(n);
        if (YaEncontrada(fila))
            return true;
        paso = paso >= kPasosMedidor - 1 ? 1 : paso + 1;
        pasada.Barra().Move(paso);

        const std::string cXml = service::RequestGetTransaccionesNoConfirmadas(cuenta, Consulta(app, fila));
        // The shared state keeps the last request sent.
        app.cXml = QString::fromStdString(cXml);
        const service::Reply reply =
            service::Exchange(pasada.Objetos(), cuenta, service::kOpGetTransaccionesNoConfirmadas, cXml, copias);
        // FallaEnvio ends the pass; returning false stops Recorre, and the rows before this one
        // keep what they got.
        if (reply.outcome == service::Outcome::SendFailure) {
            pasada.FallaEnvio(reply);
            return false;
        }
        if (reply.outcome == service::Outcome::ErrorReply) {
            // The pass is cut before the box opens, so the cursor is back and the objects are
            // released while the box is shown.
            pasada.Corta();
            kit::ShowStop(QString::fromStdString(reply.errorText), QStringLiteral("SE PRODUJO UN ERROR.."));
            return false;
        }
        // A found reply goes into the report with its password contents masked. A row that is not
        // found adds a line with its 1-based position instead, so row n = 0 gives "UBICACION: 1
        // ...".
        if (AnotaRespuesta(filas, n, reply.text)) {
            ++encontradas;
            service::AppendMasked(informe, reply.text,
                                 service::PasswordContents(reply.text, service::kOpGetTransaccionesNoConfirmadas));
        } else {
            informe += LineaNoEncontrada(n + 1).toStdString();
        }
        informe += "\r\n";
        return true;
    });
    if (!completa)
        return false;

    // Termina writes the copy only when the report is not empty, so a list where every row was
    // already found leaves the previous copy.
    pasada.Termina(kCopiaConsultaRes, informe);
    kit::ShowInformation(ResumenConsulta(encontradas), QStringLiteral(" LEA CON ATENCION..."));
    return true;
}

} // namespace reception
