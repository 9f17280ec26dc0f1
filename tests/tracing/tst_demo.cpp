// The demo's round: the program started on a working folder like the demo's, the simulator seeded
// from the demo's seed file, the key typed in the main window, the sales screen opened from the bar,
// every row ticked and sent.
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/Guarded.h"
#include "kit/ListControl.h"
#include "kit/ScriptedDesk.h"
#include "platform/Clock.h"
#include "shell/AppState.h"
#include "shell/Main.h"
#include "shell/MainWindow.h"
#include "mxtraza/MxTraza.h"
#include "shell/PantallasReferencias.h"
#include "simulator/Simulator.h"
#include "tables/Table.h"
#include "tracing/TrazaVentas.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace mx = mxtraza;

namespace {

// One row of the table CreaMxTraza fills; each field is written into the mx column of the matching
// name.
struct VentaDemo {
    const char* gtin;
    const char* serie;
    const char* producto;
    const char* codos;
    const char* nroaf;
    const char* nrotick;
};

// The three sales the demo leaves waiting.
const VentaDemo kVentas[] = {
    {"07795312002103", "IBU0001", "IBUPROFENO 400 X 20", "112", "445566", "0001-00012345"},
    {"07791234000017", "AMX0001", "AMOXICILINA 500 X 16", "1", "", "0001-00012346"},
    {"07798765000019", "ENA0001", "ENALAPRIL 10 X 30", "112", "778899", "0001-00012347"},
};

// Creates the table in FoxPro2 format, opens it exclusively and appends one record per kVentas,
// all with the same date and hour; the date is the day the test later sets on the clock.
void CreaMxTraza(const QString& ruta)
{
    tables::Table::Create(ruta, mxtraza::MxTrazaFields(), tables::Format::FoxPro2);
    auto t = tables::Table::Open(ruta, tables::OpenMode::Exclusive);
    for (const VentaDemo& v : kVentas) {
        t->Append();
        t->Put(mx::kGtin, QString::fromLatin1(v.gtin));
        t->Put(mx::kNroSerie, QString::fromLatin1(v.serie));
        t->Put(mx::kProducto, QString::fromLatin1(v.producto));
        t->Put(mx::kCodOs, QString::fromLatin1(v.codos));
        t->Put(mx::kNroAf, QString::fromLatin1(v.nroaf));
        t->Put(mx::kNroTick, QString::fromLatin1(v.nrotick));
        t->Put(mx::kFechaOp, QDate(2026, 12, 14));
        t->Put(mx::kHora, QStringLiteral("09:30"));
    }
    t->Close();
}

// The ini points the program at the simulator's URL; its user and gln are what the test later
// expects in arg1 and gln_origen. CRLF line endings are written as they stand.
bool EscribeIni(const QString& ruta, const std::string& url)
{
    QFile ini(ruta);
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    const QByteArray texto = "[Modo]\r\nUrlProduccion=" + QByteArray::fromStdString(url)
                             + "\r\nWsseUsuario=demows\r\nWssePassword=demows-clave\r\n"
                               "Namespace=http://servicio.trazabilidad.demo/\r\n\r\n"
                               "[User]\r\nusuario=farmacia\r\npassword=demo1234\r\nTipo=1\r\n"
                               "gln=7790000000017\r\ncuit=30712345671\r\n";
    // QFile::write returns -1 on error or the count written, so comparing with the size fails on
    // an error and on a short write.
    return ini.write(texto) == texto.size();
}

} // namespace

class DemoTest : public QObject {
    Q_OBJECT
private slots:
    void keyThenSalesThenSendAll();
};

