// The reception screen over a delivery of 10,000 packages: the import of the wholesaler's file, then
// the look-up of every package, against the bare exchange loop: the same 10,000 queries sent one
// after another with the service objects alone (request and reply copies written as the look-up
// writes them). Each side gets a fresh simulator holding the same pending deliveries; with a number
// of rounds as argument (default 3) the best of each is kept. Prints the ratio of the look-up to the
// bare loop (goal: under 1.2) and the import's time per 1,000 lines.
#include "kit/Dialog.h"
#include "kit/ListArrayModel.h"
#include "kit/ListControl.h"
#include "kit/ResourceLibrary.h"
#include "kit/ScriptedDesk.h"
#include "reception/FilaRecepcion.h"
#include "reception/RecibeProductos.h"
#include "service/Conectar.h"
#include "service/Exchange.h"
#include "service/TransaccionesRequests.h"
#include "shell/AppState.h"
#include "simulator/Simulator.h"
#include "Banco.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Sets the simulator's pending receptions, the delivery file's lines, the bare loop's queries and
// the count both sides must reach.
constexpr int kPaquetes = 10000;
const char kGtin[] = "07798765000019";
const char kDrogueria[] = "7791000000014";

// For example, i = 1 gives "R100001". The simulator, the bare loop and the delivery file all use
// this, so each look-up matches exactly one reception.
std::string Serie(int i)
{
    return "R" + std::to_string(100000 + i);
}

using banco::kGln;

// Each call builds a new simulator, so both sides of a round start with the same pending
// deliveries.
std::unique_ptr<tracesim::Simulator> Simulador()
{
    return banco::Simulador([](tracesim::Simulator& sim) {
        sim.AddProduct({kGtin, "ENALAPRIL 10", "30 COMPRIMIDOS", "COMPRIMIDO"});
        for (int i = 1; i <= kPaquetes; ++i) {
            tracesim::Reception r;
            r.glnOrigen = kDrogueria;
            r.glnDestino = kGln;
            r.gtin = kGtin;
            r.serie = Serie(i);
            r.fTransaccion = "01/12/2026";
            sim.AddReception(r);
        }
    });
}

// The bare loop: build, exchange and sort each query; nothing else.
double LazoDesnudo(const QString& carpeta)
{
    // Returns -1 on any setup failure; the caller in main treats a negative time as a failed
    // round.
    auto sim = Simulador();
    if (!sim)
        return -1;
    const service::ServiceAccount cuenta = banco::Cuenta(sim->Url());
    service::ServiceObjects objetos;
    if (!service::Conectar(objetos, {}))
        return -1;
    const service::CopyRule copias{carpeta.toStdString(), "Bench_Req.xml", "Bench_Res.xml", nullptr, {}};
    QElapsedTimer reloj;
    // The timer starts only after the simulator is up and connected, so only the 10,000 exchanges
    // are timed.
    reloj.start();
    int respondidas = 0;
    for (int i = 1; i <= kPaquetes; ++i) {
        service::ConsultaNoConfirmadas consulta;
        consulta.arg5 = kGln;
        consulta.arg6 = kGtin;
        consulta.arg18 = Serie(i);
        const std::string cXml = service::RequestGetTransaccionesNoConfirmadas(cuenta, consulta);
        respondidas += service::Exchange(objetos, cuenta, service::kOpGetTransaccionesNoConfirmadas, cXml, copias)
                           .outcome
            == service::Outcome::Answer;
    }
    const double ms = double(reloj.nsecsElapsed()) / 1e6;
    // A short count is reported, but the time is still returned, so it does not fail the round.
    if (respondidas != kPaquetes)
        std::fprintf(stderr, "bare loop: %d of %d answered\n", respondidas, kPaquetes);
    return ms;
}

QString ArchivoEntrega(const QString& carpeta)
{
    const QString ruta = carpeta + QStringLiteral("/entrega.txt");
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("DROGUERIA DEL SUR S.A. REMITO R0001-00005678\r\n");
    for (int i = 1; i <= kPaquetes; ++i) {
        // Each line has the fixed prefix padded to 31 columns, then the GTIN, a blank, the serial
        // padded to 20, a quantity and a description.
        QByteArray linea = QByteArray("0001 A0001-00001234").leftJustified(31, ' ') + kGtin + ' '
            + QByteArray::fromStdString(Serie(i)).leftJustified(20, ' ') + "   1 ENALAPRIL 10 X 30\r\n";
        f.write(linea);
    }
    return ruta;
}

