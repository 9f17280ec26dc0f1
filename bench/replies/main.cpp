// Large list replies and a large delivery file, each measured in a fresh process.
//
// Replies: the pending, history and stock queries fill their lists from a reply of 10,000 and of
// 100,000 list elements, dense (every child the list reads) and sparse (elements lacking children,
// which take the next element's value), served by the simulator on loopback. Each query runs whole
// (transport, copies, sorting, list); then the same reply is sorted and listed again on its own, and
// parsed by libxml2 alone (xmlReadMemory), in the same process. Goals, per list and shape, at 100,000
// elements: sorting and listing at most 3 times libxml2's parse, and at most 12 times the same at
// 10,000; peak memory of the whole query at most 4 times the reply's size above the process's size
// just before it. The whole query's time is printed too.
// Delivery file: the import of 1,000,000 package lines, peak memory at most 4 times the file's size
// above the size just before it.
//   bench_replies                                  makes the replies and the file, prints the ratios
//   bench_replies --query LIST URL                 one query (used by the first form)
//   bench_replies --import FILE                    one import (used by the first form)
//   bench_replies --one LIST ELEMENTS dense|sparse  one reply measured (pending, history or stock)
#include "BenchResult.h"
#include "kit/Desk.h"
#include "kit/ListArrayModel.h"
#include "kit/ListControl.h"
#include "kit/ScriptedDesk.h"
#include "queries/ConsultasPantalla.h"
#include "queries/FilaHistorico.h"
#include "queries/FilaPendiente.h"
#include "queries/FilaStock.h"
#include "queries/ObtenerHistorico.h"
#include "queries/ObtenerPendientes.h"
#include "queries/ObtenerStock.h"
#include "reception/FilaRecepcion.h"
#include "reception/ImportarDatos.h"
#include "reception/RecepcionPantalla.h"
#include "service/Exchange.h"
#include "shell/AppState.h"
#include "simulator/Simulator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <libxml/parser.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

constexpr char kGln[] = "7790000000017";
constexpr char kGtin[] = "07795312002103";

// ---------------------------------------------------------------- the measuring process

long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string name = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0)
            return std::stol(line.substr(name.size()));
    return 0;
}

// Idle size now; the peak counts from here (where the kernel lets the mark be reset).
long IdleKb()
{
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    return StatusKb("VmRSS");
}

void PointAt(const std::string& url)
{
    shell::AppState& app = shell::App();
    app.cUrl = QString::fromStdString(url);
    app.cNamespace = QStringLiteral("urn:bench");
    app.cUsuario = QStringLiteral("farmacia");
    app.cPassword = QStringLiteral("clave");
    app.cWsseUsuario = QStringLiteral("ws");
    app.cWssePassword = QStringLiteral("wsclave");
    app.cGlnPropio = QString::fromLatin1(kGln);
    app.gln_destino = QString::fromLatin1(kGln);
    app.dFechaD = QDate(2026, 12, 1);
    app.dFechaH = QDate(2026, 12, 31);
    app.oLimitesHttp.maxReply = size_t(256) << 20; // the dense history reply passes the default cap
}

// The reply as the exchange copied it (the copy ends with one byte 0x1A).
std::string ReplyCopy(const char* name)
{
    QFile copy(QDir::current().filePath(QString::fromLatin1(name)));
    if (!copy.open(QIODevice::ReadOnly))
        return {};
    std::string text = copy.readAll().toStdString();
    if (!text.empty() && text.back() == '\x1a')
        text.pop_back();
    return text;
}

double LibXml2Parse(const std::string& reply)
{
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        const double start = bench::ThreadCpu();
        xmlDocPtr doc = xmlReadMemory(reply.data(), int(reply.size()), nullptr, nullptr, XML_PARSE_NONET);
        times.push_back(bench::ThreadCpu() - start);
        if (!doc)
            return -1;
        xmlFreeDoc(doc);
    }
    return *std::min_element(times.begin(), times.end());
}

