#pragma once
// What every test of the reception screen needs: drive C in a temporary folder, the working folder
// C:\quorvane (the current folder) with the GLN directory and a settings file holding the own GLN,
// the service simulator on loopback with the pharmacy's account, the application state pointing at
// it, the resource library and a scripted desk.
#include "kit/ResourceLibrary.h"
#include "kit/ScriptedDesk.h"
#include "simulator/Simulator.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kit { class Dialog; class ListControl; class ListArrayModel; }

namespace prueba {

inline constexpr char kUsuario[] = "farmacia";
inline constexpr char kClave[] = "s3cr&to";
inline constexpr char kWsseUsuario[] = "wsuser";
inline constexpr char kWsseClave[] = "wsclave";
inline constexpr char kGln[] = "7790000000017";
inline constexpr char kGlnDrogueria[] = "7791000000014";
inline constexpr char kGtinEnalapril[] = "07798765000019";
inline constexpr char kFechaHoy[] = "14/12/2026";

class Recepcion {
public:
    Recepcion();
    ~Recepcion();

    bool Listo() const { return listo_; }
    QString Error() const { return error_; }
    QString Raiz() const { return raiz_.path(); }
    QString Carpeta() const;

    // A delivery of the wholesaler pending for the pharmacy; its transaction id.
    std::string Pendiente(const std::string& serie, const std::string& gtin = kGtinEnalapril);
    // A file under the root of drive C with these bytes; its path.
    QString Archivo(const QString& nombre, const QByteArray& contenido) const;
    // A copy file of the working folder: its bytes, or a null array when it does not exist.
    QByteArray Copia(const QString& nombre) const;

    tracesim::Simulator sim;
    kit::ScriptedDesk desk;

private:
    QTemporaryDir raiz_;
    kit::ResourceLibrary library_;
    std::unique_ptr<kit::DeskScope> scope_;
    QString anterior_;
    bool listo_ = false;
    QString error_;
};

// A line of the delivery file: 31 columns, the GTIN, a blank, the serial in 20 columns, and a tail.
QByteArray LineaEntrega(const QByteArray& gtin, const QByteArray& serie);
// A GS1 code as a scanner types it.
QString Codigo(const QString& serie, const QString& gtin = QString::fromLatin1(kGtinEnalapril));

// The screen's list and its rows.
kit::ListControl* Lista(kit::Dialog& d);
kit::ListArrayModel* Filas(kit::Dialog& d);
// Scans a code into field 4009 and runs its check as leaving the field would; the check's result.
bool Escanea(kit::Dialog& d, const QString& codigo);

} // namespace prueba