// -1 means not measured; main fails the round unless both times are zero or more.
struct Tiempos {
    double importacion = -1;
    double consulta = -1;
};

// The reception screen: the file imported through the popup, then the look-up button pressed once.
Tiempos Pantalla(const QString& carpeta, int ronda)
{
    Tiempos t;
    auto sim = Simulador();
    if (!sim)
        return t;
    // Each round gets its own folder, so files left by an earlier round are not picked up.
    const QString unidad = carpeta + QStringLiteral("/ronda%1").arg(ronda);
    QDir().mkpath(unidad + QStringLiteral("/quorvane"));
    // Drive C is mapped to the round's folder, and the process works from its quorvane subfolder,
    // where the GLN table is copied.
    qputenv("QUORVANE_DRIVES", ("C=" + unidad).toUtf8());
    QDir::setCurrent(unidad + QStringLiteral("/quorvane"));
    QFile::copy(QStringLiteral(QV_SOURCE_DIR "/demo/GLNS.DBF"), unidad + QStringLiteral("/quorvane/GLNS.DBF"));
    const QString archivo = ArchivoEntrega(unidad);

    // EstadoHacia resets the whole state, so it must come before ForgetClass and before any field
    // is set on app.
    banco::EstadoHacia(banco::Cuenta(sim->Url()));
    shell::TVarPub::ForgetClass();
    shell::AppState& app = shell::App();

    kit::ScriptedDesk desk;
    desk.SetStrict(false);
    kit::DeskScope alcance(desk);
    int encontradas = 0;
    // The queued handler runs when RecibeProductos opens this dialog. It fills t and encontradas
    // by reference, and they are read after RecibeProductos returns.
    desk.QueueDialog("trazarecepcion", [&](kit::Dialog& d) {
        app.cGlnDestino = QString::fromLatin1(kGln);
        desk.QueueFile(archivo);
        QElapsedTimer reloj;
        reloj.start();
        d.Button(4007)->click();
        // If the import button leaves a popup menu open, its first entry is triggered and the menu
        // closed; this is included in the import time.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu->actions().at(0)->trigger();
            menu->close();
        }
        t.importacion = double(reloj.nsecsElapsed()) / 1e6;
        reloj.restart();
        // The look-up is timed around the click alone, so the time covers only the work done
        // before click returns.
        d.Button(4010)->click();
        t.consulta = double(reloj.nsecsElapsed()) / 1e6;
        const kit::ListArrayModel* filas = d.ControlAs<kit::ListControl>(4002)->arrayModel();
        for (int i = 0; i < filas->rowCount(); ++i)
            encontradas += filas->cell(i, reception::kConfirmar).toBool();
    });
    reception::RecibeProductos();
    // A look-up that did not confirm every package is discarded, which fails the round.
    if (encontradas != kPaquetes) {
        std::fprintf(stderr, "look-up: %d of %d found\n", encontradas, kPaquetes);
        t.consulta = -1;
    }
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
    // The 1e300 start lets the first std::min take the measured value. A failed side gives -1,
    // which would win the min, but it also ends the rounds and main returns 1.
    double desnudo = 1e300, consulta = 1e300, importacion = 1e300, d = -1;
    Tiempos p;
    const bool bien = banco::Rondas(
        argc, argv,
        [&](const QString& carpeta) {
            d = LazoDesnudo(carpeta);
            desnudo = std::min(desnudo, d);
            return d >= 0;
        },
        [&](const QString& carpeta, int ronda) {
            p = Pantalla(carpeta, ronda);
            consulta = std::min(consulta, p.consulta);
            importacion = std::min(importacion, p.importacion);
            return p.consulta >= 0 && p.importacion >= 0;
        },
        [&](int ronda) {
            std::printf("round %d: bare %.1f look-up %.1f import %.1f\n", ronda, d, p.consulta, p.importacion);
        });
    if (!bien)
        return 1;
    std::printf("bare exchange loop, %d queries:  %.1f ms\n", kPaquetes, desnudo);
    std::printf("reception look-up, %d packages: %.1f ms\n", kPaquetes, consulta);
    std::printf("ratio look-up / bare loop: %.3f (goal < 1.2)\n", consulta / desnudo);
    // For example, a 250 ms import of 10,000 lines prints 25.00 ms per 1,000 lines.
    std::printf("import of the delivery file: %.2f ms per 1,000 lines\n", importacion * 1000.0 / kPaquetes);
    return 0;
}