int MeasureQuery(const QString& list, const std::string& url)
{
    PointAt(url);
    QList<kit::ListColumn> columns = list == QLatin1String("pending") ? queries::ColumnasPendiente({})
        : list == QLatin1String("history")                            ? queries::ColumnasHistorico()
                                                                      : queries::ColumnasStock();
    kit::ListArrayModel model(columns);
    kit::ListControl control;
    control.setModel(&model);
    control.resize(1000, 600);
    control.show();
    model.setBlankRow();
    QProgressBar meter;
    meter.show();
    QLabel count;
    queries::ConsultaPantalla screen;
    screen.listado = &control;
    screen.modelo = &model;
    screen.medidor.SetBar(&meter);
    screen.cuenta = &count;
    screen.carpetaCopias = QDir::currentPath();
    kit::ScriptedDesk desk;
    desk.SetStrict(false);
    kit::DeskScope scope(desk);
    QApplication::processEvents();

    const long idle = IdleKb();
    const double start = bench::ThreadCpu();
    int pages = 0;
    bool ok = false;
    const char* copy = "";
    if (list == QLatin1String("pending")) {
        ok = queries::ObtenerPendientes(screen, 1, pages);
        copy = "GetTransaccionesNoConfirmadas_Res.xml";
    } else if (list == QLatin1String("history")) {
        ok = queries::ObtenerHistorico(screen, QString());
        copy = "ConsultaHistorico_Res.xml";
    } else {
        ok = queries::ObtenerStock(screen, QString::fromLatin1(kGtin));
        copy = "GetStock_Res.xml";
    }
    QApplication::processEvents();
    const double query = bench::ThreadCpu() - start;
    const long peak = StatusKb("VmHWM");
    const int rows = model.rowCount();

    // The same reply sorted and listed again, without the transport and the copy on disk. Both this and
    // libxml2's parse take the least of five rounds: the one the loaded machine disturbed least.
    const std::string text = ReplyCopy(copy);
    const size_t size = text.size();
    std::vector<double> rounds;
    for (int round = 0; round < 5; ++round) {
        model.setBlankRow();
        std::string once = text;
        const double again = bench::ThreadCpu();
        const service::Reply reply = service::SortReply(std::move(once));
        if (list == QLatin1String("pending"))
            queries::ListaPendientes(screen, reply.text);
        else if (list == QLatin1String("history"))
            queries::ListaHistorico(screen, reply.text);
        else
            queries::ListaStock(screen, QString::fromLatin1(kGtin), reply.text);
        rounds.push_back(bench::ThreadCpu() - again);
    }
    const double fill = *std::min_element(rounds.begin(), rounds.end());
    const double parse = LibXml2Parse(text);
    std::printf("measured: rows %d fill %.6f parse %.6f idle %ld peak %ld reply %zu ok %d query %.6f\n", rows, fill,
                parse, idle, peak, size, ok && model.rowCount() == rows ? 1 : 0, query);
    return ok && parse > 0 ? 0 : 1;
}

int MeasureImport(const QString& file)
{
    QList<kit::ListColumn> columns = reception::ColumnasRecepcion({});
    kit::ListArrayModel model(columns);
    kit::ListControl control;
    control.setModel(&model);
    control.resize(1000, 600);
    control.show();
    model.setBlankRow();
    reception::RecepcionPantalla screen;
    screen.filas = &model;
    screen.listado = &control;
    kit::ScriptedDesk desk;
    kit::DeskScope scope(desk);
    desk.QueueFile(file);
    QApplication::processEvents();

    const long idle = IdleKb();
    const double start = bench::ThreadCpu();
    reception::ImportarDatos(screen, 1);
    QApplication::processEvents();
    const double time = bench::ThreadCpu() - start;
    const long peak = StatusKb("VmHWM");
    std::printf("measured: rows %d fill %.6f parse 0 idle %ld peak %ld reply %lld ok 1\n", model.rowCount(), time, idle,
                peak, QFile(file).size());
    return 0;
}

