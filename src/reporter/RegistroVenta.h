#pragma once
#include <QString>
#include <vector>

namespace reporter {

// One sold package of bristane's command line. Fields are kept exactly as received.
struct RegistroVenta {
    QString gtin;
    QString numero_serial;
    QString id_obra_social;
    QString nro_Asociado;
    QString n_factura;
    QString producto;

    bool operator==(const RegistroVenta&) const = default;
};

// The end marker of one record (case-sensitive).
inline constexpr char16_t kFinRegistro[] = u"<END>";

// True when the text holds nothing but blanks, tabs and line breaks.
bool EsVacio(QStringView texto);
bool EsVacio(const char* texto);

// Cuts one record (text up to and including its "<END>", or the whole text) into its six fields:
// each field starts where the previous one ended, skips one ";" found there, and runs up to the
// next ";" or to the end of the record.
RegistroVenta CortaCampos(QStringView registro, QChar separador = u';');

// Splits the argument into its records in order. Text after the last "<END>" is dropped;
// a non-empty argument without any "<END>" is one record.
std::vector<RegistroVenta> LeeRegistros(QStringView argumento, QChar separador = u';');

} // namespace reporter
