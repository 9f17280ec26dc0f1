// Twenty bristane processes at once on one MXTRAZA, while quorvane runs its start-up tidy and then a
// sales batch on the same table: afterwards no row is lost or doubled, every outcome is in its row,
// and a reader of its own (python3-dbf) reads the table whole.
#include "kit/Dialog.h"
#include "mxtraza/MxTraza.h"
#include "shell/TidyMxTraza.h"
#include "support/Entorno.h"
#include "tracing/TrazaVentas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>
#include <vector>

using namespace prueba;

namespace {

namespace mx = mxtraza;

constexpr int kProcesos = 20;
constexpr int kRegistros = 12; // per process
constexpr int kVentas = 20;    // rows of the sales batch
constexpr int kQuietas = 10;   // rows nobody touches
constexpr char kGtin[] = "07795312002103";
const QString kBristane = QStringLiteral(QV_BINARY_DIR "/src/bristane");
const QString kLector = QStringLiteral(QV_SOURCE_DIR "/tests/tracing/support/filas_dbf.py");

// What happens to record i of a process: even ones are accepted (in stock), odd ones refused; an
// accepted one of every other pair has its row in the table before the run.
bool Aceptado(int i) { return i % 2 == 0; }
bool ConFila(int i) { return i % 4 == 0; }
QString SerieBristane(int p, int i) { return QStringLiteral("B%1-%2").arg(p, 2, 10, QLatin1Char('0')).arg(i, 2, 10, QLatin1Char('0')); }
QString SerieVenta(int k) { return QStringLiteral("V%1").arg(k, 2, 10, QLatin1Char('0')); }
QString SerieQuieta(int k) { return QStringLiteral("Q%1").arg(k, 2, 10, QLatin1Char('0')); }

Venta ConSerie(const QString& serie, const QString& derror = {})
{
    Venta v;
    v.serie = serie;
    v.derror = derror;
    return v;
}

QString Argumento(int p)
{
    QString a;
    for (int i = 0; i < kRegistros; ++i)
        a += QStringLiteral("%1;%2;112;AF%3;T-%3;IBUPROFENO 400;<END>").arg(kGtin, SerieBristane(p, i)).arg(p);
    return a;
}

void EscribeIniBristane(const Entorno& e)
{
    QDir(e.Carpeta()).mkpath(QStringLiteral("quorvane"));
    QFile ini(e.Carpeta() + QStringLiteral("/quorvane/Quorvane.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Modo]\r\nUrlProduccion=%1\r\nWsseUsuario=%2\r\nWssePassword=%3\r\nNamespace=%4\r\n"
                             "[User]\r\nUsuario=%5\r\nPassword=%6\r\ngln=%7\r\n")
                  .arg(QString::fromStdString(e.sim.Url()), kWsseUsuario, kWsseClave, kNamespace, kUsuario, kClave, kGln)
                  .toLatin1());
}

struct Leida {
    bool borrada, procesada, error, flag;
    QString derror;
};

// Every row by serial, as python3-dbf reads the file; fails the test when it cannot.
std::multimap<QString, Leida> LeeConOtroLector(const QString& tabla, int* cuenta)
{
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {kLector, tabla});
    std::multimap<QString, Leida> filas;
    if (!py.waitForFinished(60000) || py.exitCode() != 0) {
        qWarning("python3-dbf: %s", py.readAllStandardError().constData());
        *cuenta = -1;
        return filas;
    }
    const QJsonObject doc = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    *cuenta = doc.value("count").toInt();
    for (const QJsonValue& v : doc.value("rows").toArray()) {
        const QJsonObject o = v.toObject();
        filas.insert({o.value("serie").toString(),
                      {o.value("borrada").toBool(), o.value("procesada").toBool(), o.value("error").toBool(),
                       o.value("flag").toBool(), o.value("derror").toString()}});
    }
    return filas;
}

// The pharmacist ticks the sales rows; a row a bristane process holds is tried again.
void MarcaVentas(const Entorno& e)
{
    auto t = tables::Table::Open(e.RutaTabla(), tables::OpenMode::Shared);
    for (t->GoTop(); !t->Eof(); t->Skip()) {
        if (!t->Text(mx::kNroSerie).startsWith(QLatin1Char('V')))
            continue;
        QTRY_VERIFY_WITH_TIMEOUT(t->Lock(), 10000);
        t->Put(mx::kFlag, true);
    }
    t->UnlockAll();
}

} // namespace

