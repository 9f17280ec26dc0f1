/*
 * Sets up what the screen benches share: a resource library loaded from the build folder, a
 * simulator started with the pharmacy's account plus whatever the caller seeds, an application
 * state reset and aimed at an account, and a loop that alternates the bare side and the screen
 * side over one temporary folder.
 */
#include "Banco.h"

#include "shell/AppState.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace banco {

std::unique_ptr<kit::ResourceLibrary> Recursos()
{
    auto biblioteca = std::make_unique<kit::ResourceLibrary>(QStringLiteral(QV_BINARY_DIR "/quorvane.rcc"));
    if (!biblioteca->Load()) {
        std::fprintf(stderr, "%s\n", qPrintable(biblioteca->ErrorText()));
        return nullptr;
    }
    return biblioteca;
}

service::ServiceAccount Cuenta(const std::string& url)
{
    // The credentials here match the ones Simulador registers (wsuser/wsclave for WS-Security,
    // farmacia/clave for the account).
    return {url, "urn:bench:traza", "farmacia", "clave", "wsuser", "wsclave", {}};
}

std::unique_ptr<tracesim::Simulator> Simulador(const std::function<void(tracesim::Simulator&)>& carga)
{
    auto sim = std::make_unique<tracesim::Simulator>();
    sim->SetWsseAccount("wsuser", "wsclave");
    sim->AddAccount({"farmacia", "clave", kGln, "FARMACIA"});
    // The caller's seeding runs before Start, so everything it adds is in place before the
    // simulator serves.
    carga(*sim);
    std::string error;
    if (!sim->Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return nullptr;
    }
    return sim;
}

void EstadoHacia(const service::ServiceAccount& cuenta)
{
    // Resetting first keeps fields from an earlier round from leaking into this one.
    shell::ResetApp();
    shell::AppState& app = shell::App();
    app.cUrl = QString::fromStdString(cuenta.cUrl);
    app.cNamespace = QString::fromStdString(cuenta.cNamespace);
    app.cUsuario = QString::fromStdString(cuenta.cUsuario);
    app.cPassword = QString::fromStdString(cuenta.cPassword);
    app.cWsseUsuario = QString::fromStdString(cuenta.cWsseUsuario);
    app.cWssePassword = QString::fromStdString(cuenta.cWssePassword);
    app.cGlnPropio = QString::fromLatin1(kGln);
    app.cFechaHoy = QStringLiteral("14/12/2026");
}

bool Rondas(int argc, char** argv, const std::function<bool(const QString& carpeta)>& desnudo,
            const std::function<bool(const QString& carpeta, int ronda)>& pantalla,
            const std::function<void(int ronda)>& informe, int porDefecto)
{
    // A first argument that is zero, negative or not a number still gives one round: atoi yields 0
    // or less, and max lifts it to 1.
    const int rondas = argc > 1 ? std::max(1, std::atoi(argv[1])) : porDefecto;
    QTemporaryDir temporal;
    const QString carpeta = temporal.path();
    const QString anterior = QDir::currentPath();
    bool bien = true;
    for (int ronda = 1; bien && ronda <= rondas; ++ronda) {
        // Odd rounds run the bare side first and even rounds run the screen first. Because of &&,
        // a failing first side skips the second, and the loop stops, but informe still reports
        // that round.
        bien = ronda % 2 ? desnudo(carpeta) && pantalla(carpeta, ronda) : pantalla(carpeta, ronda) && desnudo(carpeta);
        informe(ronda);
    }
    // The screen side may change the current folder into the temporary one (the reception bench
    // does), so it is restored before the folder is removed.
    QDir::setCurrent(anterior);
    return bien;
}

} // namespace banco
