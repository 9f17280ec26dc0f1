/*
 * Reads a scanned code after letting pending messages run for antesMs. It splits the blank-free
 * text into GTIN and serial and stores them in the app state. A short read or a GTIN without its
 * prefix warns the user, resets the field text and returns false.
 */
#include "tracing/ExtraeCodigos.h"

#include "kit/EntryField.h"
#include "platform/Wait.h"
#include "shell/AppState.h"

namespace tracing {

bool ExtraeCodigos(QString& texto, const QAbstractButton* salir, kit::EntryField* campo, const QString& etiqueta,
                   const EsperasEscaneo& esperas)
{
    platform::WaitProcessingMessages(esperas.antesMs);
    const QString leido = SinBlancos(texto);
    // Leaving through the exit button or the field, or an empty read under the TM label, is
    // accepted without parsing.
    if (kit::HeldDown(salir) || kit::HeldDownField(campo) || (TextoVacio(leido) && etiqueta == QStringLiteral("TM")))
        return true;

    texto = leido;
    const CodigoPartido codigo = ParteCodigo(leido);
    switch (codigo.lectura) {
    case Lectura::Corta:
        AvisaCodigoCorto();
        texto = CampoEscaneoVacio();
        if (campo)
            campo->Refresh();
        return false;
    case Lectura::SinPrefijo:
        AvisaGtinSinPrefijo();
        // The bad read stays visible, padded with blanks to the empty field's width.
        texto = leido.leftJustified(CampoEscaneoVacio().size(), QLatin1Char(' '));
        RedibujaPantalla(campo);
        return false;
    case Lectura::Leida:
        break;
    }
    if (codigo.serialIlegible)
        AvisaSerialIlegible();
    shell::AppState& app = shell::App();
    app.gtin = codigo.gtin;
    app.numero_serial = codigo.serial;
    RedibujaPantalla(campo);
    return true;
}

} // namespace tracing
