// The cancellation of a row's reported transaction: from the sales screen (mode 1, the row reset)
// and from another screen (mode 0, no table), the question, refusals, failures and the copies.
#include "kit/Dialog.h"
#include "kit/ListControl.h"
#include "shell/AppState.h"
#include "support/Entorno.h"
#include "tracing/CancelaTrans.h"
#include "tracing/TrazaVentas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

using namespace prueba;

namespace {

const char kGtin[] = "07795312002103";

// Builds a row that looks already reported and carrying an earlier error, with flag, error and
// derror "Algo anterior" set. The tests can then see whether a cancellation clears these fields or
// keeps them.
Venta Informada(const QString& serie, const QString& nrotran)
{
    Venta v;
    v.serie = serie;
    v.nrotran = nrotran;
    v.derror = "Algo anterior";
    v.error = true;
    v.flag = true;
    return v;
}

// Registers in the simulator a transaction with global id `id` and serial `serie` under event
// "111", using kGtin and the same GLN as informer and origin. Row nrotran values that differ from
// `id` produce the "unknown id" case.
void Reportada(Entorno& e, const std::string& id, const std::string& serie)
{
    tracesim::Transaction t;
    t.idTransaccionGlobal = id;
    t.idEvento = "111";
    t.glnInformador = kGln;
    t.glnOrigen = kGln;
    t.gtin = kGtin;
    t.numeroSerial = serie;
    e.sim.AddTransaction(t);
}

// Opens the screen, puts the cursor on `fila` and presses the cancellation button.
void CancelaFila(Entorno& e, int fila, const tracing::OpcionesVentas& opciones = {})
{
    // The callback runs once the "ventas" dialog opens. `fila` is a 0-based grid index, but
    // `e.Lee` takes 1-based record numbers, so `CancelaFila(e, 1)` acts on the row later read back
    // with `Lee(2)`.
    e.desk.QueueDialog("ventas", [&](kit::Dialog& d) {
        Grid(d)->setCurrent(fila);
        d.Button(4011)->click();
    });
    // `TrazaVentas` must return true even when the cancellation is refused or fails, because the
    // refusal and failure tests also go through this helper.
    QVERIFY(tracing::TrazaVentas(opciones));
}

} // namespace

class CancelacionTest : public QObject {
    Q_OBJECT

private slots:
    // Grid index 1 is record 2, whose nrotran "1234567" is 7 characters long. In the 10-wide field
    // it reads "1234567   ", and the request sends it with that padding.
    void sevenDigitsInATenWideFieldAndTheRowReset()
    {
        Entorno e(10);
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega({Informada("OTRA", "999"), Informada("C1", "1234567")});
        Reportada(e, "1234567", "C1");
        // Only one answer is queued, and it goes to the question box; the approval box that
        // follows is informational and needs none.
        e.desk.QueueAnswer(kit::kAnswerYes);

        CancelaFila(e, 1);

        const auto pedidos = e.sim.Requests("sendCancelacTransaccParcial");
        QCOMPARE(pedidos.size(), size_t(1));
        // The trailing three spaces survive into arg0. From another screen (mode 0), the same id
        // goes out unpadded.
        QCOMPARE(pedidos.at(0).args.at("arg0"), std::string("1234567   "));
        // The SOAPAction header is expected to be the simulator URL, then "/", then the operation
        // name.
        QCOMPARE(pedidos.at(0).soapAction, e.sim.Url() + "/sendCancelacTransaccParcial");

        // Exactly two boxes appear: the yes/no question, then the approval, with nothing else
        // between or after.
        QCOMPARE(e.desk.Boxes().size(), 2);
        const kit::Box pregunta = e.desk.Boxes().at(0);
        QCOMPARE(pregunta.kind, kit::BoxKind::YesNo);
        QCOMPARE(pregunta.text, QStringLiteral("ESTA SEGURO DE CANCELAR ESTA TRANSACCION..?"));
        QCOMPARE(pregunta.title, QStringLiteral("Por favor responda..."));
        const kit::Box aprobada = e.desk.Boxes().at(1);
        QCOMPARE(aprobada.kind, kit::BoxKind::Information);
        QCOMPARE(aprobada.title, QStringLiteral("RESPUESTA: TRANSACCION APROBADA"));
        // The approval must quote the global id of a simulator transaction with event "6". If
        // several match, the last one scanned is kept.
        std::string codigo;
        for (const tracesim::Transaction& t : e.sim.Transactions())
            if (t.idEvento == "6")
                codigo = t.idTransaccionGlobal;
        QVERIFY(!codigo.empty());
        QCOMPARE(aprobada.text, QStringLiteral("SE CANCELO LA OPERACION NRO.1234567          \r\nCODIGO TRANSACCION: ")
                                    + QString::fromStdString(codigo));

        // The reset blanks nrotran to ten spaces, clears all four flags and empties derror.
        const Fila r = e.Lee(2);
        QCOMPARE(r.nrotran, QString(10, ' '));
        QVERIFY(!r.flag && !r.error && !r.procesada && !r.borrada);
        QCOMPARE(r.derror, QString());
        // Record 1 keeps its earlier error, so the reset touches only the cancelled row.
        QCOMPARE(e.Lee(1).derror, QStringLiteral("Algo anterior")); // another row untouched

        // The copy is compared as raw bytes, not UTF-8, and the password appears masked. The
        // literal is split after "\xF1" so that the "a" is not read as a further hex digit of the
        // escape.
        QByteArray esperado = CabeceraSimple("sendCancelacTransaccParcial", false);
        esperado += "<arg0>1234567   </arg0><!--Id transacci\xF3n a cancelar-->\r\n"
                    "<arg1>farmacia</arg1><!--Usuario -->\r\n"
                    "<arg2>********</arg2><!--Contrase\xF1" "a -->\r\n"
                    "<arg3>07795312002103</arg3><!--gtin -->\r\n"
                    "<arg4>C1</arg4><!--Nro_Serie -->\r\n";
        esperado += Cierre("sendCancelacTransaccParcial", true);
        QCOMPARE(e.Copia("CancelaTransaccion_Req.xml"), esperado);
        // Only the result element of the response copy is checked.
        QVERIFY(e.Copia("CancelaTransaccion_Res.xml").contains("<resultado>true</resultado>"));
    }

