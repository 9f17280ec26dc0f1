/*
 * A disposable workstation for screen tests. Drive C is mapped to a temporary folder, the current
 * directory is moved into it, and the simulator gets the test accounts. The constructor only
 * prepares; a derived set-up fills the drive and the simulator, then calls Arranca. Arranca starts
 * the simulator, resets the application state to point at it, and puts the scripted desk in scope.
 * The destructor undoes these steps in reverse order.
 */
#include "support/Puesto.h"

#include "shell/AppState.h"

#include <QDir>
#include <QFile>

namespace prueba {

Puesto::Puesto(const QString& carpeta) : carpeta_(carpeta), library_(QStringLiteral(QV_BINARY_DIR "/quorvane.rcc"))
{
    // On failure the error is recorded and nothing else is changed: no environment variable, no
    // current directory.
    if (!raiz_.isValid() || !library_.Load()) {
        error_ = QStringLiteral("no temporary folder or resource library: ") + library_.ErrorText();
        return;
    }
    // The drive map points letter C at the temporary root.
    qputenv("QUORVANE_DRIVES", ("C=" + raiz_.path()).toUtf8());
    QDir(raiz_.path()).mkpath(Carpeta());
    // The previous directory is saved so the destructor can restore it; it stays empty when the
    // constructor stopped early.
    anterior_ = QDir::currentPath();
    QDir::setCurrent(Carpeta());
    sim.SetWsseAccount(kWsseUsuario, kWsseClave);
    sim.AddAccount({kUsuario, kClave, kGln, "FARMACIA DE PRUEBA"});
}

Puesto::~Puesto()
{
    // The desk scope is released first, while the simulator and application state it may refer to
    // still exist.
    scope_.reset();
    sim.Stop();
    shell::ResetApp();
    if (!anterior_.isEmpty())
        QDir::setCurrent(anterior_);
    qunsetenv("QUORVANE_DRIVES");
}

QString Puesto::Carpeta() const
{
    // With an empty `carpeta` the current folder is the root itself; otherwise, for example,
    // "<root>/datos".
    return carpeta_.isEmpty() ? raiz_.path() : raiz_.path() + QLatin1Char('/') + carpeta_;
}

bool Puesto::Arranca()
{
    // A constructor failure makes Arranca fail at once with that error.
    if (!error_.isEmpty())
        return false;
    std::string error;
    if (!sim.Start(&error)) {
        error_ = QString::fromStdString(error);
        return false;
    }
    // The state is reset before it is filled, so nothing from an earlier test survives.
    shell::ResetApp();
    shell::AppState& app = shell::App();
    app.cUrl = QString::fromStdString(sim.Url());
    app.cNamespace = kNamespace;
    app.cUsuario = kUsuario;
    app.cPassword = kClave;
    app.cWsseUsuario = kWsseUsuario;
    app.cWssePassword = kWsseClave;
    app.cGlnPropio = kGln;
    app.cFechaHoy = kFechaHoy;
    // The desk is put in place last, once the state is complete; only then is the workstation
    // ready.
    scope_ = std::make_unique<kit::DeskScope>(desk);
    listo_ = true;
    return true;
}

QByteArray Puesto::Copia(const QString& nombre) const
{
    QFile archivo(Carpeta() + QLatin1Char('/') + nombre);
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    QByteArray datos = archivo.readAll();
    // Reading may yield a null array for an empty file, so it is replaced by a non-null empty one.
    // isNull() is then true only for a missing or unreadable file.
    return datos.isNull() ? QByteArray("") : datos;
}

void Puesto::Claves(const std::string& clave)
{
    // The simulator's accounts and the application's passwords are changed together, so the next
    // request authenticates with the new password.
    sim.SetWsseAccount(kWsseUsuario, clave);
    sim.AddAccount({kUsuario, clave, kGln, "FARMACIA DE PRUEBA"});
    shell::App().cPassword = QString::fromStdString(clave);
    shell::App().cWssePassword = QString::fromStdString(clave);
}

QList<kit::Box> BoxesTitled(const Puesto& puesto, const QString& titulo)
{
    QList<kit::Box> found;
    // Titles are matched exactly, case included.
    for (const kit::Box& b : puesto.desk.Boxes())
        if (b.title == titulo)
            found << b;
    return found;
}

} // namespace prueba
