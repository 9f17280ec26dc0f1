#pragma once
// What every test of the sales screen needs: the workstation with \meldorix\mxtraza.dbf on drive C,
// the current folder at its root (the request and reply copies land there).
#include "support/Puesto.h"
#include "tables/Table.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <memory>

namespace kit { class Dialog; class ListControl; }

namespace prueba {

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

class Entorno : public Puesto {
public:
    // anchoNroTran: width of NROTRAN in the test table.
    explicit Entorno(int anchoNroTran = 20);

    QString RutaTabla() const;

    void Agrega(const QList<Venta>& ventas);
    Fila Lee(uint32_t recno) const;
    uint32_t Registros() const;
    // A shared open of the table by "another program", to hold a row's lock.
    std::unique_ptr<tables::Table> OtroPrograma() const;
    // A unit in the pharmacy's stock, so that its dispensation is accepted.
    void EnStock(const QString& gtin, const QString& serie);
};

// The sales screen's grid.
kit::ListControl* Grid(kit::Dialog& d);

// Request text lines: the envelope with either header, as a copy shows it (passwords masked).
QByteArray CabeceraSimple(const char* operacion, bool blancoTrasLinea3);
QByteArray CabeceraCompleta(const char* operacion);
QByteArray Cierre(const char* operacion, bool crlfFinal);

} // namespace prueba
