#pragma once
// The application state of bristane: the run's values, one object per run (one run is one process).
#include "reporter/RegistroVenta.h"
#include "service/Account.h"
#include "service/Conectar.h"

#include <QString>
#include <chrono>
#include <string>
#include <vector>

namespace reporter {

struct BristaneState {
    // Fixed at start.
    QString cCarpeta;  // folder of the request and reply copies
    QString cIniFile;  // <current drive>:\quorvane\Quorvane.ini
    QString cTabla;    // local path of MXTRAZA on the current drive
    QString cFechaHoy; // dd/mm/yyyy
    QString h_evento;  // HH:MM

    // Settings.
    QString cUrl;
    QString cUsuario;
    QString cPassword;
    QString cGlnPropio;
    QString cWsseUsuario;
    QString cWssePassword;
    QString cNamespace;
    platform::HttpLimits oLimitesHttp; // the caps from the settings; the time-outs as set here

    // oHttp and oXmlDoc, made once per run.
    service::ServiceObjects oObjetos;

    QChar cSeparador = u';';
    std::vector<RegistroVenta> aRegistros;

    // The record being reported.
    QString gtin;
    QString numero_serial;
    QString id_obra_social;
    QString nro_Asociado;
    QString n_factura;
    QString producto;

    std::string cXml;       // request text of the current record
    std::string cRespuesta; // reply text of the current record
    QString cNroTran;       // codigoTransaccion of the current reply
    QString cMsgError;      // error text of the current record
    QString cFallaEnvio;    // the send-failure alert of the current record
    QString cErrores;       // refusal list of the run
    std::string cRespuestas; // every reply of the run, in record order

    // How long a busy MXTRAZA (exclusive open elsewhere, append or row lock refused) is waited for.
    std::chrono::milliseconds nEsperaTabla{10000};

    service::ServiceAccount Cuenta() const;
};

} // namespace reporter
