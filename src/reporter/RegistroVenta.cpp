/*
 * Parses bristane's sale argument. LeeRegistros cuts the text at each "<END>" marker, and
 * CortaCampos splits each piece into six fields. EsVacio decides whether there is anything to read
 * at all.
 */
#include "reporter/RegistroVenta.h"

#include <array>

namespace reporter {

namespace {

bool EsBlanco(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

bool EsVacio(QStringView texto)
{
    for (QChar c : texto)
        if (!EsBlanco(c.unicode()))
            return false;
    return true;
}

bool EsVacio(const char* texto)
{
    if (texto == nullptr)
        return true;
    for (; *texto != '\0'; ++texto)
        if (!EsBlanco(static_cast<unsigned char>(*texto)))
            return false;
    return true;
}

RegistroVenta CortaCampos(QStringView registro, QChar separador)
{
    std::array<QString, 6> campos;
    qsizetype pos = 0;
    for (QString& campo : campos) {
        // This skips the separator that ended the previous field, and also a leading one before
        // the first field. Trace "a;;b": field 0 is "a", then one ";" is skipped, and field 1 is
        // empty because the next ";" sits at pos. Field 2 is "b", and fields 3 to 5 are empty once
        // pos reaches the end.
        if (pos < registro.size() && registro[pos] == separador)
            ++pos;
        qsizetype fin = registro.indexOf(separador, pos);
        if (fin < 0)
            fin = registro.size();
        campo = registro.mid(pos, fin - pos).toString();
        pos = fin;
    }
    return {campos[0], campos[1], campos[2], campos[3], campos[4], campos[5]};
}

std::vector<RegistroVenta> LeeRegistros(QStringView argumento, QChar separador)
{
    std::vector<RegistroVenta> registros;
    if (EsVacio(argumento))
        return registros;
    const QStringView fin(kFinRegistro);
    if (argumento.indexOf(fin) < 0) {
        registros.push_back(CortaCampos(argumento, separador));
        return registros;
    }
    QStringView resto = argumento;
    qsizetype p = resto.indexOf(fin);
    // Each record keeps its own "<END>" at its tail, so the field that runs to the record's end
    // holds the marker. Text after the last marker is never pushed.
    while (p >= 0) {
        const qsizetype largo = p + fin.size();
        registros.push_back(CortaCampos(resto.left(largo), separador));
        resto = resto.mid(largo);
        p = resto.indexOf(fin);
    }
    return registros;
}

} // namespace reporter
