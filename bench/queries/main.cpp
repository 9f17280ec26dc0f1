// The query screens' lists against the simulator on loopback: the history query listing 10,000 rows,
// and 100 pages of 100 pending transactions. For each it prints the time from the query's start to
// the first paint of the list with rows in it (per page for the pending list), the total time, and the
// memory per listed row (the reply and its parse included; the first page for the pending list); the
// baseline is Qt's plain QTableWidget given the same rows at once, measured in the same run.
#include "kit/ListArrayModel.h"
#include "kit/ListControl.h"
#include "reception/FilaHistorico.h"
#include "reception/FilaPendiente.h"
#include "reception/ObtenerHistorico.h"
#include "reception/ObtenerPendientes.h"
#include "service/XmlGet.h"
#include "shell/AppState.h"
#include "simulator/Simulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

constexpr char kGln[] = "7790000000017";
constexpr char kOrigen[] = "7791000000014";
constexpr int kHistorico = 10000;
constexpr int kPaginas = 100;

long ResidentKb()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    long pages = 0, resident = 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return resident * 4;
}

// Notes the moment of the first paint of a viewport while `conFilas` holds.
class PrimeraPintura : public QObject {
public:
    PrimeraPintura(QWidget* vista, std::function<bool()> conFilas) : conFilas_(std::move(conFilas))
    {
        vista->installEventFilter(this);
    }
    void Desde(const QElapsedTimer& reloj)
    {
        reloj_ = &reloj;
        ms_ = -1;
    }
    double Ms() const { return ms_; }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && reloj_ && ms_ < 0 && conFilas_())
            ms_ = double(reloj_->nsecsElapsed()) / 1e6;
        return false;
    }

private:
    std::function<bool()> conFilas_;
    const QElapsedTimer* reloj_ = nullptr;
    double ms_ = -1;
};

struct Medida {
    double primeraMs = 0;
    double totalMs = 0;
    double kbPorFila = 0;
};

// One screen's list, shown, with what the query operations reach.
struct Lista {
    explicit Lista(QList<kit::ListColumn> columnas) : modelo(std::move(columnas))
    {
        control.setModel(&modelo);
        control.resize(1000, 600);
        control.show();
        modelo.setBlankRow();
        pantalla.listado = &control;
        pantalla.modelo = &modelo;
        pantalla.medidor.SetBar(&medidor);
        pantalla.cuenta = &cuenta;
        pantalla.carpetaCopias = QDir::currentPath();
    }
    kit::ListArrayModel modelo;
    kit::ListControl control;
    QProgressBar medidor;
    QLabel cuenta;
    reception::ConsultaPantalla pantalla;
};

Medida Historico()
{
    Lista lista(reception::ColumnasHistorico());
    PrimeraPintura pintura(lista.control.viewport(), [&] { return lista.modelo.rowCount() > 1; });
    const long antes = ResidentKb();
    QElapsedTimer reloj;
    reloj.start();
    pintura.Desde(reloj);
    reception::ObtenerHistorico(lista.pantalla, QString());
    QApplication::processEvents();
    Medida m;
    m.totalMs = double(reloj.nsecsElapsed()) / 1e6;
    m.primeraMs = pintura.Ms();
    m.kbPorFila = double(ResidentKb() - antes) / lista.modelo.rowCount();
    std::printf("history: %d rows listed\n", lista.modelo.rowCount());
    return m;
}

Medida Pendientes()
{
    Lista lista(reception::ColumnasPendiente({}));
    PrimeraPintura pintura(lista.control.viewport(), [&] { return lista.modelo.rowCount() > 1; });
    const long antes = ResidentKb();
    Medida m;
    int nPags = 1;
    QElapsedTimer total;
    total.start();
    for (int pagina = 1; pagina <= kPaginas; ++pagina) {
        shell::App().nPagina = pagina;
        lista.modelo.setBlankRow();
        QElapsedTimer reloj;
        reloj.start();
        pintura.Desde(reloj);
        reception::ObtenerPendientes(lista.pantalla, 1, nPags);
        QApplication::processEvents();
        m.primeraMs += pintura.Ms() / kPaginas;
        if (pagina == 1)
            m.kbPorFila = double(ResidentKb() - antes) / lista.modelo.rowCount();
    }
    m.totalMs = double(total.nsecsElapsed()) / 1e6;
    std::printf("pending: %d pages of %d rows, page count %d\n", kPaginas, lista.modelo.rowCount(), nPags);
    return m;
}

