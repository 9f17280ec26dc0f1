// The send of the manual event form against the service simulator: the event road and the
// reception road, their outcomes, colours and copies, and the results emptied when the send button
// loses the focus.
#include "common/CierreEnElPaso.h"
#include "common/VentanaActiva.h"
#include "kit/Busy.h"
#include "common/QueuedInput.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "shell/AppState.h"
#include "support/Entorno.h"
#include "support/Manual.h"
#include "tracing/TrazaManual.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMap>
#include <QPlainTextEdit>
#include <QTest>

#include <httplib.h>

#include <thread>

using namespace prueba;

namespace {

// Ids of the form's controls used by the send tests; kResp, kTran and kMensaje are the result
// fields that Mira reads.
enum : int {
    kScan = 4002, kEventos = 4007, kOrigenes = 4040, kDestinos = 4009, kEnviar = 4014, kIdEvento = 4016, kFactura = 4017,
    kRemito = 4018, kFecha = 4021, kHora = 4023, kObras = 4024, kAfiliado = 4025, kMotivos = 4027,
    kGtin = 4031, kSerie = 4032, kOtroMotivo = 4035, kResp = 4039, kTran = 4044, kMensaje = 4048,
};

// The one GTIN used for every pack in these tests.
const char kGtinPrueba[] = "07795312002103";
// Text as kept in cMsgError, with CR LF; the message field shows it with a plain LF.
const QString kNoEncontrada = QStringLiteral("TRANSACCION NO ENCONTRADA\r\nVerifique los datos enviados.");
// Exact text of the alert box shown when the service cannot be reached or answers with something
// unusable.
const QString kSinConexion = QStringLiteral(
    "No Se Pudo Realizar la Traza...\r\n\r\nSin Conexión a Internet o Servidor con Problemas\r\nReintente...");

// What the form showed after the send.
struct Vista {
    // Result text (4039), where APROBADA or RECHAZADA is shown.
    QString resp;
    // Transaction id field (4044).
    QString tran;
    // Message box text (4048), the service's refusal text.
    QString mensaje;
    // Text colour of the result field: green for approved, red for refused.
    QColor color;
};

Vista Mira(kit::Dialog& d)
{
    // Taken at the moment of the call, so a script can call it between sends to keep each outcome.
    return {d.Field(kResp)->text(), d.Field(kTran)->text(), d.ControlAs<QPlainTextEdit>(kMensaje)->toPlainText(),
            d.Field(kResp)->palette().color(QPalette::Text)};
}

// Fills GTIN and serial directly, skipping the scan field and its check.
void Pack(kit::Dialog& d, const QString& serie)
{
    d.Field(kGtin)->setText(QString::fromLatin1(kGtinPrueba));
    d.Field(kSerie)->setText(serie);
}

// Opens the form, runs `script`, and returns what it showed after the last send.
Vista Envia(Entorno& e, const std::function<void(kit::Dialog&)>& script)
{
    // Captured by reference and filled after the script, so it holds the form's state after the
    // script's last step. A form that fails to open leaves it empty, and the test's comparisons
    // then fail.
    Vista vista;
    e.desk.QueueDialog("trazamanual", [&](kit::Dialog& d) {
        script(d);
        vista = Mira(d);
    });
    if (!tracing::TrazaManual())
        qWarning("the form did not open");
    return vista;
}

// The 31 elements of the event record with the values given (lote and vencimiento by default).
QByteArray Registro(QMap<QString, QString> valores)
{
    // The order of the elements in the request copy. Each element gets its own CR LF line, and a
    // name missing from valores yields an empty element, e.g. <gtin></gtin>.
    static const char* const nombres[] = {
        "apellido", "depto", "numero_serial", "direccion", "f_evento", "fecha_nacimiento", "gln_origen",
        "gln_destino", "gtin", "h_evento", "id_evento", "id_motivo_devolucion", "id_motivo_reposicion",
        "id_obra_social", "localidad", "lote", "n_documento", "n_factura", "n_postal", "n_remito", "nombres",
        "nro_asociado", "numero", "otro_motivo_devolucion", "piso", "provincia", "sexo", "telefono",
        "tipo_documento", "vencimiento", "id_programa"};
    // Lote and vencimiento default to the form's start values, "1" and today's date, so callers
    // name only what they changed.
    if (!valores.contains("lote"))
        valores["lote"] = "1";
    if (!valores.contains("vencimiento"))
        valores["vencimiento"] = kFechaHoy;
    QByteArray t = "<arg0>\r\n";
    for (const char* n : nombres)
        t += QByteArray("<") + n + ">" + valores.value(n).toUtf8() + "</" + n + ">\r\n";
    // Closing the record, the user and the password follow as the copy holds them, the password
    // written as asterisks.
    t += "</arg0>\r\n<arg1>farmacia</arg1>\r\n<arg2>********</arg2>\r\n";
    return CabeceraCompleta("sendMedicamentos") + t + Cierre("sendMedicamentos", true);
}

// Expected copy of the pending-transactions query, byte for byte, with the XML comments the copy
// carries. Only the origin, destination and serial vary; the GTIN is fixed, page 1, offset 10.
QByteArray Consulta(const QString& origen, const QString& destino, const QString& serie)
{
    const QString t = QStringLiteral(
        "<arg0>farmacia</arg0><!-- Usuario -->\r\n"
        "<arg1>********</arg1><!-- Contraseña -->\r\n"
        "<arg2></arg2><!-- Id transaccion global-->\r\n"
        "<arg3></arg3><!-- Cufe o gln agente informador-->\r\n"
        "<arg4>%1</arg4><!-- Cufe o gln agente origen-->\r\n"
        "<arg5>%2</arg5><!-- Cufe o gln agente destino-->\r\n"
        "<arg6>07795312002103</arg6><!-- Gtin medicamento-->\r\n"
        "<arg7></arg7><!-- id evento -->\r\n"
        "<arg8></arg8><!-- Fecha Transacción Desde -->\r\n"
        "<arg9></arg9><!-- Fecha Transacción Hasta -->\r\n"
        "<arg10></arg10>\r\n<arg11></arg11>\r\n<arg12></arg12>\r\n<arg13></arg13>\r\n"
        "<arg14></arg14><!-- Remito -->\r\n"
        "<arg15></arg15><!-- Factura -->\r\n"
        "<arg16></arg16>\r\n<arg17></arg17>\r\n"
        "<arg18>%3</arg18><!-- NRO Serie -->\r\n"
        "<arg19>1</arg19><!-- Página -->\r\n"
        "<arg21>10</arg21><!-- Offset -->\r\n").arg(origen, destino, serie);
    return CabeceraCompleta("getTransaccionesNoConfirmadas") + t.toLatin1()
        + Cierre("getTransaccionesNoConfirmadas", true);
}

// Expected copy of the confirmation. The date is fixed at 14/12/2026, today in this environment,
// whatever the date field showed.
QByteArray Confirmacion(const std::string& id)
{
    const QString t = QStringLiteral(
        "<arg0>farmacia</arg0> <!-- Usuario -->\r\n"
        "<arg1>********</arg1><!-- Contraseña -->\r\n"
        "<arg2>\r\n"
        "<f_operacion>14/12/2026</f_operacion><!-- Fecha de confirmación recepción-->\r\n"
        "<p_ids_transac>%1</p_ids_transac><!-- Id transacción a confirmar -->\r\n"
        "</arg2>\r\n").arg(QString::fromStdString(id));
    return CabeceraCompleta("sendConfirmaTransacc") + t.toLatin1() + Cierre("sendConfirmaTransacc", false);
}

// Places a pending transfer of the test GTIN and serial from origen to the own GLN in the
// simulator, and returns its id, which the reception road must confirm.
std::string Recepcion(Entorno& e, const std::string& origen, const std::string& serie)
{
    tracesim::Reception r;
    r.glnOrigen = origen;
    r.glnDestino = kGln;
    r.gtin = kGtinPrueba;
    r.serie = serie;
    return e.sim.AddReception(r);
}

// Null when no transaction has that id; callers that dereference it expect the id to exist.
const tracesim::Transaction* Transaccion(const std::vector<tracesim::Transaction>& todas, const std::string& id)
{
    for (const tracesim::Transaction& t : todas)
        if (t.idTransaccion == id)
            return &t;
    return nullptr;
}

// A service that answers every request with one fixed envelope.
class ServicioFijo {
public:
    // An httplib server on loopback that answers every POST with the same body. It is used where a
    // reply shape must be set by hand.
    explicit ServicioFijo(std::string respuesta) : respuesta_(std::move(respuesta))
    {
        // The pattern ".*" matches every path, so the route the form posts to does not matter.
        server_.Post(".*", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(respuesta_, "text/xml;charset=UTF-8");
        });
        // Lets the system choose a free port and keeps it for Url.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // Listening runs on its own thread so the test thread can drive the form meanwhile.
        hilo_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits until the server is listening, so a request sent right after construction is not
        // refused.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Stops listening, then joins, before the members are destroyed under the running thread.
    ~ServicioFijo()
    {
        server_.stop();
        hilo_.join();
    }
    // Assigned to cUrl to send the form's requests here instead of to the simulator.
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/traza").arg(port_); }

private:
    std::string respuesta_;
    httplib::Server server_;
    int port_ = 0;
    std::thread hilo_;
};

} // namespace

