#pragma once
// The application state of quorvane: every value more than one screen needs, held for the whole run
// in one object reached through shell::App().
#include "platform/Drives.h"
#include "platform/Settings.h"
#include "service/Account.h"
#include "service/Conectar.h"
#include "shell/ServiciosCorreo.h"
#include "tables/Session.h"

#include <QDate>
#include <QFont>
#include <QList>
#include <QBrush>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <memory>
#include <optional>

namespace shell {

// The application object: the program's version and the settings file's path. The path is computed
// when the class is first built (by the drives and the current folder of that moment) and is the same
// for every instance made afterwards.
class TVarPub {
public:
    TVarPub();
    QString Version;
    QString cIniFile;

    // Tests: the next instance computes the path again (from the environment, or with the given drives).
    static void ForgetClass();
    static void ForgetClass(const platform::Drives& drives);

private:
    static const QString& ClassIniFile();
};

inline constexpr char kVersion[] = "v. 1.06";

// A row of a list screen, read by position (columns 1..n at indexes 0..n-1).
using Fila = QVariantList;

struct AppState {
    // Application object and main window.
    std::unique_ptr<TVarPub> oApp;
    QPointer<QWidget> oWnd;

    // Settings read at start-up; they keep these values for the whole run.
    QString cUrl;
    QString cWsseUsuario;
    QString cWssePassword;
    QString cNamespace;
    QString cUsuario;
    QString cPassword;
    platform::HttpLimits oLimitesHttp; // time-outs and reply cap of the service exchange
    ServiciosCorreo oCorreo;           // the e-mail form's service presets and the SSL domains
    int nTipoAgente = 0;
    QString cGlnPropio;
    QString cFechaHoy; // dd/mm/yyyy at start-up, not renewed at midnight

    // Login and settings screen.
    int nIntentos = 0;
    bool lClaveOk = false;

    // Shared look: the main window's background brush and the two screen fonts.
    QBrush oFondo;
    QFont oFontBold;
    QFont oFontList;
    QPointer<QWidget> oMsgUrl;  // status-bar item showing cUrl
    QPointer<QWidget> oActiveX; // the manual viewer while it is shown

    // The work areas: every table the program opens (shared by default, rows marked deleted hidden).
    tables::Session tablas;

    // Service exchange: oHttp and oXmlDoc, made at the start of each service operation and released
    // at its end.
    service::ServiceObjects oServicio;
    QString cXml;
    QString cMsgError;

    // Controls of the one screen that is open (screens are modal); while the login strip is shown
    // oLabel is its prompt and oEdit its key field.
    QPointer<QWidget> oListado;
    QPointer<QWidget> oLabel;
    QPointer<QWidget> oEdit;

    // Lists of the screens.
    QStringList aEventos;  // event list entries (115 characters each)
    QStringList aMensajes; // result text per dispensation-table record

    // Request-field values, named after the request elements that carry them.
    QString f_evento;
    QString h_evento;
    QString gln_origen;
    QString gln_destino;
    QString n_transaccion;
    QString n_remito;
    QString n_factura;
    QString vencimiento;
    QString gtin;
    QString lote;
    QString numero_serial;
    QString id_obra_social;
    QString nro_Asociado;
    QString id_evento;
    QString id_motivo_devolucion;
    QString otro_motivo_devolucion;

    // Values of single screens.
    QString cGlnOrigen;
    QString cGlnDestino;
    QDate dFechaD;
    QDate dFechaH;
    int nPagina = 0;
    bool lFiltro = false;
    QString cResp;
    QString cTran;
    QPointer<QWidget> oGetResp;

    // The preview's export: whether the word processor can save PDF, once asked.
    std::optional<bool> lWordPdf;
    // The preview's e-mail: the SSL flag of the last send (true at start) and the open form's status text.
    bool lSSL = true;
    QPointer<QWidget> oEstadoEnvio;

    // The endpoint and accounts every request needs, from the values read at start-up.
    service::ServiceAccount Cuenta() const;
};

// The one application state of the program.
AppState& App();
// Tests: every value back to its start.
void ResetApp();

// The settings file of oApp.
QString LeeIni(const QString& section, const QString& key);
bool EscribeIni(const QString& section, const QString& key, const platform::IniValue& value);

// The start-up's state: oApp, lClaveOk, cFechaHoy, the settings in their order, nIntentos.
// Returns the stored [User] clean date text for the start-up tidy.
QString LeeEstadoInicial(AppState& app);

} // namespace shell
