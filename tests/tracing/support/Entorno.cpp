/*
 * Builds the workstation that the sales-screen tests run against and gives them ways to seed and
 * inspect the trace table. The constructor creates the meldorix folder and the table, registers a
 * product with the simulator, then calls Arranca. Agrega writes rows under an exclusive open, and
 * Lee, Registros and OtroPrograma open the same file shared. The free functions rebuild, byte for
 * byte, the SOAP envelope text that request copies contain, so tests can compare whole copies.
 */
#include "support/Entorno.h"

#include "kit/Dialog.h"
#include "kit/ListControl.h"
#include "mxtraza/MxTraza.h"
#include "shell/AppState.h"

#include <QDir>
#include <QFile>

namespace prueba {

namespace mx = mxtraza;

Entorno::Entorno(int anchoNroTran)
{
    // When the base already reports an error, nothing is created and the test is left to read
    // Error().
    if (!Error().isEmpty())
        return;
    QDir(Raiz()).mkpath(QStringLiteral("meldorix"));
    // Only the field named kNroTran gets the requested width; every other field keeps the length
    // MxTrazaFields gives it. For example, Entorno(10) yields a 10-character NROTRAN, and the
    // default of 20 pads "556" with 17 spaces.
    std::vector<tables::FieldDef> campos = mxtraza::MxTrazaFields();
    for (tables::FieldDef& campo : campos) {
        if (campo.name == QLatin1String(mx::kNroTran))
            campo.length = anchoNroTran;
    }
    tables::Table::Create(RutaTabla(), campos, tables::Format::FoxPro2);
    // The GTIN and name match the defaults of Venta, so rows added without a gtin refer to a
    // product the simulator knows.
    sim.AddProduct({"07795312002103", "IBUPROFENO 400", "20 COMPRIMIDOS", "COMPRIMIDO"});
    Arranca();
}

QString Entorno::RutaTabla() const
{
    return Raiz() + QStringLiteral("/meldorix/mxtraza");
}

// Rows are appended in list order, so the first sale becomes record 1 for Lee. The exclusive open
// is closed explicitly before the tests open the file again.
void Entorno::Agrega(const QList<Venta>& ventas)
{
    auto t = tables::Table::Open(RutaTabla(), tables::OpenMode::Exclusive);
    for (const Venta& v : ventas) {
        t->Append();
        t->Put(mx::kGtin, v.gtin);
        t->Put(mx::kNroSerie, v.serie);
        t->Put(mx::kProducto, v.producto);
        t->Put(mx::kCodOs, v.codos);
        t->Put(mx::kNroAf, v.nroaf);
        t->Put(mx::kNroTick, v.nrotick);
        t->Put(mx::kNroTran, v.nrotran);
        t->Put(mx::kDError, v.derror);
        t->Put(mx::kFechaOp, v.fecha);
        t->Put(mx::kHora, v.hora);
        t->Put(mx::kFlag, v.flag);
        t->Put(mx::kProcesada, v.procesada);
        t->Put(mx::kError, v.error);
        // Delete comes after all the Put calls, so a deleted row still carries its values and Lee
        // reports it with borrada set.
        if (v.borrada)
            t->Delete();
    }
    t->Close();
}

// hideDeleted is turned off so that deleted records can still be read. DERROR and the serial are
// trimmed of their fixed-width padding, while NROTRAN is returned as stored, padding included.
Fila Entorno::Lee(uint32_t recno) const
{
    tables::TableOptions opciones;
    opciones.hideDeleted = false;
    auto t = tables::Table::Open(RutaTabla(), tables::OpenMode::Shared, opciones);
    const tables::Record r = t->Read(recno);
    Fila f;
    f.flag = r.Get(mx::kFlag).toBool();
    f.nrotran = r.Get(mx::kNroTran).toString();
    f.derror = r.Get(mx::kDError).toString().trimmed();
    f.procesada = r.Get(mx::kProcesada).toBool();
    f.error = r.Get(mx::kError).toBool();
    f.borrada = r.Deleted();
    f.serie = r.Get(mx::kNroSerie).toString().trimmed();
    return f;
}

uint32_t Entorno::Registros() const
{
    // The shared open lives only until the end of this statement, so no handle stays open after
    // the count is taken.
    return tables::Table::Open(RutaTabla(), tables::OpenMode::Shared)->RecCount();
}

std::unique_ptr<tables::Table> Entorno::OtroPrograma() const
{
    // The caller owns the open. A lock taken through it lasts until the pointer is reset or
    // destroyed.
    return tables::Table::Open(RutaTabla(), tables::OpenMode::Shared);
}

void Entorno::EnStock(const QString& gtin, const QString& serie)
{
    // Registers one unit of the product in stock for kGln, with quantity "1" and a fixed expiry,
    // so that a later dispensation of that serial is accepted.
    sim.AddStock({kGln, gtin.toStdString(), serie.toStdString(), "1", "31/12/2028"});
}

kit::ListControl* Grid(kit::Dialog& d)
{
    // qobject_cast returns null if control 4002 is not a ListControl.
    return qobject_cast<kit::ListControl*>(d.Control(4002));
}

namespace {

const char kSoap[] = "http://schemas.xmlsoap.org/soap/envelope/";
const char kSecext[] = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
const char kUtility[] = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
const char kPasswordText[] =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText";

} // namespace

// Each line ends in CRLF, and the password is masked as asterisks, as the copies show it.
// blancoTrasLinea3 adds one space before the CRLF of the Security line. The body is left open at
// the operation element, ready for Cierre.
QByteArray CabeceraSimple(const char* operacion, bool blancoTrasLinea3)
{
    QByteArray t;
    t += QByteArray("<soap:Envelope xmlns:soap=\"") + kSoap + "\">\r\n";
    t += "<soap:Header>\r\n";
    t += QByteArray("<wsse:Security xmlns:wsse=\"") + kSecext + "\">" + (blancoTrasLinea3 ? " " : "") + "\r\n";
    t += QByteArray("<wsse:UsernameToken xmlns:wsu=\"") + kUtility + "\">\r\n";
    t += QByteArray("<wsse:Username>") + kWsseUsuario + "</wsse:Username>\r\n";
    t += "<wsse:Password>********</wsse:Password>\r\n";
    t += "</wsse:UsernameToken>\r\n</wsse:Security>\r\n</soap:Header>\r\n<soap:Body>\r\n";
    t += QByteArray("<ns1:") + operacion + " xmlns:ns1=\"" + kNamespace + "\">\r\n";
    return t;
}

// Differs from CabeceraSimple in three places: it adds mustUnderstand on Security, a wsu:Id on
// UsernameToken and a Type attribute on Password.
QByteArray CabeceraCompleta(const char* operacion)
{
    QByteArray t;
    t += QByteArray("<soap:Envelope xmlns:soap=\"") + kSoap + "\">\r\n";
    t += "<soap:Header>\r\n";
    t += QByteArray("<wsse:Security soap:mustUnderstand=\"1\" xmlns:wsse=\"") + kSecext + "\">\r\n";
    t += QByteArray("<wsse:UsernameToken wsu:Id=\"UsernameToken-2\" xmlns:wsu=\"") + kUtility + "\">\r\n";
    t += QByteArray("<wsse:Username>") + kWsseUsuario + "</wsse:Username>\r\n";
    t += QByteArray("<wsse:Password Type=\"") + kPasswordText + "\">********</wsse:Password>\r\n";
    t += "</wsse:UsernameToken>\r\n</wsse:Security>\r\n</soap:Header>\r\n<soap:Body>\r\n";
    t += QByteArray("<ns1:") + operacion + " xmlns:ns1=\"" + kNamespace + "\">\r\n";
    return t;
}

QByteArray Cierre(const char* operacion, bool crlfFinal)
{
    // Closes the operation, body and envelope in that order. It adds the optional CRLF and then
    // always appends the 0x1A byte that the copies end with.
    return QByteArray("</ns1:") + operacion + ">\r\n</soap:Body>\r\n</soap:Envelope>" + (crlfFinal ? "\r\n" : "")
        + "\x1A";
}

} // namespace prueba