class ManualEnvioTest : public QObject {
    Q_OBJECT

private slots:
    // The event road: one sendMedicamentos with every form value. The free text is upper-cased and
    // XML-escaped in the request, and the service reads it back unescaped.
    void eventRoadSendsTheFormValuesEscapedAndApproves()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        const Vista v = Envia(e, [](kit::Dialog& d) {
            Elige(d.Combo(kEventos), IndiceEvento("104"));
            // Row 2 of the destination list is the drug wholesaler.
            Elige(d.Combo(kDestinos), 2);
            Elige(d.Combo(kMotivos), 6);
            d.Field(kOtroMotivo)->setText("a<b & c>");
            Pack(d, "0012345");
            d.Field(kFecha)->setText("13/12/2026");
            d.Field(kHora)->setText("08:05");
            d.Field(kFactura)->setText("A000100987654");
            d.Field(kRemito)->setText("R000100987654");
            d.Button(kEnviar)->click();
        });

        const std::vector<tracesim::Transaction> todas = e.sim.Transactions();
        QCOMPARE(todas.size(), size_t(1));
        QCOMPARE(v.resp, QStringLiteral("APROBADA"));
        QCOMPARE(v.color, QColor(0, 255, 0));
        QCOMPARE(v.tran, QString::fromStdString(todas.back().idTransaccion));
        QCOMPARE(v.mensaje, QString());
        QCOMPARE(e.desk.Beeps(), 1);
        QCOMPARE(e.desk.Clicks(), 1);
        QVERIFY(e.desk.Boxes().isEmpty());
        // The wait cursor during the send, then the arrow again.
        QCOMPARE(e.desk.CursorChanges(), (QStringList{"wait", "arrow"}));

