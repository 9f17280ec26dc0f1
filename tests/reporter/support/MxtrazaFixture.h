#pragma once
#include <QByteArray>
#include <QDate>
#include <QString>
#include <memory>
#include <vector>

namespace tables { class Table; }

namespace fixture {

// One row of a back-office dispensation table as the tests write and read it, straight from the file bytes.
struct FilaMxtraza {
    bool borrada = false;
    QString gtin, nroserie, producto;
    QDate fechaop;
    QString hora, nrotick, codos, nroaf;
    bool procesada = false, flag = false, error = false;
    QString derror, nrotran, coment;
};

// Field widths of the test table.
inline constexpr int kAnchoProducto = 40;
inline constexpr int kAnchoDerror = 100;
inline constexpr int kAnchoNroTran = 15;

// Writes a FoxPro 2 table (version 0x03, Windows-1252) with the back-office fields and the given rows.
void CreaMxtraza(const QString& ruta, const std::vector<FilaMxtraza>& filas);

// The table held by another program: opened exclusively, or shared with its first row locked.
// Null when that row's lock is refused.
std::unique_ptr<tables::Table> OtroPrograma(const QString& ruta, bool exclusiva);

// The bytes of a file (empty when it is missing), and a file written with the given bytes.
QByteArray LeeArchivo(const QString& ruta);
void EscribeArchivo(const QString& ruta, const QByteArray& bytes);

// Reads every row, deleted ones included, in file order. Text fields come back with trailing blanks removed.
std::vector<FilaMxtraza> LeeMxtraza(const QString& ruta);

} // namespace fixture
