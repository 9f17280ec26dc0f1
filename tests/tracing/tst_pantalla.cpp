// The sales screen: rows and count, mark-all, delete, the buttons' rules, the message box, the
// recovery when the table is not at its place.
#include "kit/Dialog.h"
#include "kit/ListControl.h"
#include "kit/ListModel.h"
#include "kit/Controls.h"
#include "kit/ResourceLibrary.h"
#include "kit/PrinterDevice.h"
#include "platform/AutomationObject.h"
#include "reports/support/EnLaPreview.h"
#include "shell/AppState.h"
#include "support/Entorno.h"
#include "tracing/TrazaVentas.h"
#include "LogCapture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

using namespace prueba;

namespace {

// Builds n sales numbered from 1, each with only its serie set to the prefix plus its number; for
// example, Ventas(3) gives S1, S2 and S3. Every other field keeps the Venta defaults, and n of
// zero or less gives an empty list.
QList<Venta> Ventas(int n, const QString& prefijo = QStringLiteral("S"))
{
    QList<Venta> v;
    for (int i = 1; i <= n; ++i) {
        Venta venta;
        venta.serie = prefijo + QString::number(i);
        v.append(venta);
    }
    return v;
}

} // namespace

class PantallaTest : public QObject {
    Q_OBJECT

private slots:
    // Three of the 123 records are marked deleted: indexes 4, 50 and 122, which are records 5, 51
    // and 123. The grid therefore shows 120 rows, while the count label 4006 still reads all 123
    // records, padded to five digits. Record 123 is hidden, so after goBottom the last row shown
    // is record 122, and column 5 holds its serie.
    void countAndRowsWithDeletedOnes()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QList<Venta> ventas = Ventas(123);
        ventas[4].borrada = ventas[50].borrada = ventas[122].borrada = true;
        e.Agrega(ventas);

