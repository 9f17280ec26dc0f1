/*
 * Check of the manual event form's scan field. It waits for the scanner, trims the text, splits it
 * with ParteCodigo and, on success, stores the GTIN and serial in the shared application state.
 */
#include "scan/ExtraeCodigos.h"

#include "kit/EntryField.h"
#include "platform/Wait.h"
#include "shell/AppState.h"

namespace scan {

bool ExtraeCodigos(QString& texto, const QAbstractButton* salir, kit::EntryField* campo, const QString& etiqueta,
                   const EsperasEscaneo& esperas)
{
    // The wait comes first so that the text read below includes the scanner's last keystrokes.
    platform::WaitProcessingMessages(esperas.antesMs);
    const QString leido = SinBlancos(texto);
    if (kit::HeldDown(salir) || kit::HeldDownField(campo) || (TextoVacio(leido) && etiqueta == QStringLiteral("TM")))
        return true;

    texto = leido;
    const CodigoPartido codigo = ParteCodigo(leido);
    if (!AvisaLectura(codigo)) {
        if (codigo.lectura == Lectura::Corta) {
            texto = CampoEscaneoVacio();
            if (campo)
                campo->Refresh();
        } else {
            // A code without the prefix is kept for the user to correct, padded back to the
            // field's 60-character width.
            texto = leido.leftJustified(CampoEscaneoVacio().size(), QLatin1Char(' '));
            RedibujaPantalla(campo);
        }
        return false;
    }
    shell::AppState& app = shell::App();
    app.gtin = codigo.gtin;
    // Unlike GetCodigos, the serial keeps its own length here rather than being cut or padded to
    // 20.
    app.numero_serial = codigo.serial;
    RedibujaPantalla(campo);
    return true;
}

} // namespace scan