// ---------------------------------------------------------------- the replies and the file

struct Child {
    const char* name;
    std::string value;
};

std::string Element(const char* name, const std::string& value)
{
    return std::string("<") + name + ">" + value + "</" + name + ">";
}

std::vector<Child> PendingChildren(int i)
{
    const std::string n = std::to_string(i);
    return {{"_id_transaccion", "2" + n},
            {"_id_transaccion_global", "1" + n},
            {"_f_transaccion", "10/12/2026"},
            {"_gtin", kGtin},
            {"_numero_serial", "SER" + n},
            {"_nombre", "IBUPROFENO 400 MG"},
            {"_gln_origen", "7791000000014"},
            {"_razon_social_origen", "DROGUERIA DEL SUR S.A."},
            {"_gln_destino", kGln},
            {"_razon_social_destino", "FARMACIA CENTRAL"},
            {"_d_evento", "DISTRIBUCION DEL PRODUCTO A UN ESLABON POSTERIOR"},
            {"_vencimiento", "31/12/2028"},
            {"_n_factura", "A0001-" + n},
            {"_n_remito", "R0001-" + n}};
}

std::vector<Child> HistoryChildren(int i)
{
    std::vector<Child> c = PendingChildren(i);
    c.push_back({"_lote", "L" + std::to_string(i % 100)});
    c.push_back({"_d_programa", "PROGRAMA"});
    return c;
}

std::vector<Child> StockChildren(int i)
{
    return {{"gtin", kGtin},
            {"serie", "SER" + std::to_string(i)},
            {"nombre", "IBUPROFENO 400 MG"},
            {"presentacion", "20 COMPRIMIDOS"},
            {"forma", "COMPRIMIDO"}};
}

// Dense: every child. Sparse: element i keeps child k only when (i + 2k) % 5 < 2, so that most
// values come from an element further on.
std::string Reply(const std::string& list, int elements, bool sparse)
{
    std::string text;
    for (int i = 0; i < elements; ++i) {
        const std::vector<Child> children =
            list == "pending" ? PendingChildren(i) : list == "history" ? HistoryChildren(i) : StockChildren(i);
        text += "<list>";
        for (size_t k = 0; k < children.size(); ++k)
            if (!sparse || (size_t(i) + 2 * k) % 5 < 2)
                text += Element(children[k].name, children[k].value);
        text += "</list>";
    }
    if (list == "pending")
        text += Element("cantPaginas", "1");
    return text + Element("resultado", "true");
}

const std::map<std::string, std::string> kOperation = {
    {"pending", "getTransaccionesNoConfirmadas"}, {"history", "getTransaccionesWS"}, {"stock", "getConsultaStock"}};

struct Measure {
    int rows = 0;
    double fill = 0, parse = 0, query = 0;
    long idle = 0, peak = 0;
    long long size = 0;
    bool ok = false;
};

Measure Run(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    Measure m;
    if (!child.waitForFinished(-1))
        return m;
    const QByteArray out = child.readAllStandardOutput();
    std::fputs(out.constData(), stdout);
    const int at = out.indexOf("measured: ");
    if (at < 0)
        return m;
    int ok = 0;
    std::sscanf(out.constData() + at, "measured: rows %d fill %lf parse %lf idle %ld peak %ld reply %lld ok %d query %lf",
                &m.rows, &m.fill, &m.parse, &m.idle, &m.peak, &m.size, &ok, &m.query);
    m.ok = ok == 1 && child.exitCode() == 0;
    return m;
}