        // The request copy written to disk must equal the record byte for byte, e.g. "a<b & c>"
        // becomes A&lt;B &amp; C&gt;.
        QCOMPARE(e.Copia("SendMedicamento_Req.xml"),
                 Registro({{"numero_serial", "0012345"}, {"f_evento", "13/12/2026"}, {"gln_origen", kGln},
                           {"gln_destino", kGlnDrogueria}, {"gtin", kGtinPrueba}, {"h_evento", "08:05"},
                           {"id_evento", "104"}, {"id_motivo_devolucion", "6"}, {"n_factura", "A000100987654"},
                           {"n_remito", "R000100987654"}, {"otro_motivo_devolucion", "A&lt;B &amp; C&gt;"}}));
        const QByteArray respuesta = e.Copia("SendMedicamento_Res.xml");
        QVERIFY(respuesta.contains("<resultado>true</resultado>"));
        // The response copy ends with the envelope followed by a 0x1A byte.
        QVERIFY(respuesta.endsWith("Envelope>\x1A"));
        // The event road makes no pending query, so no query copy is written.
        QVERIFY(e.Copia("GetTransaccionesNoConfirmadasManual_Req.xml").isNull());

        const auto pedidos = e.sim.Requests("sendMedicamentos");
        QCOMPARE(pedidos.size(), size_t(1));
        QCOMPARE(pedidos.at(0).soapAction, e.sim.Url() + "/sendMedicamentos");
        // The service gets the text unescaped, so the escaping was done once, not twice.
        QCOMPARE(pedidos.at(0).args.at("arg0/otro_motivo_devolucion"), std::string("A<B & C>"));
        QCOMPARE(todas.back().idEvento, std::string("104"));
        QCOMPARE(todas.back().glnDestino, std::string(kGlnDrogueria));
    }

    // Values chosen while insurer and affiliate were enabled stay in them after an event change
    // disables them, and they go out as they are. The service refuses the send for its missing
    // motive.
    void disabledControlsKeepTheirValuesAndGoOutAsTheyAre()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        const Vista v = Envia(e, [](kit::Dialog& d) {
            Elige(d.Combo(kEventos), IndiceEvento("111"));
            Elige(d.Combo(kObras), 2);
            d.Field(kAfiliado)->setText("AF<1>");
            Elige(d.Combo(kEventos), IndiceEvento("104")); // no motive, no destination
            QVERIFY(!d.Combo(kObras)->isEnabled() && !d.Field(kAfiliado)->isEnabled());
            Pack(d, "77");
            d.Button(kEnviar)->click();
        });
        QCOMPARE(v.resp, QStringLiteral("RECHAZADA"));
        QCOMPARE(v.color, QColor(255, 0, 0));
        QCOMPARE(v.mensaje, QStringLiteral("Falta el motivo de devolucion"));
        QCOMPARE(v.tran, QString());
        const auto pedidos = e.sim.Requests("sendMedicamentos");
        QCOMPARE(pedidos.size(), size_t(1));
        // The insurer id and affiliate from the patient event are sent although their controls are
        // now disabled.
        QCOMPARE(pedidos.at(0).args.at("arg0/id_obra_social"), std::string("112"));
        QCOMPARE(pedidos.at(0).args.at("arg0/nro_asociado"), std::string("AF<1>"));
        QCOMPARE(pedidos.at(0).args.at("arg0/id_motivo_devolucion"), std::string());
        QCOMPARE(pedidos.at(0).args.at("arg0/gln_destino"), std::string());
        // The angle brackets are escaped in the copy, while the service got AF<1> unescaped.
        QVERIFY(e.Copia("SendMedicamento_Req.xml").contains("<nro_asociado>AF&lt;1&gt;</nro_asociado>"));
        QVERIFY(e.sim.Transactions().empty());
    }

    // Reception road for event 101: query the pending transfers to the own GLN for the pack,
    // confirm the one found, and show its id. No event record is sent.
    void receptionEventConfirmsThePendingTransaction()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        const std::string id = Recepcion(e, kGlnDrogueria, "0101");
        const Vista v = Envia(e, [](kit::Dialog& d) {
            Elige(d.Combo(kEventos), IndiceEvento("101"));
            Pack(d, "0101");
            d.Field(kFecha)->setText("01/01/2020"); // the confirmation goes out with today's date
            d.Button(kEnviar)->click();
        });

        const std::vector<tracesim::Transaction> todas = e.sim.Transactions();
        const tracesim::Transaction* pendiente = Transaccion(todas, id);
        // The reception's transaction is no longer pending once confirmed.
        QVERIFY(pendiente && !pendiente->pendiente);
        QCOMPARE(v.resp, QStringLiteral("APROBADA"));
        QCOMPARE(v.color, QColor(0, 255, 0));
        // The transaction field shows the associated id, not the reception's own.
        QCOMPARE(v.tran, QString::fromStdString(pendiente->idTransacAsociada));
        QCOMPARE(e.desk.Beeps(), 1);
        // Confirming moves the pack into the own GLN's stock in the simulator.
        QVERIFY(e.sim.InStock(kGln, kGtinPrueba, "0101"));
        QVERIFY(e.sim.Requests("sendMedicamentos").empty());

        // The origin filter is empty and the destination is the own GLN, as event 101's rule set
        // them.
        QCOMPARE(e.Copia("GetTransaccionesNoConfirmadasManual_Req.xml"), Consulta("", kGln, "0101"));
        QCOMPARE(e.Copia("ConfirmaTransaccionesManual_Req.xml"), Confirmacion(id));
        QVERIFY(e.Copia("GetTransaccionesNoConfirmadasManual_Res.xml").contains(
            QByteArray("<_id_transaccion>") + id.c_str() + "</_id_transaccion>"));
        QVERIFY(e.Copia("ConfirmaTransaccionesManual_Res.xml").endsWith("Envelope>\x1A"));
        QVERIFY(e.Copia("SendMedicamento_Req.xml").isNull());
    }

    // When the query returns more than one pending transfer, only the first one listed is
    // confirmed.
    void receptionWithSeveralPendingConfirmsTheFirstOnly()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        const std::string primera = Recepcion(e, kGlnDrogueria, "0202");
        // A second pending transfer of the same pack, from another origin.
        const std::string segunda = Recepcion(e, "7793000000018", "0202");
        const Vista v = Envia(e, [](kit::Dialog& d) {
            Elige(d.Combo(kEventos), IndiceEvento("101"));
            // Blanking the destination leaves both filters empty, so both transfers match the
            // query.
            Elige(d.Combo(kDestinos), 0); // both GLNs blank: empty filters
            Pack(d, "0202");
            d.Button(kEnviar)->click();
        });
        QCOMPARE(v.resp, QStringLiteral("APROBADA"));
        QCOMPARE(e.Copia("GetTransaccionesNoConfirmadasManual_Req.xml"), Consulta("", "", "0202"));
        const auto confirmaciones = e.sim.Requests("sendConfirmaTransacc");
        QCOMPARE(confirmaciones.size(), size_t(1));
        // The confirmation carries the first transfer's id.
        QCOMPARE(confirmaciones.at(0).args.at("arg2/p_ids_transac"), primera);
        const std::vector<tracesim::Transaction> todas = e.sim.Transactions();
        QVERIFY(!Transaccion(todas, primera)->pendiente);
        QVERIFY(Transaccion(todas, segunda)->pendiente);
    }

    // A query that finds nothing for the pack refuses without confirming. The refusal goes to the
    // result fields, not a box.
    void receptionWithoutPendingTransactionIsRefusedWithoutConfirming()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        Recepcion(e, kGlnDrogueria, "0303"); // another pack
        const Vista v = Envia(e, [](kit::Dialog& d) {
            Elige(d.Combo(kEventos), IndiceEvento("101"));
            Pack(d, "0304");
            d.Button(kEnviar)->click();
        });
        QCOMPARE(v.resp, QStringLiteral("RECHAZADA"));
        QCOMPARE(v.color, QColor(255, 0, 0));
        QCOMPARE(shell::App().cMsgError, kNoEncontrada);
        // The stored text's CR LF shows as a single LF in the message field.
        QCOMPARE(v.mensaje, QStringLiteral("TRANSACCION NO ENCONTRADA\nVerifique los datos enviados."));
        QCOMPARE(e.desk.Beeps(), 1);
        QVERIFY(e.sim.Requests("sendConfirmaTransacc").empty());
        QVERIFY(e.Copia("ConfirmaTransaccionesManual_Req.xml").isNull());
        QVERIFY(e.desk.Boxes().isEmpty());
    }

    // Only a chosen reception code takes the reception road. A blank, the header, or a code typed
    // in part or with a blank goes out as an event record just as it stands, and the service
    // refuses it.
    void codesOutsideTheReceptionListTakeTheEventRoad_data()
    {
        QTest::addColumn<QString>("como");
        QTest::addColumn<QString>("enviado");
        QTest::addColumn<QString>("error");
        // Never chosen: the event id keeps its two-blank start value.
        QTest::newRow("first entry shown, never chosen") << "nada" << "  " << "Falta el evento";
        // Choosing the header entry gives three blanks.
        QTest::newRow("first entry chosen") << "primera" << "   " << "Falta el evento";
        QTest::newRow("start of a reception code typed") << "10" << "10" << "Evento inexistente: 10";
        QTest::newRow("reception code with a blank typed") << " 10" << " 10" << "Evento inexistente: 10";
    }

    // A pending reception for the same pack exists, so a reception road taken by mistake would
    // have something to confirm.
    void codesOutsideTheReceptionListTakeTheEventRoad()
    {
        QFETCH(QString, como);
        QFETCH(QString, enviado);
        QFETCH(QString, error);
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        Recepcion(e, kGlnDrogueria, "0404");
        const Vista v = Envia(e, [&](kit::Dialog& d) {
            if (como == "primera")
                Elige(d.Combo(kEventos), 0);
            else if (como != "nada") {
                // The own GLN is picked as origin before the id is typed directly into the event
                // id field.
                Elige(d.Combo(kOrigenes), 1);
                d.Field(kIdEvento)->setText(como);
            }
            Pack(d, "0404");
            d.Button(kEnviar)->click();
        });
        // No query was made, so none of these codes reached the reception road.
        QVERIFY(e.sim.Requests("getTransaccionesNoConfirmadas").empty());
        QVERIFY(e.Copia("SendMedicamento_Req.xml").contains(QByteArray("<id_evento>") + enviado.toLatin1()
                                                            + "</id_evento>"));
        QCOMPARE(v.resp, QStringLiteral("RECHAZADA"));
        QCOMPARE(v.mensaje, error);
    }

    // While the send runs (here, while its own box about the lost connection shows) the form does
    // not obey its close box; it is still open once the send is over.
    void closeBoxIsIgnoredWhileTheSendRuns()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        // The first sendMedicamentos is dropped, which brings up the lost-connection box while the
        // send is still running.
        tracesim::Fault corte;
        corte.kind = tracesim::FaultKind::Drop;
        e.sim.ScriptFault("sendMedicamentos", 1, corte);
        bool pedido = false;
        bool ocupada = false;
        bool siguioAbierta = false;
        bool abiertaAlFinal = false;
        e.desk.QueueDialog("trazamanual", [&](kit::Dialog& d) {
            // Runs while that box shows, i.e. in the middle of the send: it records that the form
            // is busy, tries the close box, and records whether the form stayed open.
            e.desk.WhileBoxShows([&](const kit::Box&) {
                pedido = true;
                ocupada = kit::IsBusy(d.Window());
                CierraConLaCaja(d.Window());
                siguioAbierta = d.IsOpen();
            });
            Elige(d.Combo(kEventos), IndiceEvento("111"));
            Pack(d, "0606");
            d.Button(kEnviar)->click();
            // Read after the click returns, i.e. once the send is over.
            abiertaAlFinal = d.IsOpen();
        });
        QVERIFY(tracing::TrazaManual());
        // Clears the callback so it does not run for boxes in later tests.
        e.desk.WhileBoxShows({});
        QCOMPARE(e.desk.Boxes().size(), 1);
        QVERIFY(pedido);
        QVERIFY(ocupada);
        QVERIFY(siguioAbierta);
        QVERIFY(abiertaAlFinal);
    }

    // Refusals from the service put their text in the message field. Each row scripts a fault for
    // the first call of one operation, event or confirmation.
    void refusalsShowTheirText_data()
    {
        QTest::addColumn<QString>("operacion");
        QTest::addColumn<int>("falla");
        QTest::addColumn<QString>("texto");
        QTest::newRow("event: soap fault") << "sendMedicamentos" << int(tracesim::FaultKind::SoapFault)
                                           << "Servidor caido";
        QTest::newRow("event: _d_error") << "sendMedicamentos" << int(tracesim::FaultKind::DError)
                                         << "GTIN bloqueado";
        QTest::newRow("confirmation: _d_error") << "sendConfirmaTransacc" << int(tracesim::FaultKind::DError)
                                                << "Transaccion vencida";
    }

    void refusalsShowTheirText()
    {
        QFETCH(QString, operacion);
        QFETCH(int, falla);
        QFETCH(QString, texto);
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        // The pack is in stock and a reception is pending, so without the scripted fault both the
        // event and the reception would be approved.
        e.EnStock(kGtinPrueba, "0505");
        Recepcion(e, kGlnDrogueria, "0505");
        tracesim::Fault f;
        f.kind = tracesim::FaultKind(falla);
        f.text = texto.toStdString();
        e.sim.ScriptFault(operacion.toStdString(), 1, f);
        const Vista v = Envia(e, [&](kit::Dialog& d) {
            // sendMedicamentos is reached through event 111, and the confirmation through the
            // reception event 101.
            Elige(d.Combo(kEventos), IndiceEvento(operacion == "sendMedicamentos" ? "111" : "101"));
            Pack(d, "0505");
            d.Button(kEnviar)->click();
        });
        QCOMPARE(v.resp, QStringLiteral("RECHAZADA"));
        QCOMPARE(v.color, QColor(255, 0, 0));
        QCOMPARE(v.mensaje, texto);
        QCOMPARE(v.tran, QString());
        QCOMPARE(e.desk.Beeps(), 1);
        QVERIFY(e.desk.Boxes().isEmpty());
    }

    // An answer without <resultado> counts as refused, with no text to show.
    void answerWithoutResultadoIsRefusedWithAnEmptyText()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        ServicioFijo servicio("<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>"
                              "<ns2:sendMedicamentosResponse xmlns:ns2=\"urn:test:traza\"><return>"
                              "<id_transac_asociada>777</id_transac_asociada></return>"
                              "</ns2:sendMedicamentosResponse></S:Body></S:Envelope>");
        // Points the form at the fixed service instead of the simulator.
        shell::App().cUrl = servicio.Url();
        // Set before the opening, so an empty transaction field proves the opening cleared it.
        shell::App().cTran = QStringLiteral("previo");
        const Vista v = Envia(e, [](kit::Dialog& d) {
            Elige(d.Combo(kEventos), IndiceEvento("111"));
            Pack(d, "0606");
            d.Button(kEnviar)->click();
        });
        QCOMPARE(v.resp, QStringLiteral("RECHAZADA"));
        QCOMPARE(v.mensaje, QString());
        QCOMPARE(v.tran, QString()); // emptied when the form opened, not written by a refusal
    }

    // Each outcome writes only its own fields: a refusal leaves the transaction id of the earlier
    // approval in place.
    void eachOutcomeWritesOnlyItsOwnValue()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        e.EnStock(kGtinPrueba, "0707");
        QList<Vista> vistas;
        Envia(e, [&](kit::Dialog& d) {
            Elige(d.Combo(kEventos), IndiceEvento("111"));
            Pack(d, "0707");
            d.Button(kEnviar)->click();
            vistas << Mira(d);
            // Same GTIN and serial again, so the service refuses the repeated event.
            d.Button(kEnviar)->click(); // the same unit again: refused
            vistas << Mira(d);
        });
        QCOMPARE(vistas.at(0).resp, QStringLiteral("APROBADA"));
        QVERIFY(!vistas.at(0).tran.isEmpty());
        QCOMPARE(vistas.at(1).resp, QStringLiteral("RECHAZADA"));
        QCOMPARE(vistas.at(1).tran, vistas.at(0).tran);
        QVERIFY(vistas.at(1).mensaje.startsWith(QStringLiteral("El evento ya fue informado")));
        QCOMPARE(vistas.at(1).color, QColor(255, 0, 0));
    }

    void sendFailuresWarnAndStop_data()
    {
        QTest::addColumn<QString>("operacion");
        QTest::addColumn<QString>("evento");
        QTest::addColumn<int>("falla");
        QTest::newRow("event dropped") << "sendMedicamentos" << "111" << int(tracesim::FaultKind::Drop);
        QTest::newRow("query html") << "getTransaccionesNoConfirmadas" << "101" << int(tracesim::FaultKind::Html);
        QTest::newRow("confirmation empty") << "sendConfirmaTransacc" << "101" << int(tracesim::FaultKind::Empty);
    }

    // A transport failure at any step (dropped, HTML, empty answer) shows the alert box and stops
    // the send: no result, no beep, the arrow cursor back, and the reception still pending.
    void sendFailuresWarnAndStop()
    {
        QFETCH(QString, operacion);
        QFETCH(QString, evento);
        QFETCH(int, falla);
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        e.EnStock(kGtinPrueba, "0808");
        // A pending reception for the same pack, so the 101 rows reach the query and the
        // confirmation.
        const std::string id = Recepcion(e, kGlnDrogueria, "0808");
        tracesim::Fault f;
        f.kind = tracesim::FaultKind(falla);
        e.sim.ScriptFault(operacion.toStdString(), 1, f);
        const Vista v = Envia(e, [&](kit::Dialog& d) {
            Elige(d.Combo(kEventos), IndiceEvento(evento));
            Pack(d, "0808");
            d.Button(kEnviar)->click();
        });
        QCOMPARE(e.desk.Boxes().size(), 1);
        QCOMPARE(e.desk.Boxes().at(0).kind, kit::BoxKind::Alert);
        QCOMPARE(e.desk.Boxes().at(0).title, QStringLiteral(" ERROR"));
        QCOMPARE(e.desk.Boxes().at(0).text, kSinConexion);
        QCOMPARE(v.resp, QString());
        QCOMPARE(e.desk.Beeps(), 0);
        QCOMPARE(e.desk.CursorChanges().last(), QStringLiteral("arrow"));
        QVERIFY(Transaccion(e.sim.Transactions(), id)->pendiente);
        // A failed query must not lead to a confirmation.
        if (operacion == "getTransaccionesNoConfirmadas")
            QVERIFY(e.sim.Requests("sendConfirmaTransacc").empty());
    }

    // A query refused by the service shows its text in a stop box and in the message field, and
    // leaves the result empty. Nothing is confirmed.
    void refusedQueryShowsTheErrorBoxAndConfirmsNothing()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        const std::string id = Recepcion(e, kGlnDrogueria, "0909");
        tracesim::Fault f;
        f.kind = tracesim::FaultKind::DError;
        f.text = "Usuario bloqueado";
        e.sim.ScriptFault("getTransaccionesNoConfirmadas", 1, f);
        const Vista v = Envia(e, [](kit::Dialog& d) {
            Elige(d.Combo(kEventos), IndiceEvento("101"));
            Pack(d, "0909");
            d.Button(kEnviar)->click();
        });
        QCOMPARE(e.desk.Boxes().size(), 1);
        QCOMPARE(e.desk.Boxes().at(0).kind, kit::BoxKind::Stop);
        QCOMPARE(e.desk.Boxes().at(0).title, QStringLiteral("SE PRODUJO UN ERROR.."));
        QCOMPARE(e.desk.Boxes().at(0).text, QStringLiteral("Usuario bloqueado"));
        QCOMPARE(v.mensaje, QStringLiteral("Usuario bloqueado"));
        QCOMPARE(v.resp, QString());
        QVERIFY(e.sim.Requests("sendConfirmaTransacc").empty());
        QVERIFY(Transaccion(e.sim.Transactions(), id)->pendiente);
        // The refused answer is still copied to disk.
        QVERIFY(e.Copia("GetTransaccionesNoConfirmadasManual_Res.xml").contains("Usuario bloqueado"));
    }

    // The scan field splits a GS1 code into GTIN and serial. A serial longer than the padded
    // 20-character start value, here 24 characters, is kept and sent whole.
    void scannedCodeFillsThePackAndItsLongSerialIsSentWhole()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        const QString serie = QStringLiteral("ABC123456789012345678901");
        e.EnStock(kGtinPrueba, serie);
        QStringList leidos;
        const Vista v = Envia(e, [&](kit::Dialog& d) {
            d.Window()->activateWindow();
            QVERIFY(prueba::VentanaActiva(d.Window()));
            Elige(d.Combo(kEventos), IndiceEvento("111"));
            d.Field(kScan)->setFocus();
            // Two leading blanks, then 01 with the 14-digit GTIN and 21 with the serial, so the
            // split must skip the blanks.
            d.Field(kScan)->setText(QStringLiteral("  010779531200210321") + serie);
            // Moving focus off the scan field starts its check; QTRY waits for it to fill the
            // serial.
            d.Field(kGtin)->setFocus();
            QTRY_COMPARE(shell::App().numero_serial, serie);
            leidos << shell::App().gtin << d.Field(kGtin)->text();
            // a GTIN typed short is refused and keeps the focus
            d.Field(kGtin)->setText("0779");
            // Leaving the GTIN field checks it: the short GTIN raises the box and focus goes back
            // to the field.
            d.Field(kFecha)->setFocus();
            QTRY_COMPARE(e.desk.Boxes().size(), 1);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.Field(kGtin)));
            d.Field(kGtin)->setText(QString::fromLatin1(kGtinPrueba));
            d.Button(kEnviar)->click();
        });
        // The scan put the GTIN in both the app state and the field.
        QCOMPARE(leidos, (QStringList{kGtinPrueba, kGtinPrueba}));
        QCOMPARE(e.desk.Boxes().at(0).text, QStringLiteral("GTIN INVALIDO..."));
        QCOMPARE(v.resp, QStringLiteral("APROBADA"));
        QVERIFY(e.Copia("SendMedicamento_Req.xml").contains(
            QByteArray("<numero_serial>") + serie.toLatin1() + "</numero_serial>"));
    }

    // A box over the form (here the send's own refusal) leaves the scan field with the focus.
    void theScanFieldHasTheFocusBackAfterABox()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        QString foco;
        Envia(e, [&](kit::Dialog& d) {
            d.Window()->activateWindow();
            QVERIFY(prueba::VentanaActiva(d.Window()));
            QTest::mouseClick(d.Button(kEnviar), Qt::LeftButton); // no pack: the send refuses
            QTRY_COMPARE(e.desk.Boxes().size(), 1);
            // No input is left queued after the box.
            QVERIFY(queued::Settled());
            foco = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        });
        QCOMPARE(e.desk.Boxes().at(0).text,
                 QStringLiteral("EL GTIN y NUMERO DE SERIE DEBEN CONTENER UN VALOR VALIDO...\r\nPOR FAVOR VERIFIQUE Y REINTENTE"));
        // The scan field's objectName is its id as text.
        QCOMPARE(foco, QString::number(kScan));
        QVERIFY(e.sim.Requests("sendMedicamentos").empty());
    }

    // A scanner without a suffix types the code and the send is clicked right behind it, while the
    // scan field's check still waits its half second: the pack sent is the one just scanned, never the
    // one before, and the scan field has the focus again for the next pack.
    void scannerBurstThenSendReportsTheNewPack()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        e.EnStock(kGtinPrueba, "98765432");
        e.EnStock(kGtinPrueba, "55554444");
        QList<Vista> vistas;
        QStringList serialesVistos;
        QStringList focos;
        Envia(e, [&](kit::Dialog& d) {
            d.Window()->activateWindow();
            QVERIFY(prueba::VentanaActiva(d.Window()));
            Elige(d.Combo(kEventos), IndiceEvento("111"));
            d.Field(kScan)->setFocus();
            // Two packs in turn, each typed and sent right away, before the scan field's delayed
            // check has run.
            for (const char* serie : {"98765432", "55554444"}) {
                const size_t antes = e.sim.Transactions().size();
                d.Field(kScan)->clear();
                // queued::Type and Click play the code and the click in order through the event
                // loop, the way a scanner followed by a click would arrive.
                queued::Type(d.Field(kScan), QStringLiteral("01") + kGtinPrueba + QStringLiteral("21") + serie);
                queued::Click(d.Button(kEnviar));
                // Waits up to 15 s for each send to reach the simulator, so each pack is checked
                // on its own transaction.
                QTRY_COMPARE_WITH_TIMEOUT(e.sim.Transactions().size(), antes + 1, 15000);
                // The result field is filled only after the service answers.
                QTRY_VERIFY(!d.Field(kResp)->text().isEmpty());
                vistas << Mira(d);
                serialesVistos << d.Field(kSerie)->text();
                focos << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
            }
        });
        const std::vector<tracesim::Transaction> todas = e.sim.Transactions();
        QCOMPARE(todas.size(), size_t(2));
        QCOMPARE(todas.at(0).numeroSerial, std::string("98765432"));
        QCOMPARE(todas.at(1).numeroSerial, std::string("55554444"));
        QCOMPARE(serialesVistos, (QStringList{"98765432", "55554444"}));
        QCOMPARE(vistas.at(1).resp, QStringLiteral("APROBADA"));
        QCOMPARE(vistas.at(1).tran, QString::fromStdString(todas.at(1).idTransaccion));
        // After each send the scan field has the focus again.
        QCOMPARE(focos, QStringList(2, QString::number(kScan)));
    }

    // A code the check refuses, with the send clicked behind it: its box, nothing sent, and the focus
    // back in the scan field for the next try.
    void scannerBurstRefusedSendsNothing()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        e.EnStock(kGtinPrueba, "98765432");
        QString foco;
        QString scan;
        Envia(e, [&](kit::Dialog& d) {
            d.Window()->activateWindow();
            QVERIFY(prueba::VentanaActiva(d.Window()));
            Elige(d.Combo(kEventos), IndiceEvento("111"));
            Pack(d, "98765432"); // a pack of before, still in the form
            d.Field(kScan)->setFocus();
            // A code too short to split; the check refuses it.
            queued::Type(d.Field(kScan), QStringLiteral("0177953"));
            queued::Click(d.Button(kEnviar));
            // Waits for the check's AVISO box, which comes before the send would have run.
            QTRY_COMPARE_WITH_TIMEOUT(e.desk.Boxes().size(), 1, 15000);
            QVERIFY(queued::Settled()); // the send's click was dropped, not kept for later
            foco = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            scan = d.Field(kScan)->text();
        });
        QCOMPARE(e.desk.Boxes().at(0).title, QStringLiteral("AVISO"));
        QVERIFY(e.sim.Transactions().empty());
        QVERIFY(e.sim.Requests("sendMedicamentos").empty());
        // The refused code is cleared from the scan field.
        QCOMPARE(scan, QString()); // a short code empties the field
        QCOMPARE(foco, QString::number(kScan));
    }

    // After a send the scan field has the focus again, the results staying on view until the user
    // moves on to another control; then they, the invoice and the delivery note are emptied.
    void resultsStayUntilTheUserMovesOn()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        PreparaManual(e);
        e.EnStock(kGtinPrueba, "1010");
        QList<Vista> vistas;
        QStringList facturas;
        Envia(e, [&](kit::Dialog& d) {
            d.Window()->activateWindow();
            QVERIFY(prueba::VentanaActiva(d.Window()));
            Elige(d.Combo(kEventos), IndiceEvento("111"));
            Pack(d, "1010");
            d.Field(kFactura)->setText("B000100000001");
            QTest::mouseClick(d.Button(kEnviar), Qt::LeftButton);
            // After the send, focus is back in the scan field with the results still shown.
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.Field(kScan)));
            vistas << Mira(d);
            facturas << shell::App().n_factura;
            // Clicking another control is the move that empties the results.
            QTest::mouseClick(d.Field(kFactura), Qt::LeftButton);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.Field(kFactura)));
            vistas << Mira(d);
            facturas << shell::App().n_factura;
        });
        QCOMPARE(vistas.size(), 2);
        QCOMPARE(vistas.at(0).resp, QStringLiteral("APROBADA"));
        QVERIFY(!vistas.at(0).tran.isEmpty());
        QCOMPARE(vistas.at(1).resp, QString());
        QCOMPARE(vistas.at(1).tran, QString());
        QCOMPARE(vistas.at(1).mensaje, QString());
        // Invoice before the click, then thirteen blanks after it: the invoice is emptied with the
        // results.
        QCOMPARE(facturas, (QStringList{"B000100000001", QString(13, ' ')}));
        QCOMPARE(e.sim.Requests("sendMedicamentos").size(), size_t(1));
    }
};

QTEST_MAIN(ManualEnvioTest)
#include "tst_manual_envio.moc"
