#include "support/Recepcion.h"

#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/ListArrayModel.h"
#include "kit/ListControl.h"
#include "shell/AppState.h"

#include <QDir>
#include <QFile>

namespace prueba {

Recepcion::Recepcion() : library_(QStringLiteral(QV_BINARY_DIR "/quorvane.rcc"))
{
    if (!raiz_.isValid() || !library_.Load()) {
        error_ = QStringLiteral("no temporary folder or resource library: ") + library_.ErrorText();
        return;
    }
    qputenv("QUORVANE_DRIVES", ("C=" + raiz_.path()).toUtf8());
    QDir(raiz_.path()).mkpath(QStringLiteral("quorvane"));
    const QString glns = Carpeta() + QStringLiteral("/GLNS.DBF");
    QFile::copy(QStringLiteral(QV_SOURCE_DIR "/tests/shell/fixtures/GLNS.DBF"), glns);
    QFile::setPermissions(glns, QFile::ReadOwner | QFile::WriteOwner);
    QFile ini(Carpeta() + QStringLiteral("/Quorvane.ini"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[User]\r\ngln=7790000000017\r\n") < 0) {
        error_ = QStringLiteral("settings file not written");
        return;
    }
    ini.close();
    anterior_ = QDir::currentPath();
    QDir::setCurrent(Carpeta());

    sim.SetWsseAccount(kWsseUsuario, kWsseClave);
    sim.AddAccount({kUsuario, kClave, kGln, "FARMACIA DE PRUEBA"});
    sim.AddAgent({kGlnDrogueria, "DROGUERIA DEL SUR S.A."});
    sim.AddProduct({kGtinEnalapril, "ENALAPRIL 10", "30 COMPRIMIDOS", "COMPRIMIDO"});
    std::string error;
    if (!sim.Start(&error)) {
        error_ = QString::fromStdString(error);
        return;
    }

    shell::ResetApp();
    shell::TVarPub::ForgetClass();
    shell::AppState& app = shell::App();
    app.oApp = std::make_unique<shell::TVarPub>();
    app.cUrl = QString::fromStdString(sim.Url());
    app.cNamespace = QStringLiteral("urn:test:traza");
    app.cUsuario = kUsuario;
    app.cPassword = kClave;
    app.cWsseUsuario = kWsseUsuario;
    app.cWssePassword = kWsseClave;
    app.cGlnPropio = kGln;
    app.cFechaHoy = kFechaHoy;

    scope_ = std::make_unique<kit::DeskScope>(desk);
    listo_ = true;
}

Recepcion::~Recepcion()
{
    scope_.reset();
    sim.Stop();
    shell::ResetApp();
    if (!anterior_.isEmpty())
        QDir::setCurrent(anterior_);
    qunsetenv("QUORVANE_DRIVES");
    shell::TVarPub::ForgetClass();
}

QString Recepcion::Carpeta() const
{
    return raiz_.path() + QStringLiteral("/quorvane");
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
    const QString ruta = raiz_.path() + QLatin1Char('/') + nombre;
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly))
        f.write(contenido);
    return ruta;
}

QByteArray Recepcion::Copia(const QString& nombre) const
{
    QFile f(Carpeta() + QLatin1Char('/') + nombre);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray LineaEntrega(const QByteArray& gtin, const QByteArray& serie)
{
    return QByteArray("0001 FACTURA A0001-00001234     ").left(31) + gtin.leftJustified(14, ' ', true) + ' '
        + serie.leftJustified(20, ' ', true) + "   1 ENALAPRIL 10 X 30";
}

QString Codigo(const QString& serie, const QString& gtin)
{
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
    return campo->RunCheck();
}

} // namespace prueba
