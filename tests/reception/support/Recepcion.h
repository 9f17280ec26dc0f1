#pragma once
// What every test of the reception screen needs: the workstation with the working folder
// C:\quorvane as the current folder, holding the GLN directory and a settings file with the own GLN;
// the wholesaler and its product known to the simulator.
#include "support/Puesto.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace kit { class Dialog; class ListControl; class ListArrayModel; }

namespace prueba {

inline constexpr char kGlnDrogueria[] = "7791000000014";
inline constexpr char kGtinEnalapril[] = "07798765000019";

class Recepcion : public Puesto {
public:
    Recepcion();
    ~Recepcion() override;

    // A delivery of the wholesaler pending for the pharmacy; its transaction id.
    std::string Pendiente(const std::string& serie, const std::string& gtin = kGtinEnalapril);
    // A file under the root of drive C with these bytes; its path.
    QString Archivo(const QString& nombre, const QByteArray& contenido) const;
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