        // Starts at -1 so that, if the callback never runs, the comparison with 120 cannot pass by
        // accident.
        int filas = -1;
        QString cuenta;
        QString titulo;
        // The callback's captures are only filled in while the "ventas" screen is open inside
        // TrazaVentas, so every comparison on them comes after that call returns.
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            filas = Grid(d)->rowCount();
            Grid(d)->goBottom();
            cuenta = d.Label(4006)->text();
            titulo = Grid(d)->cellText(Grid(d)->currentRow(), 5);
        });
        QVERIFY(tracing::TrazaVentas());
        QCOMPARE(filas, 120);
        QCOMPARE(cuenta, QStringLiteral("00123"));
        QCOMPARE(titulo.trimmed(), QStringLiteral("S122")); // the last row shown is record 122
        // Exactly one screen was opened for the whole call.
        QCOMPARE(e.desk.Dialogs().size(), 1);
    }

    // The position recorded for the screen must equal kit::Dialog::OffsetFrom of the window set as
    // shell::App().oWnd. That window is shown and waited on first, so its geometry is final before
    // the screen reads it.
    void opensAtTheOffsetFromTheMainWindow()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QWidget principal;
        principal.resize(400, 300);
        principal.move(120, 90);
        principal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&principal));
        shell::App().oWnd = &principal;
        // An empty callback: this test only needs the screen to open.
        e.desk.QueueDialog("ventas", {});
        QVERIFY(tracing::TrazaVentas());
        QCOMPARE(e.desk.Dialogs().size(), 1);
        QCOMPARE(e.desk.Dialogs().at(0).position, kit::Dialog::OffsetFrom(&principal));
        // oWnd points at a widget on this function's stack, so it is cleared before that widget
        // goes out of scope.
        shell::App().oWnd = nullptr;
    }

    // Record 2 is refused: it has error set and transaction number 42. Column 0 must be a check
    // column that toggles on click. Column 1's text is black on the plain row 0 and pure red on
    // the refused row 1. Row 1, the second row, carries the stripe background.
    void refusedRowsShowTheirNumberInRedOnStripedRows()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QList<Venta> ventas = Ventas(2);
        ventas[1].error = true;
        ventas[1].nrotran = "42";
        e.Agrega(ventas);
        QColor texto1, texto2, fondo2;
        bool tick = false;
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            kit::ListControl* g = Grid(d);
            // tick only holds when the column is both of the Check kind and toggled by a click.
            tick = g->model()->column(0).kind == kit::ListCellKind::Check && g->model()->column(0).toggleOnClick;
            texto1 = g->model()->column(1).colours(0).text;
            texto2 = g->model()->column(1).colours(1).text;
            fondo2 = g->rowColours(1).back;
        });
        QVERIFY(tracing::TrazaVentas());
        QVERIFY(tick);
        QCOMPARE(texto1, QColor(Qt::black));
        QCOMPARE(texto2, QColor(255, 0, 0));
        QCOMPARE(fondo2, QColor(245, 247, 248));
    }

    void shortColumnsHoldTheirTexts()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        Venta venta;
        venta.serie = "S1";
        venta.fecha = QDate(2028, 8, 28);
        venta.hora = "23:58";
        venta.codos = "123456";
        // One record with the date, time and codes filled, so every measured column has a real
        // value in row 0.
        e.Agrega({venta});
        QStringList cortados;
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            kit::ListControl* g = Grid(d);
            // The measurements use the grid's own font, so the widths match what the grid paints.
            const QFontMetrics medidas(g->font());
            // Date, time, GTIN and insurer code: their values and every line of their headers fit
            // inside the column less the cell's margins.
            for (int columna : {2, 3, 4, 7}) {
                const kit::ListColumn& c = g->model()->column(columna);
                // A header can span several lines joined by CRLF. Each line is measured on its
                // own, together with the row-0 cell text of the same column.
                QStringList textos = c.header.split(QStringLiteral("\r\n"));
                textos << g->cellText(0, columna);
                // Any text wider than the column width less 4 is collected, so on failure the
                // comparison prints exactly the texts that do not fit.
                for (const QString& texto : textos)
                    if (medidas.horizontalAdvance(texto) + 4 > c.width)
                        cortados << texto;
            }
        });
        QVERIFY(tracing::TrazaVentas());
        QCOMPARE(cortados, QStringList());
    }

    void fitsA1024By768ScreenAtItsPlace()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QSize tamano;
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) { tamano = d.Window()->size(); });
        QVERIFY(tracing::TrazaVentas());
        // The main window (753 x 641) centred on the screen; the sales screen 57 right of it and 50 below.
        const QPoint esquina((1024 - 753) / 2 + 57, (768 - 641) / 2 + 50);
        // Worked numbers: the corner is ((1024-753)/2+57, (768-641)/2+50) = (135+57, 63+50) =
        // (192, 113) with integer division. bottomRight is x+w-1, so the width may be at most 832
        // (192+832-1 = 1023) and the height at most 655 (113+655-1 = 767). On failure, the message
        // gives the measured size.
        QVERIFY2(QRect(esquina, tamano).bottomRight().x() < 1024 && QRect(esquina, tamano).bottomRight().y() < 768,
                 qPrintable(QStringLiteral("%1 x %2").arg(tamano.width()).arg(tamano.height())));
    }

    // With no records, the grid has 0 rows and the count reads 00000. Mark-all and print are both
    // pressed on the empty list.
    void emptyTable()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        int filas = -1;
        QString cuenta;
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            filas = Grid(d)->rowCount();
            cuenta = d.Label(4006)->text();
            d.Button(4016)->click();
            // EnLaPreview is only called when kit::PrinterNames lists at least one printer, so on
            // a machine without a printer the print press is made without it.
            if (!kit::PrinterNames().isEmpty())
                EnLaPreview([](reports::TPreview&) {}); // the report of no rows: one empty page
            d.Button(4024)->click();
        });
        QVERIFY(tracing::TrazaVentas());
        QCOMPARE(filas, 0);
        QCOMPARE(cuenta, QStringLiteral("00000"));
        // Neither press adds a record to the table.
        QCOMPARE(e.Registros(), 0u);
    }

    // Record 2 starts ticked. The first press ticks all four, including the one that was already
    // ticked, and the second press clears all four. So the press sets one state for the whole set
    // rather than flipping each row.
    void markAllTwice()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QList<Venta> ventas = Ventas(4);
        ventas[1].flag = true;
        e.Agrega(ventas);
        QList<bool> trasPrimera, trasSegunda;
        QString tip, tituloTip;
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            // The tip is read before any press.
            const kit::BalloonTip globo = kit::BalloonTipOf(d.Button(4016));
            tip = globo.text;
            tituloTip = globo.title;
            d.Button(4016)->click();
            // e.Lee takes 1-based record numbers and is called inside the callback, so the flags
            // are read while the screen is still open.
            for (uint32_t r = 1; r <= 4; ++r)
                trasPrimera << e.Lee(r).flag;
            d.Button(4016)->click();
            for (uint32_t r = 1; r <= 4; ++r)
                trasSegunda << e.Lee(r).flag;
        });
        QVERIFY(tracing::TrazaVentas());
        QCOMPARE(trasPrimera, QList<bool>({true, true, true, true}));
        QCOMPARE(trasSegunda, QList<bool>({false, false, false, false}));
        QCOMPARE(tip, QStringLiteral("Marcar/Desmarcar TODAS las Transacciones"));
        QCOMPARE(tituloTip, QStringLiteral("SELECCIONAR"));
        // Clicks counts the two mark-all presses.
        QCOMPARE(e.desk.Clicks(), 2);
    }

    // Records 1 and 3 carry the error text, and record 3 is locked by another program. After the
    // filter press, only records 1 and 3 are in view. Mark-all then ticks record 1 alone, because
    // record 3 is held and records 2 and 4 are filtered out.
    void markAllSkipsALockedRowAndOnlyFilteredRowsWithTheFilter()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QList<Venta> ventas = Ventas(4);
        ventas[0].derror = QStringLiteral("No ha informado la recepcion del producto");
        ventas[2].derror = QStringLiteral("No ha informado la recepcion del producto");
        e.Agrega(ventas);

        // The other program's lock lasts for the whole time the screen is open. It is released by
        // otro.reset() before the records are read back.
        auto otro = e.OtroPrograma();
        otro->GoTo(3);
        QVERIFY(otro->Lock());
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            d.Button(4017)->click(); // first press of the acceptance: the filter
            d.Button(4016)->click();
        });
        QVERIFY(tracing::TrazaVentas());
        otro.reset();
        QVERIFY(e.Lee(1).flag);
        QVERIFY(!e.Lee(2).flag); // not in view
        QVERIFY(!e.Lee(3).flag); // held by another program
        QVERIFY(!e.Lee(4).flag);
    }

    // The answers are used in the order they are queued. The first delete press gets No and keeps
    // all 3 rows. The second gets Yes and removes the current row 1, which is record 2, marking it
    // deleted rather than dropping it from the table.
    void deleteAsksAndNoKeepsTheRow()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega(Ventas(3));
        int filasTrasNo = -1, filasTrasSi = -1;
        e.desk.QueueAnswer(kit::kAnswerNo);
        e.desk.QueueAnswer(kit::kAnswerYes);
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            Grid(d)->setCurrent(1);
            d.Button(4022)->click();
            filasTrasNo = Grid(d)->rowCount();
            d.Button(4022)->click();
            filasTrasSi = Grid(d)->rowCount();
        });
        QVERIFY(tracing::TrazaVentas());
        QCOMPARE(filasTrasNo, 3);
        QCOMPARE(filasTrasSi, 2);
        QVERIFY(!e.Lee(1).borrada);
        QVERIFY(e.Lee(2).borrada);
        QVERIFY(!e.Lee(3).borrada);
        // the No answer clicks twice in all, the Yes once
        QCOMPARE(e.desk.Clicks(), 3);
        // Two boxes were shown, one question per press, each with the same NoYes kind, title and
        // text.
        QCOMPARE(e.desk.Boxes().size(), 2);
        QCOMPARE(e.desk.Boxes().at(0).kind, kit::BoxKind::NoYes);
        QCOMPARE(e.desk.Boxes().at(0).title, QStringLiteral("Por favor responda..."));
        QCOMPARE(e.desk.Boxes().at(0).text, QStringLiteral("ESTA SEGURO DE QUERER BORRAR EL REGISTRO SELECCIONADO ?"));
    }

    // Record 1, at row 0, is locked elsewhere. Even with Yes answered, the row stays on the grid
    // and the record is not marked deleted.
    void deleteSkipsALockedRow()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega(Ventas(2));
        auto otro = e.OtroPrograma();
        otro->GoTo(1);
        QVERIFY(otro->Lock());
        int filas = -1;
        e.desk.QueueAnswer(kit::kAnswerYes);
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            Grid(d)->setCurrent(0);
            d.Button(4022)->click();
            filas = Grid(d)->rowCount();
        });
        QVERIFY(tracing::TrazaVentas());
        otro.reset();
        QCOMPARE(filas, 2);
        QVERIFY(!e.Lee(1).borrada);
    }

    // Pressing 4007 counts as a click, yet it shows no box at all.
    void findButtonOnlyClicksAndTipsAreSet()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega(Ventas(2));
        QString tipBuscar, tipAceptar, tituloAceptar;
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            d.Button(4007)->click();
            tipBuscar = kit::BalloonTipOf(d.Button(4007)).text;
            tipAceptar = kit::BalloonTipOf(d.Button(4017)).text;
            tituloAceptar = kit::BalloonTipOf(d.Button(4017)).title;
        });
        QVERIFY(tracing::TrazaVentas());
        QCOMPARE(e.desk.Clicks(), 1);
        QVERIFY(e.desk.Boxes().isEmpty());
        QCOMPARE(tipBuscar, QStringLiteral("Botón sin uso actualmente"));
        QCOMPARE(tipAceptar, QStringLiteral("Proceso que intenta efectuar la aceptación de productos vendidos que "
                                            "hayan sido rechazados por falta de aceptación previa"));
        QCOMPARE(tituloAceptar, QStringLiteral("     ACEPTACION  "));
    }

    // Button states are sampled three times: at opening, after the filter press of 4017, and after
    // 4018 removes the filter. 4018 is enabled only while the filter is on, and 4012 only while it
    // is off. The filtered grid shows just record 2, the one with the error text.
    void filterAndSendButtonRules()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QList<Venta> ventas = Ventas(3);
        ventas[1].derror = QStringLiteral("No ha informado la recepcion del producto");
        e.Agrega(ventas);
        QList<bool> filtro, envio;
        QList<int> filas;
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            filtro << d.Button(4018)->isEnabled();
            envio << d.Button(4012)->isEnabled();
            d.Button(4017)->click();
            filtro << d.Button(4018)->isEnabled();
            envio << d.Button(4012)->isEnabled();
            filas << Grid(d)->rowCount();
            d.Button(4018)->click();
            filtro << d.Button(4018)->isEnabled();
            envio << d.Button(4012)->isEnabled();
            filas << Grid(d)->rowCount();
        });
        QVERIFY(tracing::TrazaVentas());
        QCOMPARE(filtro, QList<bool>({false, true, false}));
        QCOMPARE(envio, QList<bool>({true, false, true}));
        QCOMPARE(filas, QList<int>({1, 3}));
        // Removing the filter also clears the shared lFiltro flag.
        QVERIFY(!shell::App().lFiltro);
        // The first box shown during the sequence has the title ATENCION...
        QCOMPARE(e.desk.Boxes().at(0).title, QStringLiteral("ATENCION..."));
    }

    // While aMensajes is empty, moving the current row leaves typed text in box 4009 alone. Once
    // aMensajes is filled, each row change shows the entry whose index is the current row: row 1
    // shows dos, and row 2, past the end of the two-entry list, empties the box.
    void messageBoxFollowsTheMessagesOnlyOnceThereAreAny()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega(Ventas(3));
        QString antes, despues, fuera;
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            auto* caja = d.ControlAs<QPlainTextEdit>(4009);
            caja->setPlainText(QStringLiteral("escrito"));
            Grid(d)->setCurrent(2);
            antes = caja->toPlainText();
            shell::App().aMensajes = QStringList({QStringLiteral("uno"), QStringLiteral("dos")});
            Grid(d)->setCurrent(1);
            despues = caja->toPlainText();
            Grid(d)->setCurrent(2); // record 3, beyond the list
            fuera = caja->toPlainText();
        });
        QVERIFY(tracing::TrazaVentas());
        QCOMPARE(antes, QStringLiteral("escrito"));
        QCOMPARE(despues, QStringLiteral("dos"));
        QCOMPARE(fuera, QString());
        // The two messages set inside the callback are still there after the screen closes.
        QVERIFY(shell::App().aMensajes.size() == 2); // emptied only at the next opening
    }

    // The table file is moved into a subfolder so it is no longer at its place. The queued path
    // answers the file request, and the screen then opens on the moved table with its 2 rows. One
    // Alert box comes before the single file request.
    void tableNotAtItsPlaceLetsTheUserPickIt()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega(Ventas(2));
        const QString otra = e.Carpeta() + QStringLiteral("/otra");
        QVERIFY(QDir().mkpath(otra));
        QVERIFY(QFile::rename(e.RutaTabla() + ".dbf", otra + "/mxtraza.dbf"));

        int filas = -1;
        e.desk.QueueFile(otra + "/mxtraza.dbf");
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) { filas = Grid(d)->rowCount(); });
        QVERIFY(tracing::TrazaVentas());
        QCOMPARE(filas, 2);
        QCOMPARE(e.desk.Boxes().size(), 1);
        QCOMPARE(e.desk.Boxes().at(0).kind, kit::BoxKind::Alert);
        QCOMPARE(e.desk.Boxes().at(0).title, QStringLiteral(" SELECCION DE ARCHIVO MXTRAZA.DBF"));
        QVERIFY(e.desk.Boxes().at(0).text.startsWith("COMO NO SE HA ENCONTRADO EL ARCHIVO \\MELDORIX\\MXTRAZA.DBF"));
        QCOMPARE(e.desk.FileRequests().size(), 1);
        QCOMPARE(e.desk.FileRequests().at(0).title, QStringLiteral("Importar Datos de Ventas desde Archivo MXTRAZA.DBF"));
        // The filter string has a description, a pipe, the file pattern and a closing pipe.
        QCOMPARE(e.desk.FileRequests().at(0).filter,
                 QStringLiteral("Archivo de Productos Dispensados (mxtraza.dbf)|mxtraza.dbf|"));

        // No file chosen: the stop message and no screen.
        e.desk.Clear();
        e.desk.QueueFile(QString());
        // An empty path answers the second file request. TrazaVentas then returns false and opens
        // no screen, and the second box recorded is the Stop box with its text and title.
        QVERIFY(!tracing::TrazaVentas());
        QCOMPARE(e.desk.Dialogs().size(), 0);
        QCOMPARE(e.desk.Boxes().size(), 2);
        QCOMPARE(e.desk.Boxes().at(1).kind, kit::BoxKind::Stop);
        QCOMPARE(e.desk.Boxes().at(1).text, QStringLiteral("NO SE HA SELECCIONADO NINGUN ARCHIVO PARA PROCESAR..."));
        QCOMPARE(e.desk.Boxes().at(1).title, QStringLiteral(" ERROR"));
    }

    // Each row names the way the table is made unopenable: danada true cuts the file short, and
    // false holds it open exclusively. causa is the text the log line must contain.
    void aTableThatWillNotOpenAsksForTheFileAndLogsWhy_data()
    {
        QTest::addColumn<bool>("danada");
        QTest::addColumn<QString>("causa");
        QTest::newRow("held by another program") << false << QString("in use");
        QTest::newRow("damaged") << true << QString("is damaged");
    }

    void aTableThatWillNotOpenAsksForTheFileAndLogsWhy()
    {
        QFETCH(bool, danada);
        QFETCH(QString, causa);
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega(Ventas(2));
        // Declared outside the branch so that the exclusive open lasts until the end of the test
        // function.
        std::unique_ptr<tables::Table> otro;
        if (danada) {
            QFile tabla(e.RutaTabla() + ".dbf");
            // Removes the last 20 bytes from the table file.
            QVERIFY(tabla.resize(tabla.size() - 20));
        } else {
            otro = tables::Table::Open(e.RutaTabla(), tables::OpenMode::Exclusive);
        }
        // Created before the call so that it gathers the log lines written during TrazaVentas. On
        // failure, all captured lines are printed.
        LogCapture log;
        // The user picks no file, so the call returns false after the selection alert and the stop
        // box.
        e.desk.QueueFile(QString());
        QVERIFY(!tracing::TrazaVentas());
        // What the user sees is the same either way; the log holds the cause.
        QCOMPARE(e.desk.Boxes().size(), 2);
        QCOMPARE(e.desk.Boxes().at(0).title, QStringLiteral(" SELECCION DE ARCHIVO MXTRAZA.DBF"));
        QVERIFY2(log.Has({"Guarded step abandoned: ", causa}), qPrintable(log.Lines().join('\n')));
    }

    // Ticking row 1 (record 2) in column 0 must not keep the record locked. Another program can
    // lock it while the screen is still open, and the tick is still saved.
    void aTickedRowIsNotLeftLocked()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega(Ventas(2));
        bool libre = false;
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            QVERIFY(Grid(d)->toggleCheck(1, 0));
            auto otro = e.OtroPrograma();
            otro->GoTo(2);
            libre = otro->Lock();
        });
        QVERIFY(tracing::TrazaVentas());
        QVERIFY(libre);
        QVERIFY(e.Lee(2).flag);
    }

    // Record 2 is locked elsewhere. The edit of column 5 on row 0 commits, while the one on row 1
    // is refused and commitEdit returns false. A tick on row 0 still works after the refused edit.
    // Record 1 ends with serie NUEVA and its flag set, and record 2 keeps S2.
    void cellEditUnderTheRowLock()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega(Ventas(2));
        auto otro = e.OtroPrograma();
        otro->GoTo(2);
        QVERIFY(otro->Lock());
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            kit::ListControl* g = Grid(d);
            g->setCurrent(0, 5);
            QVERIFY(g->openEditor(QStringLiteral("NUEVA")));
            QVERIFY(g->commitEdit());
            g->setCurrent(1, 5);
            QVERIFY(g->openEditor(QStringLiteral("OTRA")));
            QVERIFY(!g->commitEdit()); // held by another program: dropped
            QVERIFY(g->toggleCheck(0, 0));
        });
        QVERIFY(tracing::TrazaVentas());
        otro.reset();
        QCOMPARE(e.Lee(1).serie, QStringLiteral("NUEVA"));
        QVERIFY(e.Lee(1).flag);
        QCOMPARE(e.Lee(2).serie, QStringLiteral("S2"));
    }
    // The batch send, the acceptance's second press and the cancellation stop before any request
    // when the HTTP object cannot be made, after the one-button attention box.
    void serviceObjectsNotMade_data()
    {
        // The buttons are pressed in list order, and only the last press meets the failure. The
        // acceptance is pressed twice because its first press is the filter.
        QTest::addColumn<QList<int>>("botones");
        QTest::newRow("send") << QList<int>({4012});
        QTest::newRow("acceptance") << QList<int>({4017, 4017});
        QTest::newRow("cancellation") << QList<int>({4011});
    }
    // A single ticked record with a transaction number and the error text, so that each of the
    // three actions has a row to work on. The queued Yes answers the cancellation's question.
    void serviceObjectsNotMade()
    {
        QFETCH(QList<int>, botones);
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        Venta v;
        v.serie = QStringLiteral("S1");
        v.flag = true;
        v.nrotran = QStringLiteral("1234567");
        v.derror = QStringLiteral("No ha informado la recepcion del producto");
        e.Agrega({v});
        e.desk.QueueAnswer(kit::kAnswerYes); // the cancellation's question
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            for (int i = 0; i < botones.size(); ++i) {
                // FailNext is armed just before the last press, so earlier presses such as the
                // filter are not touched. ClearFailures afterwards keeps any unused failure from
                // reaching later tests.
                if (i == botones.size() - 1)
                    platform::ObjectFactory::FailNext("Microsoft.XMLHTTP", 2, platform::kRegdbEClassNotReg);
                d.Button(botones.at(i))->click();
            }
        });
        QVERIFY(tracing::TrazaVentas());
        platform::ObjectFactory::ClearFailures();

        QVERIFY(!e.desk.Boxes().isEmpty());
        const kit::Box caja = e.desk.Boxes().last();
        QCOMPARE(caja.kind, kit::BoxKind::Attention);
        QCOMPARE(caja.title, QStringLiteral("Attention"));
        QCOMPARE(caja.text, QStringLiteral("Error en la creacion del objeto Microsoft.XMLHTTP : REGDB_E_CLASSNOTREG"));
        // No request reached the simulated service.
        QVERIFY(e.sim.Requests().empty());
        const Fila f = e.Lee(1);
        // The record is left as it was: still ticked, not processed, not refused and not deleted,
        // with its error text and transaction number intact. The number is compared after
        // trimming.
        QVERIFY(f.flag && !f.procesada && !f.error && !f.borrada);
        QCOMPARE(f.derror, QStringLiteral("No ha informado la recepcion del producto"));
        QCOMPARE(f.nrotran.trimmed(), QStringLiteral("1234567"));
    }
    // Every picture button: its bitmap (present in the library), its tip and the tip's title; the
    // mark-all picture shows the mark-all state.
    void buttonPicturesAndTips()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega(Ventas(1));
        // Pairs each button id with its bitmap name, tip text and tip title. The title is empty
        // for the four plain navigation and print buttons.
        struct Esperado {
            int id;
            const char* bitmap;
            QString tip;
            QString titulo;
        };
        const QList<Esperado> esperados = {
            {4003, "b_xtop", QStringLiteral("Ir al principio"), {}},
            {4004, "b_xbottom", QStringLiteral("Ir al final"), {}},
            {4007, "b_xfind", QStringLiteral("Botón sin uso actualmente"), {}},
            {4024, "b_xprint", QStringLiteral("Imprimir listado"), {}},
            {4017, "b_xstock",
             QStringLiteral("Proceso que intenta efectuar la aceptación de productos vendidos que hayan sido "
                            "rechazados por falta de aceptación previa"),
             QStringLiteral("     ACEPTACION  ")},
            {4018, "b_xfilter",
             QStringLiteral("Este proceso Elimina el Filtro aplicado a la Base de Datos de Ventas a trazar"),
             QStringLiteral(" ELIMINACION DE FILTRO ")},
            {4016, "b_marcablack", QStringLiteral("Marcar/Desmarcar TODAS las Transacciones"),
             QStringLiteral("SELECCIONAR")},
            {4011, "b_xundo", QStringLiteral("Cancela la Transacción Seleccionada"), QStringLiteral("CANCELACION")},
            {4022, "b_xcut", QStringLiteral("Elimina la Transaccion Seleccionada"),
             QStringLiteral("ELIMINAR REGISTRO")},
        };
        QStringList marca;
        QString logo;
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
            for (const Esperado& x : esperados) {
                QAbstractButton* b = d.Button(x.id);
                // The kitBitmap property names the picture, and kit::Bitmap must find that name in
                // the library, not a null image.
                QCOMPARE(b->property("kitBitmap").toString(), QString::fromLatin1(x.bitmap));
                QVERIFY2(!kit::Bitmap(QString::fromLatin1(x.bitmap)).isNull(), x.bitmap);
                const kit::BalloonTip globo = kit::BalloonTipOf(b);
                QCOMPARE(globo.text, x.tip);
                QCOMPARE(globo.title, x.titulo);
            }
            // The logo label 4001 is read through the same property.
            logo = d.Label(4001)->property("kitBitmap").toString();
            // The first mark-all press switches its picture to b_marcared and the second switches
            // it back to b_marcablack. b_marcared is also checked to exist in the library.
            d.Button(4016)->click();
            marca << d.Button(4016)->property("kitBitmap").toString();
            d.Button(4016)->click();
            marca << d.Button(4016)->property("kitBitmap").toString();
        });
        QVERIFY(tracing::TrazaVentas());
        QCOMPARE(logo, QStringLiteral("logo"));
        QVERIFY(!kit::Bitmap(QStringLiteral("b_marcared")).isNull());
        QCOMPARE(marca, QStringList({"b_marcared", "b_marcablack"}));
    }
};

int main(int argc, char** argv)
{
    // Set before the QApplication is made, since Qt picks its platform when the application object
    // is constructed. This lets every test run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PantallaTest test;
    // qExec runs each private slot in turn, once per data row for the slots that have a _data
    // partner.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pantalla.moc"
