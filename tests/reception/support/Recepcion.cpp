/*
 * Builds the reception workstation on Puesto: copies the GLN directory fixture and writes a
 * settings file with the own GLN into the working folder, seeds the simulator with the wholesaler
 * and its product, starts the workstation and installs a fresh shell::TVarPub. Each step returns
 * early once an error is recorded, leaving it in Error(). The free helpers add deliveries pending
 * in the simulator, write files under the root, build delivery-file lines and scanner codes, and
 * reach the dialog's list and code field.
 */
#include "support/Recepcion.h"

#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/ListArrayModel.h"
#include "kit/ListControl.h"
#include "shell/AppState.h"

#include <QDir>
#include <QFile>

namespace prueba {

Recepcion::Recepcion() : Puesto(QStringLiteral("quorvane"))
{
    // An error from the base constructor leaves the folder untouched and skips Arranca.
    if (!Error().isEmpty())
        return;
    const QString glns = Carpeta() + QStringLiteral("/GLNS.DBF");
    QFile::copy(QStringLiteral(QV_SOURCE_DIR "/tests/shell/fixtures/GLNS.DBF"), glns);
    // Gives the owner read and write access to the copied directory.
    QFile::setPermissions(glns, QFile::ReadOwner | QFile::WriteOwner);
    QFile ini(Carpeta() + QStringLiteral("/Quorvane.ini"));
    // The settings are written with CR LF line ends; a failed open or write records the reason
    // through Falla and stops before Arranca.
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[User]\r\ngln=7790000000017\r\n") < 0) {
        Falla(QStringLiteral("settings file not written"));
        return;
    }
    ini.close();
    sim.AddAgent({kGlnDrogueria, "DROGUERIA DEL SUR S.A."});
    sim.AddProduct({kGtinEnalapril, "ENALAPRIL 10", "30 COMPRIMIDOS", "COMPRIMIDO"});
    if (!Arranca())
        return;
    // Called before the new TVarPub is made and again in the destructor, so each fixture's set-up
    // is paired with a tear-down.
    shell::TVarPub::ForgetClass();
    shell::App().oApp = std::make_unique<shell::TVarPub>();
}

Recepcion::~Recepcion()
{
    shell::TVarPub::ForgetClass();
}

std::string Recepcion::Pendiente(const std::string& serie, const std::string& gtin)
{
    tracesim::Reception r;
    r.glnOrigen = kGlnDrogueria;
    r.glnDestino = kGln;
    r.gtin = gtin;
    r.serie = serie;
    r.vencimiento = "31/03/2028";
    r.nFactura = "A0001-00001234";
    r.fTransaccion = "01/12/2026";
    return sim.AddReception(r);
}

QString Recepcion::Archivo(const QString& nombre, const QByteArray& contenido) const
{
    const QString ruta = Raiz() + QLatin1Char('/') + nombre;
    QFile f(ruta);
    // The path is returned even when the file cannot be opened.
    if (f.open(QIODevice::WriteOnly))
        f.write(contenido);
    return ruta;
}

QByteArray LineaEntrega(const QByteArray& gtin, const QByteArray& serie)
{
    // left(31) trims the header text's trailing blanks to exactly 31 columns; GTIN and serial are
    // padded and cut to 14 and 20, so "ENA0001" becomes its 7 letters and 13 blanks.
    return QByteArray("0001 FACTURA A0001-00001234     ").left(31) + gtin.leftJustified(14, ' ', true) + ' '
        + serie.leftJustified(20, ' ', true) + "   1 ENALAPRIL 10 X 30";
}

QString Codigo(const QString& serie, const QString& gtin)
{
    // No separator between the elements: Codigo("ENA0001") is "01", the 14-digit GTIN, "21", then
    // "ENA0001".
    return QStringLiteral("01") + gtin + QStringLiteral("21") + serie;
}

kit::ListControl* Lista(kit::Dialog& d)
{
    return d.ControlAs<kit::ListControl>(4002);
}

kit::ListArrayModel* Filas(kit::Dialog& d)
{
    return Lista(d)->arrayModel();
}

bool Escanea(kit::Dialog& d, const QString& codigo)
{
    kit::EntryField* campo = d.Field(4009);
    campo->setText(codigo);
    // The check runs on the text just set, so its result reflects this code alone.
    return campo->RunCheck();
}

} // namespace prueba
