// bristane's argument: the command-line bytes cut into records and fields.
#include "support/FuzzFiles.h"

#include "platform/Texto.h"
#include "reporter/RegistroVenta.h"

#include <QString>

namespace {

// A field must not hold the separator and, unless empty, must occur verbatim in the argument.
void CheckField(const QString& field, QStringView argument, QChar separator)
{
    fuzz::Check(!field.contains(separator), "a field holds the separator", field);
    fuzz::Check(field.isEmpty() || argument.contains(field), "a field is not text of the argument", field);
}

void Cut(QStringView argument, QChar separator)
{
    const auto records = reporter::LeeRegistros(argument, separator);
    // Records may number at most one more than the end-of-record marks: two marks allow at most
    // three records.
    const qsizetype ends = argument.count(QStringView(reporter::kFinRegistro));
    fuzz::Check(qsizetype(records.size()) <= ends + 1, "more records than ends of record");
    for (const reporter::RegistroVenta& r : records)
        for (const QString* f : {&r.gtin, &r.numero_serial, &r.id_obra_social, &r.nro_Asociado, &r.n_factura, &r.producto})
            CheckField(*f, argument, separator);
    if (!records.empty())
        platform::SinBlancosFinales(records.front().gtin);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    reporter::EsVacio(bytes.constData());
    // The same bytes are cut both as UTF-8 and as Latin-1, which can give different strings.
    for (const QString& argument : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
        reporter::EsVacio(argument);
        Cut(argument, QLatin1Char(';'));
        // The argument's last character serves as a second separator; back() needs a non-empty
        // string.
        if (!argument.isEmpty())
            Cut(argument, argument.back());
    }
    return 0;
}
