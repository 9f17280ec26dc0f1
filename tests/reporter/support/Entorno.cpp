/*
 * Builds a throwaway drive for running bristane in tests. The constructor lays out the folders and
 * the table in a temporary directory, configures and starts the service simulator, and writes the
 * settings file with the simulator's address. Only then does it repoint the process's current
 * folder and the QUORVANE_DRIVES mapping, which the destructor puts back. A setup failure is left
 * in error_ and ends construction early, so callers check Listo() first. Claves and EscribeIni
 * rewrite the settings file in place, and the copy readers look in CarpetaCopias, which UsaUnidadD
 * moves to the root of drive D.
 */
#include "Entorno.h"

#include "reporter/Bristane.h"
#include "reporter/cajas/CajasKit.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace fixture {

Entorno::Entorno(const std::vector<FilaMxtraza>& filas)
{
    // An early return here leaves anteriorCarpeta_ empty, so the destructor does not change the
    // current folder.
    if (!dir_.isValid()) {
        error_ = "no temporary folder";
        return;
    }
    QDir raiz(dir_.path());
    raiz.mkpath("quorvane");
    raiz.mkpath("meldorix");
    CreaMxtraza(Tabla(), filas);

    sim_ = std::make_unique<tracesim::Simulator>();
    sim_->SetWsseAccount(kWsseUsuario, kWssePassword);
    sim_->SetNamespace(kNamespace);
    sim_->AddAccount({kUsuario, kPassword, kGln, "FARMACIA CENTRAL"});
    std::string error;
    // A start failure puts the simulator's message in error_ and skips writing the settings file
    // and redirecting the process.
    if (!sim_->Start(&error)) {
        error_ = QString::fromStdString(error);
        return;
    }
    EscribeIni(QString::fromStdString(sim_->Url()));

    // The old folder and mapping are saved only after setup has succeeded. Whether the variable
    // existed is kept apart from its value, so the destructor can tell an unset variable from an
    // empty one.
    anteriorCarpeta_ = QDir::currentPath();
    teniaUnidades_ = qEnvironmentVariableIsSet("QUORVANE_DRIVES");
    anteriorUnidades_ = qgetenv("QUORVANE_DRIVES");
    // With the mapping "C=" followed by the temporary path, drive C resolves to the temporary
    // folder.
    qputenv("QUORVANE_DRIVES", ("C=" + dir_.path()).toUtf8());
    QDir::setCurrent(dir_.path());
}

Entorno::~Entorno()
{
    if (!anteriorCarpeta_.isEmpty())
        QDir::setCurrent(anteriorCarpeta_);
    if (teniaUnidades_)
        qputenv("QUORVANE_DRIVES", anteriorUnidades_);
    else
        qunsetenv("QUORVANE_DRIVES");
}

void Entorno::UsaUnidadD()
{
    // Entries are joined with ':'. C goes to the empty otraC_ folder and D to dir_, so a drive-C
    // path no longer reaches the test's files.
    qputenv("QUORVANE_DRIVES", ("C=" + otraC_.path() + ":D=" + dir_.path()).toUtf8());
    QDir::setCurrent(Carpeta());
    // Copies are then read from the root of dir_ rather than from the quorvane folder.
    carpetaCopias_ = dir_.path();
}

void Entorno::EscribeIni(const QString& url, const QString& modoExtra)
{
    QFile ini(Ini());
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error_ = "cannot write " + Ini();
        return;
    }
    // Lines end in CR LF. Once clave_ is set, it stands in for both the WSSE password and the
    // pharmacy password.
    const QString texto = QStringLiteral("[Modo]\r\nUrlProduccion=%1\r\nWsseUsuario=%2\r\nWssePassword=%3\r\n"
                                         "Namespace=%4\r\n[User]\r\nUsuario=%5\r\nPassword=%6\r\ngln=%7\r\n")
                              .arg(url, kWsseUsuario, clave_.isEmpty() ? kWssePassword : clave_, kNamespace,
                                   kUsuario, clave_.isEmpty() ? kPassword : clave_, kGln);
    // modoExtra is inserted just before "[User]", so its lines close the [Modo] section. With an
    // empty modoExtra the replace changes nothing. The text is written as Latin-1.
    ini.write(QString(texto).replace(QStringLiteral("[User]"), modoExtra + QStringLiteral("[User]")).toLatin1());
}

void Entorno::Claves(const std::string& clave)
{
    clave_ = QString::fromStdString(clave);
    // The simulator's accounts take the new password before the settings file is rewritten, so
    // both sides use the same password.
    sim_->SetWsseAccount(kWsseUsuario, clave);
    sim_->AddAccount({kUsuario, clave, kGln, "FARMACIA CENTRAL"});
    EscribeIni(QString::fromStdString(sim_->Url()));
}

void Entorno::EnStock(const std::string& gtin, const std::string& serie)
{
    sim_->AddStock({kGln, gtin, serie, "1", ""});
}

QByteArray Entorno::CopiaCruda(const QString& nombre) const
{
    QFile file(CarpetaCopias() + "/" + nombre);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray Entorno::Copia(const QString& nombre, bool* existe) const
{
    const bool hay = QFile::exists(CarpetaCopias() + "/" + nombre);
    if (existe)
        *existe = hay;
    QByteArray bytes = CopiaCruda(nombre);
    // Only one trailing 0x1A byte is removed. CopiaCruda returns the file with that byte kept.
    if (bytes.endsWith('\x1A'))
        bytes.chop(1);
    return bytes;
}

QStringList Entorno::Variables() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The current mapping, including any change made by UsaUnidadD, overrides the system snapshot.
    // The offscreen platform lets the child process run without a display.
    env.insert("QUORVANE_DRIVES", QString::fromUtf8(qgetenv("QUORVANE_DRIVES")));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env.toStringList();
}

int CorreBristane(const char* argumento, int esperaTablaMs, int sinDatosMs)
{
    reporter::BristaneState st;
    st.nEsperaTabla = std::chrono::milliseconds(esperaTablaMs);
    // Zero or a negative value keeps the state's default idle limit.
    if (sinDatosMs > 0)
        st.oLimitesHttp.idle = std::chrono::milliseconds(sinDatosMs);
    char programa[] = "bristane";
    // argv needs mutable char pointers, so the argument is copied into a local string. argc is 2
    // with an argument and 1 without, and argv stays null-terminated either way.
    std::string copia = argumento ? argumento : "";
    char* argv[] = {programa, copia.data(), nullptr};
    reporter::CajasKit cajas; // the kit's desk in force answers them
    return reporter::Main(st, cajas, argumento ? 2 : 1, argv);
}

} // namespace fixture