    void answeringNoSendsNothingAndWritesNoCopy()
    {
        Entorno e(10);
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega({Informada("C1", "1234567")});
        Reportada(e, "1234567", "C1");
        e.desk.QueueAnswer(kit::kAnswerNo);

        CancelaFila(e, 0);

        QVERIFY(e.sim.Requests().empty());
        // A null copy means no file was written: answering no produces neither the request copy
        // nor the response copy.
        QVERIFY(e.Copia("CancelaTransaccion_Req.xml").isNull());
        QVERIFY(e.Copia("CancelaTransaccion_Res.xml").isNull());
        QCOMPARE(e.desk.Boxes().size(), 1);
        QCOMPARE(e.Lee(1).nrotran, QStringLiteral("1234567   "));
        QVERIFY(e.Lee(1).flag);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("nrotran");
        // With -1 no fault is scripted. In every row, `error` is the text expected after "ERROR:"
        // in the stop box.
        QTest::addColumn<int>("falla"); // -1: none scripted
        QTest::addColumn<QString>("error");
        // The row's nrotran 7654321 differs from the simulator's 1234567, so the service finds
        // nothing to cancel.
        QTest::newRow("unknown id") << "7654321" << -1
                                    << "No existe una transaccion informada con el id 7654321 para cancelar";
        // With an empty nrotran the message still inserts the blank id, which leaves two spaces
        // between "id" and "para".
        QTest::newRow("never sent") << "" << -1 << "No existe una transaccion informada con el id  para cancelar";
        QTest::newRow("soap fault") << "1234567" << int(tracesim::FaultKind::SoapFault) << "Servicio no disponible";
        // A DError fault with empty text: the expected message ends right at "ERROR:".
        QTest::newRow("resultado false") << "1234567" << int(tracesim::FaultKind::DError) << "";
    }

    void refusals()
    {
        QFETCH(QString, nrotran);
        QFETCH(int, falla);
        QFETCH(QString, error);
        Entorno e(10);
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega({Informada("C1", nrotran)});
        Reportada(e, "1234567", "C1");
        if (falla >= 0) {
            tracesim::Fault f;
            f.kind = tracesim::FaultKind(falla);
            f.text = error.toStdString();
            // The fault is scripted for the first call of the cancellation operation.
            e.sim.ScriptFault("sendCancelacTransaccParcial", 1, f);
        }
        e.desk.QueueAnswer(kit::kAnswerYes);

        CancelaFila(e, 0);

        // One request is sent in every case, even with an unknown or empty id, so the refusal
        // comes from the service's answer.
        QCOMPARE(e.sim.Requests("sendCancelacTransaccParcial").size(), size_t(1));
        const QList<kit::Box> alto = BoxesTitled(e, "ERROR DE PROCESO");
        QCOMPARE(alto.size(), 1);
        QCOMPARE(alto.at(0).kind, kit::BoxKind::Stop);
        QCOMPARE(alto.at(0).text, QStringLiteral("OCURRIO UN ERROR DURANTE EL PROCESO...\r\n"
                                                 "NO SE PUDO CANCELAR LA TRANSACCION!\r\nERROR:")
                                      + error);
        const Fila r = e.Lee(1);
        // A refusal leaves the row as it was: flag, error and derror all keep their earlier
        // values.
        QVERIFY(r.flag && r.error);
        QCOMPARE(r.derror, QStringLiteral("Algo anterior"));
        // The response copy is written even when the service refuses.
        QVERIFY(!e.Copia("CancelaTransaccion_Res.xml").isNull());
    }

