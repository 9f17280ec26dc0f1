/*
 * Keeps the program's single AppState, reached through App() and replaced whole by ResetApp,
 * together with the settings-file path that every TVarPub shares. ClassIniFile works the path out
 * once and copies it into each instance. LeeIni and EscribeIni make oApp when it is missing, and
 * LeeEstadoInicial always makes a new one, yet all of them use the same file.
 */
#include "shell/AppState.h"

#include "platform/Clock.h"
#include "platform/HttpLimitsIni.h"

#include <optional>

namespace shell {

namespace {

std::optional<QString>& ClassPath()
{
    // An optional, so that a path not yet computed can be told apart from one computed as empty.
    static std::optional<QString> path;
    return path;
}

std::unique_ptr<AppState>& Instance()
{
    static std::unique_ptr<AppState> app = std::make_unique<AppState>();
    return app;
}

} // namespace

const QString& TVarPub::ClassIniFile()
{
    if (!ClassPath())
        ClassPath() = platform::QuorvaneIniPath(platform::Drives::FromEnvironment());
    return *ClassPath();
}

void TVarPub::ForgetClass()
{
    ClassPath().reset();
}

void TVarPub::ForgetClass(const platform::Drives& drives)
{
    // The given drives decide the path at once, and the environment is not read again until
    // ForgetClass() clears it.
    ClassPath() = platform::QuorvaneIniPath(drives);
}

TVarPub::TVarPub()
    : Version(QString::fromLatin1(kVersion))
    , cIniFile(ClassIniFile())
{
}

AppState& App()
{
    return *Instance();
}

void ResetApp()
{
    // The old state is destroyed, so no reference taken from App() before the reset may be used
    // after it.
    Instance() = std::make_unique<AppState>();
}

service::ServiceAccount AppState::Cuenta() const
{
    service::ServiceAccount cuenta{cUrl.toStdString(),      cNamespace.toStdString(),   cUsuario.toStdString(),
                                   cPassword.toStdString(), cWsseUsuario.toStdString(), cWssePassword.toStdString(),
                                   oLimitesHttp};
    return cuenta;
}

QString LeeIni(const QString& section, const QString& key)
{
    AppState& app = App();
    if (!app.oApp)
        app.oApp = std::make_unique<TVarPub>();
    return platform::LeeIni(section, key, app.oApp->cIniFile);
}

bool EscribeIni(const QString& section, const QString& key, const platform::IniValue& value)
{
    AppState& app = App();
    if (!app.oApp)
        app.oApp = std::make_unique<TVarPub>();
    return platform::EscribeIni(section, key, value, app.oApp->cIniFile);
}

QString LeeEstadoInicial(AppState& app)
{
    app.oApp = std::make_unique<TVarPub>();
    app.lClaveOk = false;
    // Set once, in day/month/year form, and kept for the whole run.
    app.cFechaHoy = platform::Clock::Today().toString(QStringLiteral("dd/MM/yyyy"));
    const QString ini = app.oApp->cIniFile;
    app.cUrl = platform::LeeIni(QStringLiteral("Modo"), QStringLiteral("UrlProduccion"), ini);
    app.cWsseUsuario = platform::LeeIni(QStringLiteral("Modo"), QStringLiteral("WsseUsuario"), ini);
    app.cWssePassword = platform::LeeIni(QStringLiteral("Modo"), QStringLiteral("WssePassword"), ini);
    app.cNamespace = platform::LeeIni(QStringLiteral("Modo"), QStringLiteral("Namespace"), ini);
    app.cUsuario = platform::LeeIni(QStringLiteral("User"), QStringLiteral("Usuario"), ini);
    app.cPassword = platform::LeeIni(QStringLiteral("User"), QStringLiteral("Password"), ini);
    // The [User] Tipo text goes through platform::Val and is cast to int. The event filters treat
    // type 1 differently from the other types.
    app.nTipoAgente = static_cast<int>(platform::Val(platform::LeeIni(QStringLiteral("User"), QStringLiteral("Tipo"), ini)));
    app.cGlnPropio = platform::LeeIni(QStringLiteral("User"), QStringLiteral("gln"), ini);
    app.oLimitesHttp = platform::LeeLimitesHttp(ini);
    app.oCorreo = LeeServiciosCorreo(ini);
    const QString clean = platform::LeeIni(QStringLiteral("User"), QStringLiteral("clean"), ini);
    app.nIntentos = 0;
    return clean;
}

} // namespace shell
