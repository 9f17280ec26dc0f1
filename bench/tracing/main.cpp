// The batch send of the sales screen over 1,000 ticked rows against the bare exchange loop: the same
// 1,000 sendMedicamentos requests sent one after another with the service objects alone. Each side
// gets a fresh simulator holding the same stock, so both do the same service work. The rounds (the
// argument, default 9) alternate which side goes first; the ratio of each round is taken within it, so
// that a load that comes and goes touches both sides of it alike, and their median is the result.
// Prints both sides' median times, the ratios and their median (goal: under 1.2).
#include "kit/Busy.h"
#include "kit/Dialog.h"
#include "kit/ResourceLibrary.h"
#include "kit/ScriptedDesk.h"
#include "service/Conectar.h"
#include "service/Exchange.h"
#include "service/SendMedicamentos.h"
#include "shell/AppState.h"
#include "mxtraza/MxTraza.h"
#include "simulator/Simulator.h"
#include "Banco.h"
#include "tables/Table.h"
#include "tracing/TrazaVentas.h"
#include "BenchResult.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kFilas = 1000;
constexpr int kRondas = 9;
const char kGtin[] = "07795312002103";

using banco::kGln;

// One side's time, and the CPU time of this thread in it (its own work, whatever else the machine runs).
struct Tiempo {
    double ms = -1;
    double cpuMs = -1;
};

std::unique_ptr<tracesim::Simulator> Simulador(const char* prefijo)
{
    return banco::Simulador([prefijo](tracesim::Simulator& sim) {
        for (int i = 1; i <= kFilas; ++i)
            sim.AddStock({kGln, kGtin, prefijo + std::to_string(i), "1", "31/12/2028"});
    });
}

// The bare loop: build, exchange and sort each request; nothing else.
Tiempo LazoDesnudo(const QString& carpeta)
{
    auto sim = Simulador("B");
    if (!sim)
        return {};
    const service::ServiceAccount cuenta = banco::Cuenta(sim->Url());
    service::ServiceObjects objetos;
    if (!service::Conectar(objetos, {}))
        return {};
    std::string respuestas;
    const service::CopyRule copias{carpeta.toStdString(), "Bench_Req.xml", {}, &respuestas, {}};
    QElapsedTimer reloj;
    reloj.start();
    const double cpu = bench::ThreadCpu();
    int aceptadas = 0;
    for (int i = 1; i <= kFilas; ++i) {
        service::RegistroMedicamento r;
        r.numero_serial = "B" + std::to_string(i);
        r.f_evento = "10/12/2026";
        r.gln_origen = kGln;
        r.gtin = kGtin;
        r.h_evento = "10:30";
        r.id_evento = "111";
        r.vencimiento = "14/12/2026";
        const std::string cXml = service::RequestSendMedicamentos(cuenta, r, service::HeaderForm::Plain,
                                                                  service::kBlanksSales);
        const service::Reply reply = service::Exchange(objetos, cuenta, service::kOpSendMedicamentos, cXml, copias);
        aceptadas += reply.outcome == service::Outcome::Answer;
    }
    const Tiempo t{double(reloj.nsecsElapsed()) / 1e6, (bench::ThreadCpu() - cpu) * 1e3};
    if (aceptadas != kFilas)
        std::fprintf(stderr, "bare loop: %d of %d answered\n", aceptadas, kFilas);
    return t;
}

// The sales screen: 1,000 ticked rows, the send button pressed once.
Tiempo Lote(const QString& carpeta, int ronda)
{
    auto sim = Simulador("S");
    if (!sim)
        return {};
    const QString unidad = carpeta + QStringLiteral("/ronda%1").arg(ronda);
    QDir().mkpath(unidad + QStringLiteral("/meldorix"));
    qputenv("QUORVANE_DRIVES", ("C=" + unidad).toUtf8());
    QDir::setCurrent(unidad);
    const QString ruta = unidad + QStringLiteral("/meldorix/mxtraza");
    tables::Table::Create(ruta, mxtraza::MxTrazaFields(), tables::Format::FoxPro2);
    {
        auto t = tables::Table::Open(ruta, tables::OpenMode::Exclusive);
        for (int i = 1; i <= kFilas; ++i) {
            t->Append();
            t->Put(mxtraza::kGtin, QString::fromLatin1(kGtin));
            t->Put(mxtraza::kNroSerie, QStringLiteral("S%1").arg(i));
            t->Put(mxtraza::kProducto, QStringLiteral("IBUPROFENO 400"));
            t->Put(mxtraza::kFechaOp, QDate(2026, 12, 10));
            t->Put(mxtraza::kHora, QStringLiteral("10:30"));
            t->Put(mxtraza::kFlag, true);
        }
    }

    banco::EstadoHacia(banco::Cuenta(sim->Url()));

    kit::ScriptedDesk desk;
    desk.SetStrict(false);
    kit::DeskScope alcance(desk);
    Tiempo t;
    desk.QueueDialog("ventas", [&](kit::Dialog& d) {
        // The screen's first paint, still pending when it opens, is done before the pharmacist can press
        // the button: not part of the batch.
        kit::ProcessPendingMessages();
        QElapsedTimer reloj;
        reloj.start();
        const double cpu = bench::ThreadCpu();
        d.Button(4012)->click();
        t = {double(reloj.nsecsElapsed()) / 1e6, (bench::ThreadCpu() - cpu) * 1e3};
    });
    tracing::TrazaVentas();
    const auto quedan = tables::Table::Open(ruta, tables::OpenMode::Shared);
    int visibles = 0;
    for (quedan->GoTop(); !quedan->Eof(); quedan->Skip())
        ++visibles;
    if (visibles != 0)
        std::fprintf(stderr, "batch: %d rows left, expected none\n", visibles);
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto recursos = banco::Recursos();
    if (!recursos)
        return 1;
    std::vector<double> desnudos, lotes, razones, razonesCpu;
    Tiempo d, l;
    const bool bien = banco::Rondas(
        argc, argv,
        [&](const QString& carpeta) {
            d = LazoDesnudo(carpeta);
            return d.ms >= 0;
        },
        [&](const QString& carpeta, int ronda) {
            l = Lote(carpeta, ronda);
            return l.ms >= 0;
        },
        [&](int ronda) {
            desnudos.push_back(d.ms);
            lotes.push_back(l.ms);
            razones.push_back(l.ms / d.ms);
            razonesCpu.push_back(l.cpuMs / d.cpuMs);
            std::printf("round %d: bare %.1f ms (cpu %.1f), batch %.1f ms (cpu %.1f), ratio %.3f\n", ronda, d.ms,
                        d.cpuMs, l.ms, l.cpuMs, l.ms / d.ms);
        },
        kRondas);
    if (!bien)
        return 1;
    const double razon = bench::Median(razones);
    std::printf("bare exchange loop, %d requests: median %.1f ms\n", kFilas, bench::Median(desnudos));
    std::printf("sales batch, %d ticked rows:     median %.1f ms\n", kFilas, bench::Median(lotes));
    std::printf("cpu of this thread, batch / bare loop, median: %.3f\n", bench::Median(razonesCpu));
    std::printf("ratio batch / bare loop, median of %zu rounds: %.3f (goal < 1.2)\n", razones.size(), razon);
    bench::PrintResult("tracing_batch_vs_bare", razon, 1.2);
    return 0;
}
