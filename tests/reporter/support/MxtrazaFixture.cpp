/*
 * Writes and reads the back-office dispensation table as raw dBase bytes, without going through
 * the table engine under test. When writing, one field list (Campos) drives both the header
 * descriptors and the record layout. When reading, the layout comes from the file's own
 * descriptors instead. Each record is a deletion byte followed by fixed-width fields: logicals as
 * T or F, dates as yyyyMMdd, and text converted to Windows-1252 and padded with spaces. The
 * written file ends with one 0x1A byte.
 */
#include "MxtrazaFixture.h"

#include "platform/Cp1252.h"
#include "tables/Table.h"

#include <QFile>
#include <stdexcept>
#include <cstring>
#include <string>

namespace fixture {

namespace {

// A field's name, dBase type letter and width in bytes. The name must fit the 11-byte name slot of
// a descriptor.
struct Campo {
    const char* nombre;
    char tipo;
    int ancho;
};

const std::vector<Campo>& Campos()
{
    static const std::vector<Campo> campos = {
        {"FLAG", 'L', 1},         {"NROTRAN", 'C', kAnchoNroTran}, {"FECHAOP", 'D', 8},
        {"HORA", 'C', 5},         {"GTIN", 'C', 14},               {"NROSERIE", 'C', 20},
        {"PRODUCTO", 'C', kAnchoProducto}, {"CODOS", 'C', 10},     {"NROAF", 'C', 20},
        {"NROTICK", 'C', 15},     {"DERROR", 'C', kAnchoDerror},   {"COMENT", 'C', 30},
        {"PROCESADA", 'L', 1},    {"ERROR", 'L', 1},
    };
    return campos;
}

// Adds one byte for the deletion flag to the field widths: 1 + 280 = 281 bytes per record with the
// widths listed above.
int LargoFila()
{
    int largo = 1;
    for (const Campo& c : Campos())
        largo += c.ancho;
    return largo;
}

// Stores the low `bytes` bytes of v, least significant first. For example, 0x0119 in 2 bytes
// becomes 0x19 followed by 0x01.
void PutLe(std::string& s, size_t pos, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s[pos + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Reads the value back from the same byte order PutLe uses.
uint32_t GetLe(const std::string& s, size_t pos, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(s[pos + i])) << (8 * i);
    return v;
}

std::string Texto(const QString& valor, int ancho)
{
    std::string t = platform::Utf8ToCp1252(valor.toStdString());
    // The width is counted in bytes after conversion. Longer text is cut and shorter text is
    // padded with spaces.
    t.resize(ancho, ' ');
    return t;
}

// Any name not matched earlier falls through to COMENT.
std::string ValorDe(const FilaMxtraza& f, const Campo& c)
{
    const std::string nombre = c.nombre;
    auto logico = [](bool b) { return std::string(b ? "T" : "F"); };
    if (nombre == "FLAG") return logico(f.flag);
    if (nombre == "PROCESADA") return logico(f.procesada);
    if (nombre == "ERROR") return logico(f.error);
    // An invalid date is written as 8 blanks.
    if (nombre == "FECHAOP")
        return f.fechaop.isValid() ? f.fechaop.toString("yyyyMMdd").toStdString() : std::string(8, ' ');
    const QString* texto = nombre == "NROTRAN" ? &f.nrotran
        : nombre == "HORA" ? &f.hora : nombre == "GTIN" ? &f.gtin : nombre == "NROSERIE" ? &f.nroserie
        : nombre == "PRODUCTO" ? &f.producto : nombre == "CODOS" ? &f.codos : nombre == "NROAF" ? &f.nroaf
        : nombre == "NROTICK" ? &f.nrotick : nombre == "DERROR" ? &f.derror : &f.coment;
    return Texto(*texto, c.ancho);
}

void PonValor(FilaMxtraza& f, const Campo& c, const std::string& crudo)
{
    const std::string nombre = c.nombre;
    if (c.tipo == 'L') {
        // Only a leading T, t, Y or y reads as true. A blank or any other byte reads as false.
        const bool v = !crudo.empty() && (crudo[0] == 'T' || crudo[0] == 't' || crudo[0] == 'Y' || crudo[0] == 'y');
        (nombre == "FLAG" ? f.flag : nombre == "PROCESADA" ? f.procesada : f.error) = v;
        return;
    }
    if (c.tipo == 'D') {
        // Blanks do not parse as yyyyMMdd, so an empty date comes back invalid, matching what
        // ValorDe writes.
        f.fechaop = QDate::fromString(QString::fromStdString(crudo), "yyyyMMdd");
        return;
    }
    QString texto = QString::fromStdString(platform::Cp1252ToUtf8(crudo));
    // Only trailing spaces are removed. Leading spaces stay.
    while (texto.endsWith(' '))
        texto.chop(1);
    QString& destino = nombre == "NROTRAN" ? f.nrotran
        : nombre == "HORA" ? f.hora : nombre == "GTIN" ? f.gtin : nombre == "NROSERIE" ? f.nroserie
        : nombre == "PRODUCTO" ? f.producto : nombre == "CODOS" ? f.codos : nombre == "NROAF" ? f.nroaf
        : nombre == "NROTICK" ? f.nrotick : nombre == "DERROR" ? f.derror : f.coment;
    destino = texto;
}

} // namespace

void CreaMxtraza(const QString& ruta, const std::vector<FilaMxtraza>& filas)
{
    const auto& campos = Campos();
    // The header has 32 bytes, then 32 bytes per field descriptor, then one terminator byte: 32 +
    // 32*14 + 1 = 481.
    const int largoCabecera = 32 + 32 * static_cast<int>(campos.size()) + 1;
    std::string bytes(largoCabecera, '\0');
    bytes[0] = 0x03;
    bytes[1] = 126; // 2026
    bytes[2] = 1;
    bytes[3] = 1;
    // The record count is stored as 4 bytes at offset 4. The header length and record length
    // follow as 2 bytes each at offsets 8 and 10.
    PutLe(bytes, 4, static_cast<uint32_t>(filas.size()), 4);
    PutLe(bytes, 8, largoCabecera, 2);
    PutLe(bytes, 10, LargoFila(), 2);
    bytes[29] = 0x03;
    // Field offsets start at 1 because byte 0 of each record is the deletion flag.
    int desplazamiento = 1;
    for (size_t i = 0; i < campos.size(); ++i) {
        const size_t base = 32 + 32 * i;
        const std::string nombre = campos[i].nombre;
        // The name goes into a zero-filled slot, so names shorter than 11 bytes stay
        // NUL-terminated.
        std::copy(nombre.begin(), nombre.end(), bytes.begin() + base);
        bytes[base + 11] = campos[i].tipo;
        PutLe(bytes, base + 12, desplazamiento, 4);
        bytes[base + 16] = static_cast<char>(campos[i].ancho);
        desplazamiento += campos[i].ancho;
    }
    bytes[largoCabecera - 1] = 0x0D;
    for (const FilaMxtraza& f : filas) {
        // '*' marks a deleted record and a space marks a live one.
        bytes += f.borrada ? '*' : ' ';
        for (const Campo& c : campos)
            bytes += ValorDe(f, c);
    }
    bytes += '\x1A';
    QFile file(ruta);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + ruta.toStdString() + ": " + file.errorString().toStdString());
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::unique_ptr<tables::Table> OtroPrograma(const QString& ruta, bool exclusiva)
{
    // In shared mode the lock taken after GoTop is on the first row. The caller gets null when
    // that lock is refused.
    auto otro = tables::Table::Open(ruta, exclusiva ? tables::OpenMode::Exclusive : tables::OpenMode::Shared);
    otro->GoTop();
    return otro->Lock() ? std::move(otro) : nullptr;
}

QByteArray LeeArchivo(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void EscribeArchivo(const QString& ruta, const QByteArray& bytes)
{
    QFile f(ruta);
    // A short write is reported the same way as a failed open.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + ruta.toStdString());
}

std::vector<FilaMxtraza> LeeMxtraza(const QString& ruta)
{
    QFile file(ruta);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + ruta.toStdString() + ": " + file.errorString().toStdString());
    const QByteArray todo = file.readAll();
    const std::string bytes(todo.constData(), todo.size());
    // Only the 32-byte main header is checked for length here. Reading a record later checks its
    // bounds separately.
    if (bytes.size() < 32)
        throw std::runtime_error("short table header in " + ruta.toStdString());
    const uint32_t cuenta = GetLe(bytes, 4, 4);
    const uint32_t cabecera = GetLe(bytes, 8, 2);
    const uint32_t largo = GetLe(bytes, 10, 2);
    // Fields are taken from the file's own descriptors, so a table written by the engine reads the same way.
    struct Descriptor {
        std::string nombre;
        char tipo;
        int ancho;
        int desplazamiento;
    };
    std::vector<Descriptor> campos;
    int desplazamiento = 1;
    // Reading stops at the 0x0D terminator or at the stated header length, whichever comes first.
    // A descriptor that would run past the header length is not read.
    for (size_t base = 32; base + 32 <= cabecera && bytes[base] != 0x0D; base += 32) {
        // The width is read as an unsigned byte, so it ranges from 0 to 255.
        const int ancho = static_cast<unsigned char>(bytes[base + 16]);
        // A name is at most 11 bytes, cut at the first NUL.
        campos.push_back({std::string(bytes.c_str() + base, strnlen(bytes.c_str() + base, 11)), bytes[base + 11],
                          ancho, desplazamiento});
        desplazamiento += ancho;
    }
    // The widths plus the flag byte must equal the stored record length. A table from CreaMxtraza
    // gives 281 on both sides.
    if (static_cast<uint32_t>(desplazamiento) != largo)
        throw std::runtime_error("record length does not match the fields in " + ruta.toStdString());
    std::vector<FilaMxtraza> filas;
    for (uint32_t n = 0; n < cuenta; ++n) {
        // Record n starts at the header length plus n record lengths. For example, the second
        // record (n = 1) starts at 481 + 281 = 762.
        const size_t inicio = cabecera + static_cast<size_t>(n) * largo;
        if (inicio + largo > bytes.size())
            throw std::runtime_error("truncated record in " + ruta.toStdString());
        FilaMxtraza f;
        f.borrada = bytes[inicio] == '*';
        for (const Descriptor& d : campos)
            PonValor(f, Campo{d.nombre.c_str(), d.tipo, d.ancho}, bytes.substr(inicio + d.desplazamiento, d.ancho));
        filas.push_back(f);
    }
    return filas;
}

} // namespace fixture
