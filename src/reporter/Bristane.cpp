/*
 * Runs one bristane batch. FijaInicio fixes the folder, table and ini paths, today's date and the
 * event time. Then the service objects are made; if that fails, an alert has been shown and the
 * run ends. LeeSettings reads the ini, and each record of the argument is copied into the state's
 * current-record fields, sent through Trazar, and has its outcome recorded in MXTRAZA. Cierre
 * writes all replies to the copy file, shows either the error list or the finished box, and
 * releases the service objects. The exit code is 0 on every path.
 */
#include "reporter/Bristane.h"

#include "mxtraza/MxTraza.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Drives.h"
#include "platform/HttpLimitsIni.h"
#include "platform/Settings.h"
#include "reporter/ModuloCajas.h"
#include "reporter/RegistraMxtraza.h"
#include "reporter/Textos.h"
#include "reporter/Trazar.h"
#include "service/Copies.h"


namespace reporter {

namespace {

// On drive C the copies go to a local quorvane folder, elsewhere to the current root. The event
// time keeps hours and minutes: "14:05:33" becomes "14:05".
void FijaInicio(BristaneState& st)
{
    const platform::Drives drives = platform::Drives::FromEnvironment();
    st.cCarpeta = drives.CurrentIsC() ? drives.Local(QStringLiteral("C:\\quorvane")) : drives.CurrentRoot();
    st.cTabla = mxtraza::MxTrazaPath(drives.CurrentRoot());
    st.cIniFile = platform::BristaneIniPath(drives);
    const QDateTime ahora = platform::Clock::Now();
    st.cFechaHoy = ahora.date().toString(QStringLiteral("dd/MM/yyyy"));
    st.h_evento = ahora.time().toString(QStringLiteral("HH:mm:ss")).left(5);
}

// Clears the run's replies, refusals and records, so each run starts empty.
void LeeSettings(BristaneState& st)
{
    st.cRespuestas.clear();
    st.cErrores.clear();
    st.aRegistros.clear();
    st.cSeparador = u';';
    auto lee = [&](const char* seccion, const char* clave) {
        return platform::LeeIni(QString::fromLatin1(seccion), QString::fromLatin1(clave), st.cIniFile);
    };
    st.cUrl = lee("Modo", "UrlProduccion");
    st.cUsuario = lee("User", "Usuario");
    st.cPassword = lee("User", "Password");
    st.cGlnPropio = lee("User", "gln");
    st.cWsseUsuario = lee("Modo", "WsseUsuario");
    st.cWssePassword = lee("Modo", "WssePassword");
    st.cNamespace = lee("Modo", "Namespace");
    const platform::HttpLimits topes = platform::LeeLimitesHttp(st.cIniFile);
    st.oLimitesHttp.maxReply = topes.maxReply;
    st.oLimitesHttp.total = topes.total;
}

// Trazar and RegistraResultado read the current record from these state fields, so each record
// must be copied in first.
void CopiaRegistro(BristaneState& st, const RegistroVenta& r)
{
    st.gtin = r.gtin;
    st.numero_serial = r.numero_serial;
    st.id_obra_social = r.id_obra_social;
    st.nro_Asociado = r.nro_Asociado;
    st.n_factura = r.n_factura;
    st.producto = r.producto;
}

// Only a result that could not be written shows a box; SinFila (no row found for an informed
// package) is silent.
void RegistraOAvisa(BristaneState& st, Cajas& cajas, bool informado)
{
    const ResultadoRegistro r = RegistraResultado(st, informado);
    if (r.estado == EstadoRegistro::NoEscrito)
        cajas.Muestra(TipoCaja::Alerta, TextoSinRegistro(st, informado, r.detalle), kTituloSinRegistro);
}

void Cierre(BristaneState& st, Cajas& cajas)
{
    service::WriteCopy(st.cCarpeta.toStdString(), kCopiaReply.toStdString(), st.cRespuestas);
    if (!st.cErrores.isEmpty()) {
        st.cErrores += kCierreErrores;
        cajas.Muestra(TipoCaja::Alerta, st.cErrores, kTituloErrores);
    } else {
        cajas.Muestra(TipoCaja::Informacion, kMsgFinalizado, kTituloAviso);
    }
    st.oObjetos.Release();
}

} // namespace

// Bytes that are not valid UTF-8 are read as Windows-1252 and converted.
QString LeeArgumento(const char* argumento)
{
    const QByteArrayView bytes(argumento);
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    return QString::fromStdString(platform::Cp1252ToUtf8(std::string_view(bytes.data(), size_t(bytes.size()))));
}

namespace {

int Corre(BristaneState& st, Cajas& cajas, const QString& argumento)
{
    FijaInicio(st);
    service::AlertBox alerta = [&cajas](const std::string& texto, const std::string& titulo) {
        cajas.Muestra(TipoCaja::Atencion, QString::fromStdString(texto), QString::fromStdString(titulo));
    };
    if (!service::Conectar(st.oObjetos, alerta))
        return 0;
    LeeSettings(st);
    st.aRegistros = LeeRegistros(argumento, st.cSeparador);
    for (const RegistroVenta& registro : st.aRegistros) {
        CopiaRegistro(st, registro);
        const ResultadoTraza resultado = Trazar(st);
        // A send failure shows its alert, but the record is still written to MXTRAZA, as not
        // informed.
        if (resultado == ResultadoTraza::FalloEnvio || resultado == ResultadoTraza::NoEnviado)
            cajas.Muestra(TipoCaja::Alerta, st.cFallaEnvio, kTituloErrorInternet);
        RegistraOAvisa(st, cajas, resultado == ResultadoTraza::Informado);
    }
    Cierre(st, cajas);
    return 0;
}

} // namespace

// A missing or empty first argument returns before FijaInicio, so nothing is read, connected or
// shown.
int Main(BristaneState& st, Cajas& cajas, int argc, char** argv)
{
    if (argc < 2 || EsVacio(argv[1]))
        return 0;
    return Corre(st, cajas, LeeArgumento(argv[1]));
}

int Main(int argc, char** argv)
{
    BristaneState st;
    // With no argv[0], ModuloCajas falls back to the name "bristane".
    ModuloCajas cajas(argc > 0 ? argv[0] : nullptr);
    return Main(st, cajas, argc, argv);
}

} // namespace reporter