// Drives the whole program through MAIN: the key is typed in the main window, the sales screen is
// opened, every row is ticked and sent, and then the simulator's requests, the boxes and the table
// on disk are checked.
void DemoTest::keyThenSalesThenSendAll()
{
    tracesim::Simulator sim;
    std::string error;
    // The seed file fills the simulator before Start; on failure the error text becomes the
    // failure message.
    QVERIFY2(sim.LoadSeedFile(QV_SOURCE_DIR "/demo/tracesim.txt", &error), error.c_str());
    QVERIFY2(sim.Start(&error), error.c_str());

    // The temporary folder plays drive C through the drive variable set below; the working folder
    // and the table paths all hang from it.
    QTemporaryDir c;
    const QString trabajo = c.path() + QStringLiteral("/quorvane");
    QVERIFY(QDir(c.path()).mkpath(QStringLiteral("quorvane/manual")));
    QVERIFY(QDir(c.path()).mkpath(QStringLiteral("meldorix")));
    // The two reference tables are copied from the demo folder into the working folder.
    for (const char* tabla : {"GLNS.DBF", "EVENTOS.DBF"})
        QVERIFY(QFile::copy(QStringLiteral(QV_SOURCE_DIR "/demo/") + QLatin1String(tabla),
                            trabajo + QLatin1Char('/') + QLatin1String(tabla)));
    CreaMxTraza(mxtraza::MxTrazaPath(c.path()));
    QVERIFY(EscribeIni(trabajo + QStringLiteral("/Quorvane.ini"), sim.Url()));
    const QString rcc = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane.rcc");
    // Any file left beside the executable is removed first, since QFile::copy does not overwrite
    // an existing file.
    QFile::remove(rcc);
    QVERIFY(QFile::copy(QStringLiteral(QV_BINARY_DIR "/quorvane.rcc"), rcc));

    const QString anterior = QDir::currentPath();
    QVERIFY(QDir::setCurrent(trabajo));
    qputenv("QUORVANE_DRIVES", ("C=" + c.path()).toUtf8());
    platform::Clock::Set(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    // The guard undoes the clock, the current folder, the drive variable, the resource file and
    // the app state on every way out, including an early return from a failed check.
    const auto restaura = qScopeGuard([&] {
        platform::Clock::Set({});
        QDir::setCurrent(anterior);
        qunsetenv("QUORVANE_DRIVES");
        QFile::remove(rcc);
        shell::ResetApp();
    });
    // Class and app state are cleared before MAIN runs, so it starts from a fresh state.
    shell::TVarPub::ForgetClass();
    shell::ResetApp();

    shell::Pantallas pantallas;
    // The sales hook calls TrazaVentas, the same screen the other tests open directly.
    pantallas.ventas = [] { tracing::TrazaVentas(); };
    shell::PonPantallasDeReferencias(pantallas);

    kit::ScriptedDesk desk;
    // The scripted desk is installed for this scope, so the dialog script below runs when the
    // sales screen opens.
    kit::DeskScope scope(desk);
    bool desbloqueada = false;
    int filasAlAbrir = -1;
    int filasTrasEnviar = -1;
    QString cuenta, serieQueQueda, mensaje;
    // The row count and counter label are read before anything is clicked, and the rows left, the
    // first remaining serial and the message box are read after the send.
    desk.QueueDialog("ventas", [&](kit::Dialog& d) {
        auto* grid = qobject_cast<kit::ListControl*>(d.Control(4002));
        QVERIFY(grid);
        filasAlAbrir = grid->rowCount();
        cuenta = d.Label(4006)->text();
        d.Button(4016)->click(); // tick every row
        d.Button(4012)->click(); // send
        filasTrasEnviar = grid->rowCount();
        // The cell is read only when a row remains, so an emptied grid is never asked for row 0.
        if (filasTrasEnviar > 0)
            serieQueQueda = grid->cellText(0, 5).trimmed();
        mensaje = d.ControlAs<QPlainTextEdit>(4009)->toPlainText();
    });
    // A zero-delay timer runs once MAIN's event loop is running, after the main window exists; the
    // guard clicks Boton(9) on every path out of the lambda, failed checks included.
    QTimer::singleShot(0, [&] {
        auto* ventana = qobject_cast<shell::MainWindow*>(shell::App().oWnd.data());
        const auto fin = qScopeGuard([&] {
            if (ventana)
                QTest::mouseClick(ventana->Boton(9), Qt::LeftButton);
        });
        QVERIFY(ventana);
        ventana->CampoClave()->setFocus();
        QTest::keyClicks(ventana->CampoClave(), QStringLiteral("demo1234"));
        QTest::keyClick(ventana->CampoClave(), Qt::Key_Return);
        // Button 4 is clicked only when the key unlocked the window, so a wrong key leaves
        // desbloqueada false and the check below fails.
        desbloqueada = ventana->Desbloqueado();
        if (desbloqueada)
            QTest::mouseClick(ventana->Boton(4), Qt::LeftButton);
    });
    // MAIN runs the event loop until it ends; it must return 0.
    QCOMPARE(shell::MAIN(pantallas), 0);

    QVERIFY(desbloqueada);
    QVERIFY(!desk.PendingScripts()); // the sales screen opened
    QCOMPARE(filasAlAbrir, 3);
    // The counter is zero-padded to five digits: 3 rows give "00003".
    QCOMPARE(cuenta, QStringLiteral("00003"));

    // Two units are in the pharmacy's stock; the third awaits the confirmation of its delivery.
    const auto pedidos = sim.Requests("sendMedicamentos");
    // One sendMedicamentos per ticked row, each carrying the user and gln written to the ini.
    QCOMPARE(pedidos.size(), size_t(3));
    for (const auto& pedido : pedidos) {
        QCOMPARE(pedido.args.at("arg1"), std::string("farmacia"));
        QCOMPARE(pedido.args.at("arg0/gln_origen"), std::string("7790000000017"));
    }
    QList<kit::Box> resumen;
    for (const kit::Box& b : desk.Boxes())
        if (b.title == QStringLiteral(" INFORMACION"))
            resumen << b;
    // Exactly one summary box, counting the two accepted and the one refused.
    QCOMPARE(resumen.size(), 1);
    QVERIFY2(resumen.at(0).text.contains(QStringLiteral("TRANSACCIONES OK = 2\r\nTRANSACCIONES CON ERRORES = 1")),
             qPrintable(resumen.at(0).text));
    QCOMPARE(filasTrasEnviar, 1);
    // The row left in the grid is the refused one, and the message box shows its refusal.
    QCOMPARE(serieQueQueda, QStringLiteral("ENA0001"));
    QVERIFY2(mensaje.contains(QStringLiteral("No ha informado la recepcion del producto")), qPrintable(mensaje));

    // The two reported rows are gone from the table; the refused one stays, marked in error.
    tables::TableOptions opciones;
    // Deleted records are not hidden, so all three stay counted and readable.
    opciones.hideDeleted = false;
    auto t = tables::Table::Open(mxtraza::MxTrazaPath(c.path()), tables::OpenMode::Shared, opciones);
    QCOMPARE(t->RecCount(), 3u);
    // Records 1 and 2 are deleted yet still marked processed and hold a transaction number.
    for (uint32_t recno : {1u, 2u}) {
        const tables::Record r = t->Read(recno);
        QVERIFY(r.Deleted());
        QVERIFY(r.Get(mx::kProcesada).toBool());
        QVERIFY(!r.Get(mx::kNroTran).toString().trimmed().isEmpty());
    }
    const tables::Record refusada = t->Read(3);
    QVERIFY(!refusada.Deleted());
    QVERIFY(refusada.Get(mx::kError).toBool());
    QVERIFY(!refusada.Get(mx::kProcesada).toBool());
}

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // kit::Application is constructed here instead of QApplication, after the platform has been
    // set.
    kit::Application app(argc, argv);
    DemoTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_demo.moc"
