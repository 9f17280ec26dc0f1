/*
 * Gathers what the scan checks share: the blank value of a reset scan field, the redisplay of one
 * field or of a whole screen, and AvisaLectura. AvisaLectura is called right after ParteCodigo; it
 * turns the reading into the matching message box and tells the check whether to go on.
 */
#include "scan/AvisosCodigo.h"

#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/MessageBoxes.h"
#include "kit/Sound.h"

namespace scan {

namespace {

// Width of a reset scan field; ExtraeCodigos also pads a kept text to this width.
constexpr int kAnchoCampoEscaneo = 60;

const char kCodigoCorto[] = "ESTE CODIGO NO CORRESPONDE AL DE UN    \r\nMEDICAMENTO TRAZABLE...";
const char kSinPrefijo[] = "EL GTIN INGRESADO ES INCORRECTO...\r\nDEBE COMENZAR CON 01, VERIFIQUE";
const char kSerialIlegible[] =
    "DADO QUE EL NUMERO DE SERIE LEIDO CONTIENE CARACTERES QUE TAMBIEN SON USADOS  \r\n"
    "COMO SEPARADORES, ES IMPOSIBLE LEERLO CORRECTAMENTE\r\n\r\n"
    "VERIFIQUELO CON EL QUE APARECE EN EL ENVASE DEL PRODUCTO ( ES EN NUMERO QUE   \r\n"
    "ESTA A CONTINUACION DEL (21) ) E INGRESELO EN LA CASILLA CORRESPONDIENTE \r\n"
    "EN FORMA MANUAL.";

} // namespace

QString CampoEscaneoVacio()
{
    return QString(kAnchoCampoEscaneo, QLatin1Char(' '));
}

void PonValor(kit::EntryField* campo, const QString& valor)
{
    // A null field is ignored, so a check can run without a bound field.
    if (!campo)
        return;
    campo->setText(valor);
    campo->Refresh();
}

void RedibujaPantalla(const QWidget* control)
{
    // Refreshing the whole dialog holding the control comes first. The control alone is refreshed
    // only when there is no dialog and it is an entry field; otherwise nothing is redrawn.
    if (kit::Dialog* dlg = kit::Dialog::Of(control))
        dlg->Update();
    else if (auto* campo = qobject_cast<kit::EntryField*>(const_cast<QWidget*>(control)))
        campo->Refresh();
}

bool AvisaLectura(const CodigoPartido& codigo)
{
    // A short code or one without the prefix shows its box and returns false. A code that was read
    // returns true even when its serial is unreadable, after the beep and the warning.
    switch (codigo.lectura) {
    case Lectura::Corta:
        kit::ShowAlert(QString::fromLatin1(kCodigoCorto), QStringLiteral("AVISO"));
        return false;
    case Lectura::SinPrefijo:
        kit::ShowStop(QString::fromLatin1(kSinPrefijo), QStringLiteral(" ERROR DE GTIN"));
        return false;
    case Lectura::Leida:
        break;
    }
    if (codigo.serialIlegible) {
        kit::Beep();
        kit::ShowAlert(QString::fromLatin1(kSerialIlegible), QStringLiteral(" MUCHA ATENCION..."));
    }
    return true;
}

} // namespace scan
