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
    return filas.rowCount() == 1 && !filas.cell(0, kConfirmar).toBool()
        && scan::TextoVacio(filas.cell(0, kIdTransaccion).toString());
}

// Where the popup opens: the button's place in its dialog, 53 down and 58 right, in the main window's
// client area.
QPoint PosicionMenu(const QAbstractButton* boton, QWidget* principal)
{
    const QPoint enDialogo = boton->mapTo(boton->window(), QPoint(0, 0)) + QPoint(58, 53);
    QWidget* area = principal;
    if (auto* ventana = qobject_cast<QMainWindow*>(principal); ventana && ventana->centralWidget())
        area = ventana->centralWidget();
    return area ? area->mapToGlobal(enDialogo) : boton->window()->mapToGlobal(enDialogo);
}

} // namespace

void MenuBar(int tipo, QAbstractButton* boton, RecepcionPantalla& pantalla)
{
    if (tipo != 2 || !boton)
        return;
    QWidget* principal = shell::App().oWnd;
    auto* menu = new QMenu(principal ? principal : boton->window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString imagen = QStringLiteral("b_xundo");
    kit::AddMenuItem(menu, QStringLiteral("Importar Datos a Trazar desde Archivo de Droguería Sur"), imagen,
                     [&pantalla] { ImportarDatos(pantalla, 1); });
    menu->addSeparator();
    kit::AddMenuItem(menu, QStringLiteral("Importar Datos a Trazar de Droguería del Sud"), imagen, {})->setEnabled(false);
    menu->addSeparator();
    kit::AddMenuItem(menu, QStringLiteral("Importar Datos a Trazar de Droguería Monroe"), imagen, {})->setEnabled(false);
    menu->popup(PosicionMenu(boton, principal));
}

void ImportarDatos(RecepcionPantalla& pantalla, int tipo)
{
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
    QByteArray contenido;
    QString motivo;
    if (!LeeArchivoEntrega(ruta, contenido, motivo)) {
        kit::ShowStop(QStringLiteral("NO SE PUDO LEER EL ARCHIVO ") + QFileInfo(ruta).fileName()
                          + QStringLiteral("\r\n") + motivo,
                      QStringLiteral(" ERROR"));
        return;
    }

    kit::ListArrayModel& filas = *pantalla.filas;
    QList<kit::ListArrayModel::Row> nuevas = SoloFilaSinEncontrar(filas) ? QList<kit::ListArrayModel::Row>() : filas.rows();
    for (const PaqueteEntregado& paquete : PaquetesDeEntrega(contenido))
        nuevas.append(FilaPaquete(paquete.gtin, paquete.serial));
    filas.setRows(std::move(nuevas));
    ListaRedibujada(pantalla);
}

bool BorraRegistro(RecepcionPantalla& pantalla, int fila, QAbstractButton* consultar)
{
    kit::Sound();
    if (!kit::AskNoYes(QStringLiteral("ESTA SEGURO DE QUERER BORRAR ESTE REGISTRO ?"),
                       QStringLiteral("Por favor conteste...")))
        return true;
    kit::ListArrayModel& filas = *pantalla.filas;
    filas.removeRowAt(fila);
    if (filas.rowCount() == 0) {
        if (consultar)
            consultar->setEnabled(false);
        filas.setBlankRow();
    }
    ListaRedibujada(pantalla);
    return true;
}

} // namespace reception
