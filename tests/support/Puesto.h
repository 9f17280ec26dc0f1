#pragma once
// The workstation every screen test runs on: drive C in a temporary folder (QUORVANE_DRIVES), a
// current folder on it, the service simulator on loopback with the pharmacy's account, the
// application state pointing at it, the resource library and a scripted desk.
#include "kit/ResourceLibrary.h"
#include "kit/ScriptedDesk.h"
#include "simulator/Simulator.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace prueba {

inline constexpr char kUsuario[] = "farmacia";
inline constexpr char kClave[] = "s3cr&to";
inline constexpr char kWsseUsuario[] = "wsuser";
inline constexpr char kWsseClave[] = "wsclave";
inline constexpr char kGln[] = "7790000000017";
inline constexpr char kNamespace[] = "urn:test:traza";
inline constexpr char kFechaHoy[] = "14/12/2026";

class Puesto {
public:
    // `carpeta`: the current folder below the root of drive C, made when missing (empty: the root).
    explicit Puesto(const QString& carpeta = {});
    virtual ~Puesto();
    Puesto(const Puesto&) = delete;
    Puesto& operator=(const Puesto&) = delete;

    bool Listo() const { return listo_; }
    QString Error() const { return error_; }
    QString Raiz() const { return raiz_.path(); }
    QString Carpeta() const;

    // A file of the current folder (a request or reply copy): its bytes, a null array when it does
    // not exist.
    QByteArray Copia(const QString& nombre) const;
    // The pharmacy's password and the header's, both `clave`, for the program and the simulator.
    void Claves(const std::string& clave);

    tracesim::Simulator sim;
    kit::ScriptedDesk desk;

protected:
    // After the derived set-up has filled the drive and the simulator: starts the simulator, points
    // a fresh application state at it and puts the desk in place. False, with Error() set, when
    // anything failed.
    bool Arranca();
    void Falla(const QString& error) { error_ = error; }

private:
    QTemporaryDir raiz_;
    QString carpeta_;
    kit::ResourceLibrary library_;
    std::unique_ptr<kit::DeskScope> scope_;
    QString anterior_;
    bool listo_ = false;
    QString error_;
};

// The boxes shown so far with this title.
QList<kit::Box> BoxesTitled(const Puesto& puesto, const QString& titulo);

} // namespace prueba
