#pragma once
// What the screen benches share: the pharmacy at a simulator on loopback, the application state
// pointing at it, and the rounds that compare a screen with the bare exchange loop.
#include "kit/ResourceLibrary.h"
#include "service/Account.h"
#include "simulator/Simulator.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>

namespace banco {

inline constexpr char kGln[] = "7790000000017";

// quorvane's resource library, loaded; null (the cause printed) when it cannot be.
std::unique_ptr<kit::ResourceLibrary> Recursos();

// The pharmacy's account at the simulator on `url`.
service::ServiceAccount Cuenta(const std::string& url);
// A simulator with the pharmacy's account and what `carga` adds, started; null (the cause printed)
// when it does not start.
std::unique_ptr<tracesim::Simulator> Simulador(const std::function<void(tracesim::Simulator&)>& carga);
// A fresh application state pointing at `cuenta`, with the pharmacy's GLN and a fixed today.
void EstadoHacia(const service::ServiceAccount& cuenta);

// The rounds the first argument asks for (`porDefecto` without one) of the bare loop and of the screen, each
// round starting with the other side, so that neither always gets the warmer machine; both work in a
// temporary folder (the current folder is restored at the end); `informe` after each round. False as
// soon as a side fails.
bool Rondas(int argc, char** argv, const std::function<bool(const QString& carpeta)>& desnudo,
            const std::function<bool(const QString& carpeta, int ronda)>& pantalla,
            const std::function<void(int ronda)>& informe, int porDefecto = 3);

} // namespace banco
