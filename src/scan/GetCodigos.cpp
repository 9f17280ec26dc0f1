/*
 * Check of the reception screen's scan field. After the wait, it splits the code and stores the
 * GTIN and a 20-character serial in the application state. It then puts the package into the list
 * through FilasEscaneadas, and either empties the field for the next pack or sends the user to the
 * new row's serial cell.
 */
#include "scan/GetCodigos.h"

#include "kit/EntryField.h"
#include "platform/Wait.h"
#include "shell/AppState.h"

#include <QAbstractButton>

namespace scan {

namespace {

// Width of the stored serial: a longer serial is cut and a shorter one padded with blanks.
constexpr qsizetype kLargoSerial = 20;

void PonEnLaLista(FilasEscaneadas& filas, QAbstractButton* consultar, const QString& gtin, const QString& serial)
{
    // A list holding a single empty row is treated as the starting row and filled in place rather
    // than appended to. Only this case enables the look-up button.
    if (filas.Cuenta() == 1 && filas.SinPaquete(0)) {
        filas.PonPaquete(0, gtin, serial);
        if (consultar)
            consultar->setEnabled(true);
        return;
    }
    filas.AgregaPaquete(gtin, serial);
}

} // namespace

bool GetCodigos(const QString& texto, kit::EntryField* campo, const QAbstractButton* salir,
                QAbstractButton* consultar, FilasEscaneadas& filas, const EsperasEscaneo& esperas)
{
    platform::WaitProcessingMessages(esperas.antesMs);
    const QString leido = SinBlancos(texto);
    if (kit::HeldDown(salir) || TextoVacio(leido))
        return true;

    const CodigoPartido codigo = ParteCodigo(leido);
    if (!AvisaLectura(codigo)) {
        // A short code empties the field; a code without the prefix stays for the user to mend.
        if (codigo.lectura == Lectura::Corta)
            PonValor(campo, CampoEscaneoVacio());
        else
            RedibujaPantalla(campo);
        return false;
    }
    shell::AppState& app = shell::App();
    app.gtin = codigo.gtin;
    // For example, a 12-character serial gets 8 trailing blanks. An unreadable serial, already 20
    // blanks, stays blank and takes the branch below.
    app.numero_serial = codigo.serial.left(kLargoSerial).leftJustified(kLargoSerial, QLatin1Char(' '));
    PonEnLaLista(filas, consultar, app.gtin, app.numero_serial);

    // With a blank serial the field is reset and the user is sent to the new row's serial cell;
    // true lets the focus leave the field.
    if (TextoVacio(app.numero_serial)) {
        PonValor(campo, CampoEscaneoVacio());
        filas.EditaSerialDeLaUltima();
        RedibujaPantalla(campo);
        return true;
    }
    // Pauses before emptying the field; returning false keeps the focus in the field for the next
    // pack.
    platform::WaitProcessingMessages(esperas.despuesMs);
    PonValor(campo, CampoEscaneoVacio());
    if (campo)
        campo->setCursorPosition(0);
    return false;
}

} // namespace scan
