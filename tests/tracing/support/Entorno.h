#pragma once
// What every test of the sales screen needs: a drive C in a temporary folder holding
// \meldorix\mxtraza.dbf, the current folder there (the request and reply copies land in it), the
// service simulator on loopback with the pharmacy's account, the application state pointing at it,
// the resource library and a scripted desk.
#include "kit/ResourceLibrary.h"
#include "kit/ScriptedDesk.h"
#include "simulator/Simulator.h"
#include "tables/Table.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kit { class Dialog; class ListControl; }

namespace prueba {

inline constexpr char kUsuario[] = "farmacia";
inline constexpr char kClave[] = "s3cr&to";
inline constexpr char kWsseUsuario[] = "wsuser";
inline constexpr char kWsseClave[] = "wsclave";
inline constexpr char kGln[] = "7790000000017";
inline constexpr char kNamespace[] = "urn:test:traza";
inline constexpr char kFechaHoy[] = "14/12/2026";

struct Venta {
    QString gtin = QStringLiteral("07795312002103");
    QString serie;
    QString producto = QStringLiteral("IBUPROFENO 400");
    QString codos;
    QString nroaf;
    QString nrotick;
    QString nrotran;
    QString derror;
    QDate fecha = QDate(2026, 12, 10);
    QString hora = QStringLiteral("10:30");
    bool flag = false;
    bool procesada = false;
    bool error = false;
    bool borrada = false;
};

// One row as read back from the file.
struct Fila {
    bool flag = false;
    QString nrotran;
    QString derror;
    bool procesada = false;
    bool error = false;
    bool borrada = false;
    QString serie;
};

class Entorno {
public:
    // anchoNroTran: width of NROTRAN in the test table.
    explicit Entorno(int anchoNroTran = 20);
    ~Entorno();

    bool Listo() const { return listo_; }
    QString Error() const { return error_; }
    QString Carpeta() const { return dir_.path(); }
    QString RutaTabla() const;

    void Agrega(const QList<Venta>& ventas);
    Fila Lee(uint32_t recno) const;
    uint32_t Registros() const;
    // A shared open of the table by "another program", to hold a row's lock.
    std::unique_ptr<tables::Table> OtroPrograma() const;
    // A unit in the pharmacy's stock, so that its dispensation is accepted.
    void EnStock(const QString& gtin, const QString& serie);

    // A copy file: its bytes, or a null array when it does not exist.
    QByteArray Copia(const QString& nombre) const;

    tracesim::Simulator sim;
    kit::ScriptedDesk desk;

private:
    QTemporaryDir dir_;
    kit::ResourceLibrary library_;
    std::unique_ptr<kit::DeskScope> scope_;
    QString anterior_;
    bool listo_ = false;
    QString error_;
};

// The boxes shown so far with this title.
QList<kit::Box> BoxesTitled(const Entorno& e, const QString& titulo);
// The sales screen's grid.
kit::ListControl* Grid(kit::Dialog& d);

// Request text lines: the envelope with either header, as a copy shows it (passwords masked).
QByteArray CabeceraSimple(const char* operacion, bool blancoTrasLinea3);
QByteArray CabeceraCompleta(const char* operacion);
QByteArray Cierre(const char* operacion, bool crlfFinal);

} // namespace prueba