// The baseline: the same number of rows of `columnas` texts in a QTableWidget, given at once.
Medida Base(int filas, int columnas)
{
    const long antes = ResidentKb();
    QElapsedTimer reloj;
    reloj.start();
    QTableWidget tabla(filas, columnas);
    for (int f = 0; f < filas; ++f)
        for (int c = 0; c < columnas; ++c)
            tabla.setItem(f, c, new QTableWidgetItem(QStringLiteral("07795312002103 %1").arg(f)));
    PrimeraPintura pintura(tabla.viewport(), [] { return true; });
    pintura.Desde(reloj);
    tabla.resize(1000, 600);
    tabla.show();
    QApplication::processEvents();
    Medida m;
    m.primeraMs = pintura.Ms();
    m.totalMs = double(reloj.nsecsElapsed()) / 1e6;
    m.kbPorFila = double(ResidentKb() - antes) / filas;
    return m;
}

void Imprime(const char* nombre, const Medida& m, const Medida& base)
{
    std::printf("%-28s first paint %9.1f ms (baseline %7.1f ms, ratio %6.2f)  total %9.1f ms  memory %6.2f KB/row "
                "(baseline %5.2f, ratio %5.2f)\n",
                nombre, m.primeraMs, base.primeraMs, base.primeraMs > 0 ? m.primeraMs / base.primeraMs : 0.0, m.totalMs,
                m.kbPorFila, base.kbPorFila, base.kbPorFila > 0 ? m.kbPorFila / base.kbPorFila : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir carpeta;
    QDir::setCurrent(carpeta.path());

    tracesim::Simulator sim;
    sim.SetWsseAccount("ws", "wsclave");
    sim.AddAccount({"farmacia", "clave", kGln, "FARMACIA"});
    sim.AddAgent({kOrigen, "DROGUERIA DEL SUR S.A."});
    sim.AddProduct({"07795312002103", "IBUPROFENO 400", "20 COMPRIMIDOS", "COMPRIMIDO"});
    std::string error;
    for (int i = 0; i < kHistorico; ++i) {
        tracesim::Transaction t;
        t.estado = tracesim::Estado::Confirmada;
        t.idEvento = "3";
        t.glnInformador = t.glnOrigen = kOrigen;
        t.glnDestino = kGln;
        t.gtin = "07795312002103";
        t.numeroSerial = "H" + std::to_string(i);
        t.fTransaccion = "10/12/2026";
        sim.AddTransaction(t);
    }
    if (!sim.LoadSeed("pagina_historico|" + std::to_string(kHistorico), &error)
        || !sim.LoadSeed("pendientes|" + std::string(kOrigen) + "|" + kGln + "|07795312002103|"
                          + std::to_string(kPaginas * 100) + "|P|10/12/2026||",
                      &error)
        || !sim.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    shell::AppState& estado = shell::App();
    estado.cUrl = QString::fromStdString(sim.Url());
    estado.cNamespace = QStringLiteral("urn:bench");
    estado.cUsuario = QStringLiteral("farmacia");
    estado.cPassword = QStringLiteral("clave");
    estado.cWsseUsuario = QStringLiteral("ws");
    estado.cWssePassword = QStringLiteral("wsclave");
    estado.cGlnPropio = QString::fromLatin1(kGln);
    estado.gln_destino = QString::fromLatin1(kGln);
    estado.dFechaD = QDate(2026, 12, 1);
    estado.dFechaH = QDate(2026, 12, 31);

    // The history screen asks for one page: the simulator's page is as large as the list.
    const Medida historico = Historico();
    Imprime("history, 10,000 rows", historico, Base(kHistorico, reception::kColumnasHistorico));
    const Medida pendientes = Pendientes();
    Imprime("pending, per page of 100", pendientes, Base(100, reception::kColumnasPendiente));
    return 0;
}