    // An Empty fault counts as a send failure. It shows the " ERROR" box instead of the process
    // stop box, writes the request copy but no response copy, and leaves the row unchanged.
    void sendFailureChangesNothing()
    {
        Entorno e(10);
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega({Informada("C1", "1234567")});
        Reportada(e, "1234567", "C1");
        tracesim::Fault f;
        f.kind = tracesim::FaultKind::Empty;
        e.sim.ScriptFault("sendCancelacTransaccParcial", 1, f);
        e.desk.QueueAnswer(kit::kAnswerYes);

        CancelaFila(e, 0);

        QCOMPARE(BoxesTitled(e, " ERROR").size(), 1);
        QVERIFY(BoxesTitled(e, "ERROR DE PROCESO").isEmpty());
        QVERIFY(!e.Copia("CancelaTransaccion_Req.xml").isNull());
        QVERIFY(e.Copia("CancelaTransaccion_Res.xml").isNull());
        QCOMPARE(e.Lee(1).nrotran, QStringLiteral("1234567   "));
    }

    void aRowHeldByAnotherProgramIsNamed()
    {
        Entorno e(10);
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega({Informada("C1", "1234567")});
        Reportada(e, "1234567", "C1");
        auto otro = e.OtroPrograma();
        otro->GoTo(1);
        // Record 1 is held by another program for the whole run. The 200 ms plazoBloqueo bounds
        // the wait for it, so the service approves the cancellation, the row keeps its data, and a
        // notice names the record.
        QVERIFY(otro->Lock());
        e.desk.QueueAnswer(kit::kAnswerYes);
        tracing::OpcionesVentas opciones;
        opciones.plazoBloqueo = std::chrono::milliseconds(200);

        CancelaFila(e, 0, opciones);
        // The other program's handle is released only after the run, so the lock is held
        // throughout.
        otro.reset();

        QCOMPARE(BoxesTitled(e, "RESPUESTA: TRANSACCION APROBADA").size(), 1);
        const QList<kit::Box> aviso = BoxesTitled(e, " REGISTROS BLOQUEADOS");
        QCOMPARE(aviso.size(), 1);
        QVERIFY(aviso.at(0).text.contains("REGISTRO 1  GTIN 07795312002103  SERIE C1: TRANSACCION CANCELADA"));
        QVERIFY(aviso.at(0).text.endsWith("LA TRANSACCION QUEDO CANCELADA EN EL SERVICIO; EL REGISTRO CONSERVA SUS DATOS."));
        QCOMPARE(e.Lee(1).nrotran, QStringLiteral("1234567   "));
    }

    void fromAnotherScreenNoTableChanges()
    {
        Entorno e(10);
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Agrega({Informada("C1", "1234567")});
        Reportada(e, "1234567", "C1");
        e.desk.QueueAnswer(kit::kAnswerYes);

        // In mode 0, CancelaTrans takes id, GTIN and serial, and no table row changes. It returns
        // true on approval and no value when the question is answered no, as the second call below
        // shows.
        const std::optional<bool> hecho = tracing::CancelaTrans("1234567", kGtin, "C1");

        QVERIFY(hecho.has_value() && *hecho);
        QCOMPARE(BoxesTitled(e, "RESPUESTA: TRANSACCION APROBADA").size(), 1);
        QCOMPARE(e.Lee(1).nrotran, QStringLiteral("1234567   "));
        QVERIFY(e.Lee(1).flag);
        // Here arg0 carries the id exactly as given, without field padding.
        QVERIFY(e.Copia("CancelaTransaccion_Req.xml").contains("<arg0>1234567</arg0>"));

        e.desk.QueueAnswer(kit::kAnswerNo);
        QVERIFY(!tracing::CancelaTrans("1234567", kGtin, "C1").has_value());
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform is set before QApplication is built, so dialogs and boxes need no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CancelacionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cancelacion.moc"
