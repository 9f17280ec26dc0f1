#pragma once
// A drive C in a temporary folder for bristane: the settings file, the back-office table and the
// service simulator, with the program's current folder and drive mapping pointed at it.
#include "MxtrazaFixture.h"
#include "simulator/Simulator.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

namespace fixture {

inline constexpr char kUsuario[] = "farmacia";
inline constexpr char kPassword[] = "clave&secreta";
inline constexpr char kGln[] = "7790000000017";
inline constexpr char kWsseUsuario[] = "wsuser";
inline constexpr char kWssePassword[] = "wspass";
inline constexpr char kNamespace[] = "http://service.pami.org.ar/";

class Entorno {
public:
    // Makes the folders (quorvane, meldorix), writes the settings with the simulator's address,
    // writes MXTRAZA with the given rows and starts the simulator.
    explicit Entorno(const std::vector<FilaMxtraza>& filas = {});
    ~Entorno(); // restores the current folder and the drive mapping

    bool Listo() const { return error_.isEmpty(); }
    QString Error() const { return error_; }

    QString Raiz() const { return dir_.path(); }
    QString Carpeta() const { return dir_.path() + "/quorvane"; }
    QString Tabla() const { return dir_.path() + "/meldorix/mxtraza.dbf"; }
    QString Ini() const { return Carpeta() + "/Quorvane.ini"; }
    // Makes this folder drive D (drive C another empty folder) with the current folder in D:\quorvane:
    // the copies then go to the root of D.
    void UsaUnidadD();
    QString CarpetaCopias() const { return carpetaCopias_.isEmpty() ? Carpeta() : carpetaCopias_; }
    // Rewrites the settings file with the given endpoint (the simulator's by default) and, when given,
    // more [Modo] lines (each ending with CR LF).
    void EscribeIni(const QString& url, const QString& modoExtra = {});

    tracesim::Simulator& Sim() { return *sim_; }
    // The pharmacy's password and the header's, both `clave`, in the settings file and the simulator.
    void Claves(const std::string& clave);
    // A unit in the pharmacy's stock: its dispensation is accepted.
    void EnStock(const std::string& gtin, const std::string& serie);

    std::vector<FilaMxtraza> Filas() const { return LeeMxtraza(Tabla()); }
    // A copy file of the folder, without its end byte; empty when missing. `existe` tells which.
    QByteArray Copia(const QString& nombre, bool* existe = nullptr) const;
    QByteArray CopiaCruda(const QString& nombre) const;
    // The environment a bristane process needs to see this drive.
    QStringList Variables() const;

private:
    QTemporaryDir dir_;
    QTemporaryDir otraC_;
    QString carpetaCopias_;
    std::unique_ptr<tracesim::Simulator> sim_;
    QString error_;
    QString clave_; // both passwords when set
    QString anteriorCarpeta_;
    QByteArray anteriorUnidades_;
    bool teniaUnidades_ = false;
};

// Runs bristane's main routine in this process with one argument (or none when `argumento` is null);
// sinDatosMs > 0 shortens the no-data limit of its exchanges.
int CorreBristane(const char* argumento, int esperaTablaMs = 10000, int sinDatosMs = 0);

} // namespace fixture
