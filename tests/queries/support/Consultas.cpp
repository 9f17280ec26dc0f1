/*
 * Sets up the query-screen tests on top of Entorno. The constructor copies the demo GLN directory
 * into the working folder and makes the copy readable and writable by its owner. It then fixes the
 * clock at 14/12/2026 10:00 and registers one agent and one product in the simulator. The
 * destructor clears the fixed time. Pendientes and Historico feed the simulator with pending
 * deliveries and past transactions. Medidas records the values of a progress bar, and Columna
 * reads one column of a list.
 */
#include "support/Consultas.h"

#include "platform/Clock.h"

#include <QFile>
#include <QProgressBar>

namespace prueba {

Consultas::Consultas()
{
    QFile::copy(QStringLiteral(QV_SOURCE_DIR "/demo/GLNS.DBF"), Carpeta() + QStringLiteral("/GLNS.DBF"));
    // setPermissions gives the copy owner read and write access whatever mode it had at the
    // source.
    QFile::setPermissions(Carpeta() + QStringLiteral("/GLNS.DBF"), QFile::ReadOwner | QFile::WriteOwner);
    // This matches kHoy, so dates the screens derive from today come out the same on every run,
    // for example the history's opening range of 07/12/26 to 14/12/26.
    platform::Clock::Set(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    sim.AddAgent({kDrogueria, "DROGUERIA DEL SUR S.A."});
    sim.AddProduct({"07791234000017", "AMOXICILINA 500", "16 CAPSULAS", "CAPSULA"});
}

Consultas::~Consultas()
{
    // An empty QDateTime replaces the fixed time, so it does not outlast this fixture.
    platform::Clock::Set({});
}

bool Consultas::Pendientes(int cantidad, const std::string& prefijo, const std::string& fecha)
{
    std::string error;
    // The seed line is split on pipes: kind, origin (the drugstore), destination kGln, GTIN,
    // count, serial prefix, date, then two document numbers. With cantidad 2 and prefijo "SN2026"
    // the serials are SN20260001 and SN20260002.
    const std::string linea = "pendientes|" + std::string(kDrogueria) + "|" + kGln + "|07795312002103|"
        + std::to_string(cantidad) + "|" + prefijo + "|" + fecha + "|A0001-00000001|R0001-00000001";
    // Returns false and fills `error` when the line is rejected, for example when the count is not
    // a number.
    return sim.LoadSeed(linea, &error);
}

std::string Consultas::Historico(tracesim::Estado estado, const std::string& evento, const std::string& origen,
                                 const std::string& destino, const std::string& serie, const std::string& fecha)
{
    tracesim::Transaction t;
    t.estado = estado;
    t.idEvento = evento;
    t.glnInformador = origen;
    // The informer and the origin are both `origen`, while the GTIN and lot stay fixed for every
    // row added here.
    t.glnOrigen = origen;
    t.glnDestino = destino;
    t.gtin = "07795312002103";
    t.numeroSerial = serie;
    t.fTransaccion = fecha;
    t.fEvento = fecha;
    t.lote = "L1";
    sim.AddTransaction(t);
    // The global id is read back from the last transaction in the simulator's list, which is the
    // one just added.
    return sim.Transactions().back().idTransaccionGlobal;
}

void Medidas::Sigue(QProgressBar* medidor)
{
    // The bar is the connection's context, so recording stops when the bar is destroyed. This
    // Medidas must exist for as long as the bar can still emit.
    QObject::connect(medidor, &QProgressBar::valueChanged, medidor, [this](int v) { valores_ << v; });
}

QStringList Columna(kit::ListControl* lista, int columna)
{
    QStringList textos;
    // Each row gives one entry, placeholder rows included. An empty history list that shows one
    // placeholder row yields {""}, not an empty list.
    for (int fila = 0; fila < lista->rowCount(); ++fila)
        textos << lista->model()->data(lista->model()->index(fila, columna), Qt::DisplayRole).toString();
    return textos;
}

} // namespace prueba
