#include "reporter/RegistraMxtraza.h"

#include "mxtraza/MxTraza.h"
#include "platform/Clock.h"
#include "reporter/Textos.h"
#include "tables/Table.h"
#include "platform/Texto.h"

#include <thread>

namespace reporter {

namespace {

namespace mx = mxtraza;

constexpr std::chrono::milliseconds kPausaReintento{100};

// The attempt was refused by another program's hold on the table: worth repeating.
struct Ocupada {
    QString detalle;
};

// Refusals of another program's hold on the table are worth repeating; any other failure (a missing or
// damaged table, a refused access) is reported at once.
std::unique_ptr<tables::Table> AbreCompartida(const QString& ruta, std::shared_ptr<tables::FileIo> io)
{
    tables::TableOptions opciones;
    opciones.hideDeleted = false;
    opciones.io = std::move(io);
    try {
        return tables::Table::Open(ruta, tables::OpenMode::Shared, opciones);
    } catch (const tables::TableError& e) {
        if (e.kind() == tables::TableError::Kind::InUse)
            throw Ocupada{e.message()};
        throw;
    }
}

// Every field the write needs is there before anything is written: a table missing one is damaged.
void ExigeCampos(const tables::Table& t, std::initializer_list<const char*> campos)
{
    for (const char* campo : campos)
        if (t.FieldIndex(campo) < 0)
            throw tables::TableError(tables::TableError::Kind::Damaged,
                                     QStringLiteral("%1: falta el campo %2").arg(t.Path(), QLatin1String(campo)));
}

void AgregaFila(tables::Table& t, const BristaneState& st)
{
    ExigeCampos(t, {mx::kGtin, mx::kNroSerie, mx::kProducto, mx::kFechaOp, mx::kHora, mx::kNroTick, mx::kCodOs,
                    mx::kNroAf, mx::kProcesada, mx::kFlag, mx::kError, mx::kDError, mx::kNroTran});
    if (!t.Append())
        throw Ocupada{QStringLiteral("bloqueo de agregado rechazado en ") + t.Path()};
    t.Put(mx::kGtin, st.gtin);
    t.Put(mx::kNroSerie, st.numero_serial);
    t.Put(mx::kProducto, st.producto);
    t.Put(mx::kFechaOp, platform::Clock::Today());
    t.Put(mx::kHora, st.h_evento);
    t.Put(mx::kNroTick, st.n_factura);
    t.Put(mx::kCodOs, st.id_obra_social);
    t.Put(mx::kNroAf, st.nro_Asociado);
    t.Put(mx::kProcesada, false);
    t.Put(mx::kFlag, false);
    t.Put(mx::kError, true);
    t.Put(mx::kDError, st.cMsgError);
    t.Put(mx::kNroTran, st.cNroTran);
}

// False when no row holds the package. The values are compared whole (trailing blanks aside): a row whose
// serial only begins with the record's is another pack, and marking it would let the next batch delete a
// sale that was never reported.
bool MarcaFila(tables::Table& t, const BristaneState& st)
{
    ExigeCampos(t, {mx::kGtin, mx::kNroSerie, mx::kProcesada, mx::kError, mx::kDError});
    const QString gtin = platform::SinBlancosFinales(st.gtin);
    const QString serie = platform::SinBlancosFinales(st.numero_serial);
    const auto esDelPaquete = [&](const tables::Table& fila) {
        return platform::SinBlancosFinales(fila.Text(mx::kGtin)) == gtin
            && platform::SinBlancosFinales(fila.Text(mx::kNroSerie)) == serie;
    };
    if (!t.Locate(esDelPaquete))
        return false;
    if (!t.Lock())
        throw Ocupada{QStringLiteral("registro %1 bloqueado en ").arg(t.RecNo()) + t.Path()};
    // The lock reads the row again: another program may have changed it since it was found.
    if (!esDelPaquete(t))
        throw Ocupada{QStringLiteral("registro %1 cambiado por otro programa en ").arg(t.RecNo()) + t.Path()};
    t.Put(mx::kProcesada, true);
    t.Put(mx::kError, false);
    t.Put(mx::kDError, kDispensadoOk);
    return true;
}

} // namespace

ResultadoRegistro RegistraResultado(const BristaneState& st, bool informado, const Pausa& pausa,
                                    std::shared_ptr<tables::FileIo> io)
{
    using Reloj = std::chrono::steady_clock;
    const auto limite = Reloj::now() + st.nEsperaTabla;
    QString ultimo;
    for (;;) {
        try {
            std::unique_ptr<tables::Table> t = AbreCompartida(st.cTabla, io);
            bool escrito = true;
            if (informado)
                escrito = MarcaFila(*t, st);
            else
                AgregaFila(*t, st);
            t->UnlockAll();
            t->Close();
            return {escrito ? EstadoRegistro::Escrito : EstadoRegistro::SinFila, {}};
        } catch (const Ocupada& o) {
            ultimo = o.detalle;
        } catch (const tables::TableError& e) {
            // Not a refusal of another program (a write that failed once the row was held included: the
            // row may already stand): not repeated.
            return {EstadoRegistro::NoEscrito, e.message()};
        }
        const auto ahora = Reloj::now();
        if (ahora >= limite)
            return {EstadoRegistro::NoEscrito, ultimo};
        const auto espera = std::min<std::chrono::milliseconds>(
            kPausaReintento, std::chrono::duration_cast<std::chrono::milliseconds>(limite - ahora));
        if (pausa)
            pausa(espera);
        else
            std::this_thread::sleep_for(espera);
    }
}

QString TextoSinRegistro(const BristaneState& st, bool informado, const QString& detalle)
{
    const QString resultado = informado
        ? QStringLiteral("INFORMADA - ") + kDispensadoOk
        : QStringLiteral("NO INFORMADA - ") + st.cMsgError;
    return QStringLiteral("ATENCION: NO SE PUDO REGISTRAR EL RESULTADO EN MXTRAZA\r\n") + detalle
        + QStringLiteral("\r\n\r\nGTIN: ") + st.gtin + QStringLiteral(" NRO.SERIE: ") + st.numero_serial
        + QStringLiteral("\r\nOPERACION ") + resultado
        + QStringLiteral("\r\nNRO.TRANSACCION: ") + st.cNroTran
        + QStringLiteral("\r\n\r\nANOTE ESTOS DATOS PARA REGISTRARLOS MANUALMENTE.");
}

} // namespace reporter