class ConcurrenciaTest : public QObject {
    Q_OBJECT

private slots:
    void twentyProcessesATidyAndASalesBatchLoseAndDoubleNothing()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        EscribeIniBristane(e);
        QList<Venta> filas;
        for (int p = 0; p < kProcesos; ++p)
            for (int i = 0; i < kRegistros; ++i) {
                if (Aceptado(i))
                    e.EnStock(kGtin, SerieBristane(p, i));
                if (ConFila(i))
                    filas.append(ConSerie(SerieBristane(p, i)));
            }
        for (int k = 0; k < kVentas; ++k) {
            filas.append(ConSerie(SerieVenta(k)));
            if (k % 2 == 0)
                e.EnStock(kGtin, SerieVenta(k));
        }
        for (int k = 0; k < kQuietas; ++k)
            filas.append(ConSerie(SerieQuieta(k), QStringLiteral("quieta")));
        e.Agrega(filas);

        // bristane alone in a folder: without its box module its boxes go to stderr and it ends.
        QTemporaryDir solo;
        QVERIFY(QFile::copy(kBristane, solo.path() + QStringLiteral("/bristane")));
        std::vector<std::unique_ptr<QProcess>> procesos;
        for (int p = 0; p < kProcesos; ++p) {
            auto b = std::make_unique<QProcess>();
            b->setWorkingDirectory(e.Carpeta());
            b->setProgram(solo.path() + QStringLiteral("/bristane"));
            b->setArguments({Argumento(p)});
            procesos.push_back(std::move(b));
        }
        for (auto& b : procesos)
            b->start();

        // quorvane starting meanwhile: the tidy (due a pack), then the sales batch of the ticked rows.
        shell::TidyMxTraza(e.RutaTabla(), QStringLiteral("01/01/20"));
        MarcaVentas(e);
        e.desk.QueueDialog("ventas", [&](kit::Dialog& d) { d.Button(4012)->click(); });
        QVERIFY(tracing::TrazaVentas({}));

        for (auto& b : procesos) {
            QVERIFY(b->state() == QProcess::NotRunning || b->waitForFinished(180000));
            QCOMPARE(b->exitStatus(), QProcess::NormalExit);
            QCOMPARE(b->exitCode(), 0);
            const QByteArray salida = b->readAllStandardError();
            QVERIFY2(salida.contains("ERRORES RECIBIDOS"), salida.constData());
        }

        int cuenta = 0;
        const auto leidas = LeeConOtroLector(e.RutaTabla() + QStringLiteral(".dbf"), &cuenta);
        QVERIFY2(cuenta >= 0, "python3-dbf cannot read the table");
        QCOMPARE(size_t(cuenta), leidas.size());
        QCOMPARE(leidas.count(QString()), size_t(0)); // no blank row

        // Every serial was sent exactly once.
        std::map<std::string, int> enviados;
        for (const auto& r : e.sim.Requests("sendMedicamentos"))
            ++enviados[r.args.at("arg0/numero_serial")];
        for (const auto& [serie, veces] : enviados)
            QVERIFY2(veces == 1, serie.c_str());
        QCOMPARE(enviados.size(), size_t(kProcesos * kRegistros + kVentas));

        for (int p = 0; p < kProcesos; ++p)
            for (int i = 0; i < kRegistros; ++i) {
                const QString serie = SerieBristane(p, i);
                const auto n = leidas.count(serie);
                const auto it = leidas.find(serie);
                if (!Aceptado(i)) { // refused: appended once, with its error
                    QVERIFY2(n == 1, qPrintable(serie));
                    QVERIFY(it->second.error && !it->second.procesada && !it->second.borrada);
                    QVERIFY(it->second.derror.startsWith(QStringLiteral("No ha informado la recepcion")));
                } else if (ConFila(i)) { // reported: its row marked (the tidy may have packed it away since)
                    QVERIFY2(n <= 1, qPrintable(serie));
                    if (n == 1) {
                        QVERIFY2(it->second.procesada && !it->second.error, qPrintable(serie));
                        QCOMPARE(it->second.derror, QStringLiteral("PRODUCTO DISPENSADO OK!"));
                    }
                } else { // reported without a row: nothing written
                    QVERIFY2(n == 0, qPrintable(serie));
                }
            }
        for (int k = 0; k < kVentas; ++k) {
            const QString serie = SerieVenta(k);
            QVERIFY2(leidas.count(serie) == 1, qPrintable(serie));
            const Leida& f = leidas.find(serie)->second;
            QVERIFY2(!f.flag, qPrintable(serie));
            if (k % 2 == 0)
                QVERIFY2(f.procesada && !f.error && f.borrada, qPrintable(serie));
            else
                QVERIFY2(!f.procesada && f.error && !f.borrada, qPrintable(serie));
        }
        for (int k = 0; k < kQuietas; ++k) {
            const QString serie = SerieQuieta(k);
            QVERIFY2(leidas.count(serie) == 1, qPrintable(serie));
            const Leida& f = leidas.find(serie)->second;
            QVERIFY(!f.borrada && !f.procesada && !f.error && f.derror == QStringLiteral("quieta"));
        }
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ConcurrenciaTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_concurrencia.moc"
