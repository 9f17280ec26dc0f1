/*
 * The reception screen's import menu and its row deletion. MenuBar pops up a menu with one enabled
 * item, which runs ImportarDatos with type 1. ImportarDatos asks for a delivery file and gathers
 * one packed row per package from LeeEntrega. Only then does it put the rows in the list, either
 * replacing the list's starting state or appending. BorraRegistro removes a row after a yes and
 * restores the blank row when the list empties.
 */
#include "reception/ImportarDatos.h"

#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/ListArrayModel.h"
#include "kit/ListControl.h"
#include "kit/MessageBoxes.h"
#include "kit/Sound.h"
#include "platform/Drives.h"
#include "reception/ArchivoDrogueria.h"
#include "reception/FilaRecepcion.h"
#include "shell/AppState.h"
#include "scan/ParteCodigo.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>

namespace reception {

namespace {

void ListaRedibujada(RecepcionPantalla& pantalla)
{
    if (!pantalla.listado)
        return;
    pantalla.listado->refresh();
    pantalla.listado->viewport()->update();
    pantalla.listado->setFocus();
}

// The list's own starting state: the blank row, or a single package no look-up has found.
bool SoloFilaSinEncontrar(const kit::ListArrayModel& filas)
{
    // Both cases leave the confirm tick off and the transaction id blank, so an import replaces
    // that row instead of adding after it.
    return filas.rowCount() == 1 && !filas.cell(0, kConfirmar).toBool()
        && scan::TextoVacio(filas.cell(0, kIdTransaccion).toString());
}

// Where the popup opens: the button's place in its dialog, 53 down and 58 right, in the main window's
// client area.
QPoint PosicionMenu(const QAbstractButton* boton, QWidget* principal)
{
    // e.g. a button at (10, 20) in its dialog gives (68, 73).
    const QPoint enDialogo = boton->mapTo(boton->window(), QPoint(0, 0)) + QPoint(58, 53);
    QWidget* area = principal;
    // The main window's central widget is used when there is one.
    if (auto* ventana = qobject_cast<QMainWindow*>(principal); ventana && ventana->centralWidget())
        area = ventana->centralWidget();
    // With no main window, the point is mapped from the button's own window.
    return area ? area->mapToGlobal(enDialogo) : boton->window()->mapToGlobal(enDialogo);
}

// A package's row as the list keeps it, built in `fila`: the blank row with the GTIN and the serial.
// A row like the one before it (empty lines, for one) shares its bytes.
kit::PackedRow FilaPaqueteEmpacada(const PaqueteEntregado& paquete, const QList<kit::PackedRow>& anteriores,
                                   kit::PackedRow& fila)
{
    // One buffer serves every package, so each build starts by clearing it.
    fila.clear();
    fila.addBool(false);
    fila.addBool(false);
    // The same layout as FilaPaquete: two false ticks and blanks, with the GTIN and serial in
    // their columns.
    for (int c = kIdTransaccion; c < kGtin; ++c)
        fila.addText(std::string_view(" "));
    fila.addText(paquete.gtin);
    fila.addText(paquete.serial);
    for (int c = kNumeroSerial + 1; c < kColumnasRecepcion; ++c)
        fila.addText(std::string_view(" "));
    // Only the last row is compared, so only runs of identical rows share bytes.
    if (!anteriores.isEmpty() && anteriores.last().bytes() == fila.bytes())
        return anteriores.last();
    return fila.compacted();
}

} // namespace

void MenuBar(int tipo, QAbstractButton* boton, RecepcionPantalla& pantalla)
{
    // Only type 2 with a button shows a menu.
    if (tipo != 2 || !boton)
        return;
    QWidget* principal = shell::App().oWnd;
    auto* menu = new QMenu(principal ? principal : boton->window());
    // The menu deletes itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString imagen = QStringLiteral("b_xundo");
    kit::AddMenuItem(menu, QStringLiteral("Importar Datos a Trazar desde Archivo de Droguería Sur"), imagen,
                     [&pantalla] { ImportarDatos(pantalla, 1); });
    menu->addSeparator();
    // Shown disabled, with no action.
    kit::AddMenuItem(menu, QStringLiteral("Importar Datos a Trazar de Droguería del Sud"), imagen, {})->setEnabled(false);
    menu->addSeparator();
    kit::AddMenuItem(menu, QStringLiteral("Importar Datos a Trazar de Droguería Monroe"), imagen, {})->setEnabled(false);
    menu->popup(PosicionMenu(boton, principal));
}

void ImportarDatos(RecepcionPantalla& pantalla, int tipo)
{
    // Any other type only redraws the list.
    if (tipo != 1) {
        ListaRedibujada(pantalla);
        return;
    }
    kit::ShowInformation(QStringLiteral("ATENCION...\r\nASEGURESE DE QUE EL ARCHIVO QUE VA A SELECCIONAR PARA "
                                        "IMPORTAR DATOS     \r\nA TRAZAR SEA EL CORRECTO DE LA DROGUERIA SUR"),
                         QStringLiteral(" AVISO"));
    const QString ruta =
        kit::AskOpenFile(QStringLiteral("Importar Datos a Trazar Desde Archivo de Drogueria"),
                         QStringLiteral("Archivo de Datos de Productos a Trazar (*.txt)|*.txt|"),
                         platform::Drives::FromEnvironment().CurrentRoot());
    if (ruta.isEmpty()) {
        kit::ShowInformation(QStringLiteral("NO SE HA SELECCIONADO NINGUN ARCHIVO..."), QStringLiteral(" ERROR"));
        return;
    }
    // The rows are gathered first, so that a file that fails half-way changes nothing.
    QList<kit::PackedRow> nuevas;
    kit::PackedRow fila;
    fila.reserve(256);
    const auto agrega = [&nuevas, &fila](const PaqueteEntregado& p) {
        nuevas.append(FilaPaqueteEmpacada(p, nuevas, fila));
    };
    QString motivo;
    // On failure, the gathered rows are dropped, and the message adds the file name and the reason
    // LeeEntrega gave.
    if (!LeeEntrega(ruta, agrega, motivo)) {
        kit::ShowStop(QStringLiteral("NO SE PUDO LEER EL ARCHIVO ") + QFileInfo(ruta).fileName()
                          + QStringLiteral("\r\n") + motivo,
                      QStringLiteral(" ERROR"));
        return;
    }

    kit::ListArrayModel& filas = *pantalla.filas;
    if (SoloFilaSinEncontrar(filas))
        filas.setPacked(std::move(nuevas));
    else
        filas.appendPacked(std::move(nuevas));
    ListaRedibujada(pantalla);
}

bool BorraRegistro(RecepcionPantalla& pantalla, int fila, QAbstractButton* consultar)
{
    kit::Sound();
    // Answering no keeps the row and still returns true.
    if (!kit::AskNoYes(QStringLiteral("ESTA SEGURO DE QUERER BORRAR ESTE REGISTRO ?"),
                       QStringLiteral("Por favor conteste...")))
        return true;
    kit::ListArrayModel& filas = *pantalla.filas;
    filas.removeRowAt(fila);
    // An emptied list gets the blank row back, so the list is never left without a row, and the
    // consult button is disabled.
    if (filas.rowCount() == 0) {
        if (consultar)
            consultar->setEnabled(false);
        filas.setBlankRow();
    }
    ListaRedibujada(pantalla);
    // True whichever answer was given.
    return true;
}

} // namespace reception
