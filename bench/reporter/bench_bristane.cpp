// bristane reporting one record against the simulator, from its start until its closing box is due
// (the reply copy is written just before that box), against a bare curl POST of the same request.
// Each run times one of each, one after the other; the result is the median of the runs' ratios (goal:
// under 1.3). Also prints both medians, bristane started with nothing to do (its start alone), and the
// fastest runs of each, which a busy machine disturbs less. bristane's boxes are loaded only after the
// reply copy is written.
#include "mxtraza/MxTraza.h"
#include "service/SendMedicamentos.h"
#include "simulator/Simulator.h"
#include "BenchResult.h"
#include "tables/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kVueltas = 31;
constexpr char kGtin[] = "07795312002103";
constexpr char kGln[] = "7790000000017";
const QString kBristane = QStringLiteral(QV_BINARY_DIR "/src/bristane");

std::string Serie(const char* prefijo, int n)
{
    return std::string(prefijo) + std::to_string(n);
}

// Milliseconds from the start of bristane until its reply copy exists; the process is then ended
// (its closing box would wait for a user). Negative on failure.
double CorreBristane(const QTemporaryDir& dir, const QString& argumento)
{
    const QString copia = dir.path() + "/quorvane/SendVentasBri_Res.xml";
    QFile::remove(copia);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVANE_DRIVES", "C=" + dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    QElapsedTimer reloj;
    reloj.start();
    p.start(kBristane, {argumento});
    double ms = -1;
    while (reloj.elapsed() < 20000) {
        if (QFile::exists(copia)) {
            ms = reloj.nsecsElapsed() / 1e6;
            break;
        }
        if (p.state() == QProcess::NotRunning)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    p.kill();
    p.waitForFinished(5000);
    return ms;
}

// Milliseconds for bristane to start and end with nothing to do (no argument): loading the program and
// its libraries, the part of every run no change to its work can shorten.
double CorreVacio(const QTemporaryDir& dir)
{
    QProcess p;
    p.setWorkingDirectory(dir.path());
    QElapsedTimer reloj;
    reloj.start();
    p.start(kBristane, {});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return -1;
    return reloj.nsecsElapsed() / 1e6;
}

double CorreCurl(const QString& curl, const QString& url, const QString& cuerpo)
{
    QProcess p;
    QElapsedTimer reloj;
    reloj.start();
    p.start(curl, {"-s", "-o", "/dev/null", "-X", "POST", "-H", "Content-Type: text/xml;charset=UTF-8", "-H",
                   "SOAPAction: " + url + "/sendMedicamentos", "-H", "Connection: Keep-Alive", "--data-binary",
                   "@" + cuerpo, url});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return -1;
    return reloj.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString curl = QStandardPaths::findExecutable("curl");
    if (curl.isEmpty() || !QFile::exists(kBristane)) {
        std::fprintf(stderr, "needs curl and %s\n", qPrintable(kBristane));
        return 1;
    }
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("quorvane");
    QDir(dir.path()).mkpath("meldorix");
    tables::Table::Create(mxtraza::MxTrazaPath(dir.path()), mxtraza::MxTrazaFields(), tables::Format::FoxPro2);

    tracesim::Simulator sim;
    sim.SetWsseAccount("wsuser", "wspass");
    sim.AddAccount({"farmacia", "clave", kGln, "FARMACIA"});
    for (int i = 0; i < kVueltas; ++i) {
        sim.AddStock({kGln, kGtin, Serie("B", i), "1", ""});
        sim.AddStock({kGln, kGtin, Serie("C", i), "1", ""});
    }
    std::string error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    const QString url = QString::fromStdString(sim.Url());
    QFile ini(dir.path() + "/quorvane/Quorvane.ini");
    ini.open(QIODevice::WriteOnly);
    ini.write(("[Modo]\r\nUrlProduccion=" + url + "\r\nWsseUsuario=wsuser\r\nWssePassword=wspass\r\n"
               "Namespace=http://service.pami.org.ar/\r\n[User]\r\nUsuario=farmacia\r\nPassword=clave\r\n"
               "gln=" + kGln + "\r\n").toLatin1());
    ini.close();

    service::ServiceAccount cuenta{url.toStdString(), "http://service.pami.org.ar/", "farmacia", "clave",
                                   "wsuser", "wspass", {}};
    std::vector<double> bristane, curlMs, vacio, razones;
    for (int i = 0; i < kVueltas; ++i) {
        const double b = CorreBristane(dir, QString(kGtin) + ";" + QString::fromStdString(Serie("B", i))
                                                + ";OS;AF;TK;ACTRON;<END>");
        service::RegistroMedicamento r;
        r.gtin = kGtin;
        r.numero_serial = Serie("C", i);
        r.id_evento = "111";
        r.gln_origen = kGln;
        r.f_evento = r.vencimiento = "05/03/2026";
        r.h_evento = "09:07";
        const QString cuerpo = dir.path() + "/curl.xml";
        QFile f(cuerpo);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QByteArray::fromStdString(
            service::RequestSendMedicamentos(cuenta, r, service::HeaderForm::Plain, service::kBlanksSales)));
        f.close();
        const double c = CorreCurl(curl, url, cuerpo);
        vacio.push_back(CorreVacio(dir));
        if (b < 0 || c < 0) {
            std::fprintf(stderr, "run %d failed (bristane %.1f ms, curl %.1f ms)\n", i, b, c);
            return 1;
        }
        bristane.push_back(b);
        curlMs.push_back(c);
        razones.push_back(b / c);
    }
    const auto aceptadas = sim.Transactions().size();
    const double mb = bench::Median(bristane), mc = bench::Median(curlMs);
    std::printf("bristane, one record, start to closing box: median %.1f ms over %d runs\n", mb, kVueltas);
    std::printf("curl POST of the same request:             median %.1f ms over %d runs\n", mc, kVueltas);
    std::printf("bristane started with nothing to do (program and libraries loaded): median %.1f ms\n",
                bench::Median(vacio));
    std::printf("transactions accepted by the simulator: %zu of %d\n", aceptadas, 2 * kVueltas);
    const double fb = *std::min_element(bristane.begin(), bristane.end());
    const double fc = *std::min_element(curlMs.begin(), curlMs.end());
    std::printf("fastest runs: bristane %.1f ms, curl %.1f ms (ratio %.2f)\n", fb, fc, fb / fc);
    std::printf("ratio of the medians: %.2f; bristane with nothing to do / curl: %.2f\n", mb / mc,
                bench::Median(vacio) / mc);
    const double razon = bench::Median(razones);
    std::printf("ratio bristane / curl, median of the runs' ratios: %.2f (goal < 1.3)\n", razon);
    bench::PrintResult("bristane_vs_curl", razon, 1.3);
    return 0;
}