Measure Query(const std::string& list, int elements, bool sparse)
{
    tracesim::Simulator sim;
    sim.SetWsseAccount("ws", "wsclave");
    sim.AddAccount({"farmacia", "clave", kGln, "FARMACIA CENTRAL"});
    tracesim::Fault fault;
    fault.kind = tracesim::FaultKind::Content;
    fault.text = Reply(list, elements, sparse);
    sim.ScriptFault(kOperation.at(list), 0, fault);
    std::string error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return {};
    }
    std::printf("%s, %d %s elements:\n", list.c_str(), elements, sparse ? "sparse" : "dense");
    std::fflush(stdout);
    return Run({QStringLiteral("--query"), QString::fromStdString(list), QString::fromStdString(sim.Url())});
}

// 1,000,000 package lines: 31 columns of description, the GTIN, a blank, a 12-character serial.
QString DeliveryFile(const QString& folder)
{
    const QString path = folder + QStringLiteral("/entrega-1m.txt");
    if (QFile::exists(path))
        return path;
    QFile file(path + QStringLiteral(".tmp"));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray block = "DROGUERIA SUR - REMITO 0001-00012345\r\n";
    for (int i = 0; i < 1000000; ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "%-31.31s%s %012d\r\n", "IBUPROFENO 400 MG X 20 COMP", kGtin, i);
        block += line;
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
    file.close();
    QFile::rename(path + QStringLiteral(".tmp"), path);
    return path;
}

int Compare()
{
    QTemporaryDir scratch;
    const QString data = bench::DataFolder().empty() ? scratch.path() : QString::fromStdString(bench::DataFolder());
    QDir().mkpath(data);
    bool failed = false;
    for (const std::string list : {"pending", "history", "stock"}) {
        for (const bool sparse : {false, true}) {
            const std::string name = list + (sparse ? "_sparse" : "_dense");
            const Measure small = Query(list, 10000, sparse);
            const Measure big = Query(list, 100000, sparse);
            if (!small.ok || !big.ok || small.rows != 10000 || big.rows != 100000) {
                std::printf("%s: a query failed (rows %d and %d)\n", name.c_str(), small.rows, big.rows);
                failed = true;
                continue;
            }
            const double memory = double(big.peak - big.idle) * 1024.0 / double(big.size);
            std::printf("%s: 100,000 elements sorted and listed in %.3f s (libxml2 %.3f s), 10,000 in %.3f s; the "
                        "whole query %.3f s (transport and copy on disk included); reply %.1f MB, peak %.1f MB "
                        "above idle\n",
                        name.c_str(), big.fill, big.parse, small.fill, big.query, double(big.size) / 1e6,
                        double(big.peak - big.idle) / 1024.0);
            bench::PrintResult(("replies_" + name + "_vs_libxml2").c_str(), big.fill / big.parse, 3.0);
            bench::PrintResult(("replies_" + name + "_100k_vs_10k").c_str(), big.fill / small.fill, 12.0);
            bench::PrintResult(("replies_" + name + "_memory").c_str(), memory, 4.0);
        }
    }
    const QString file = DeliveryFile(data);
    const Measure import = Run({QStringLiteral("--import"), file});
    if (!import.ok || import.rows != 1000000) {
        std::printf("import: failed (rows %d)\n", import.rows);
        return 1;
    }
    const double memory = double(import.peak - import.idle) * 1024.0 / double(import.size);
    std::printf("import: 1,000,000 lines in %.3f s; file %.1f MB, peak %.1f MB above idle\n", import.fill,
                double(import.size) / 1e6, double(import.peak - import.idle) / 1024.0);
    bench::PrintResult("replies_import_1m_memory", memory, 4.0);
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--query")) {
        QTemporaryDir folder;
        QDir::setCurrent(folder.path());
        return MeasureQuery(args.at(2), args.at(3).toStdString());
    }
    if (args.size() == 3 && args.at(1) == QLatin1String("--import"))
        return MeasureImport(args.at(2));
    if (args.size() == 5 && args.at(1) == QLatin1String("--one"))
        return Query(args.at(2).toStdString(), args.at(3).toInt(), args.at(4) == QLatin1String("sparse")).ok ? 0 : 1;
    return Compare();
}
