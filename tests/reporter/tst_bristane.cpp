// bristane's main routine run in this process, its boxes recorded by the scripted desk, against the
// service simulator and a back-office table on a temporary drive C.
#include "support/Entorno.h"

#include "kit/Desk.h"
#include "kit/ScriptedDesk.h"
#include "mxtraza/MxTraza.h"
#include "platform/AutomationObject.h"
#include "platform/Clock.h"
#include "reporter/Textos.h"
#include "service/XmlGet.h"
#include "tables/Table.h"

#include <QApplication>
#include <QtTest>
#include <atomic>
#include <thread>

using fixture::Entorno;
using fixture::FilaMxtraza;

namespace {

// Installed as the clock by init; requests take their event date from it and rows their hour, cut
// to hours and minutes, so the seconds never show.
const QDateTime kAhora(QDate(2026, 3, 5), QTime(9, 7, 41));
// Two distinct GTINs let a test place rows and records that share a serial but must not match each
// other.
constexpr char kGtinA[] = "07795312002103";
constexpr char kGtinB[] = "07791234567890";

// Builds a back-office row that already carries a previous run's outcome (a transaction number,
// flag set, error text "anterior"), so a test can tell which fields a run overwrites and which it
// keeps.
FilaMxtraza Fila(const QString& gtin, const QString& serie, bool borrada = false)
{
    FilaMxtraza f;
    f.borrada = borrada;
    f.gtin = gtin;
    f.nroserie = serie;
    f.producto = "PRODUCTO " + serie;
    f.fechaop = QDate(2026, 3, 1);
    f.hora = "10:00";
    f.nrotick = "T-1";
    f.codos = "OS1";
    f.nroaf = "AF1";
    f.nrotran = "0000000777";
    f.flag = true;
    f.derror = "anterior";
    return f;
}

// Builds one complete record whose product ends at a sixth separator before the marker, so the
// product is stored without it; the fixed OS9, AF9 and TK9 values show up in appended rows and in
// requests.
QString Registro(const QString& gtin, const QString& serie, const QString& producto = "ACTRON")
{
    return gtin + ";" + serie + ";OS9;AF9;TK9;" + producto + ";<END>";
}

} // namespace

// Each slot runs the program's main routine in this process through the fixture, which prepares
// the service simulator, the settings file and the table; boxes the run would show are recorded by
// the scripted desk instead.
class TstBristane : public QObject {
    Q_OBJECT

private:
    kit::ScriptedDesk desk_;
    std::unique_ptr<kit::DeskScope> scope_;

    QStringList Titulos() const
    {
        QStringList titulos;
        for (const kit::Box& b : desk_.Boxes())
            titulos << b.title;
        return titulos;
    }

private slots:
    // The desk is cleared before it is installed, so a box from the previous test can never
    // satisfy this one's checks.
    void init()
    {
        platform::Clock::Set(kAhora);
        desk_.Clear();
        scope_ = std::make_unique<kit::DeskScope>(desk_);
    }

    // Mirrors init in reverse: the desk scope goes first, then the fixed time is cleared with a
    // null QDateTime.
    void cleanup()
    {
        scope_.reset();
        platform::Clock::Set(QDateTime());
    }

    // Three ways of giving nothing: no argument at all, passed as a null pointer, an empty text,
    // and text made only of the blanks that EsVacio accepts.
    void blankArgumentDoesNothing_data()
    {
        QTest::addColumn<bool>("conArgumento");
        QTest::addColumn<QByteArray>("argumento");
        QTest::newRow("no argument") << false << QByteArray();
        QTest::newRow("empty") << true << QByteArray("");
        QTest::newRow("blanks, tabs and line breaks") << true << QByteArray("  \t\r\n  ");
    }

    void blankArgumentDoesNothing()
    {
        QFETCH(bool, conArgumento);
        QFETCH(QByteArray, argumento);
        // A row is present so that any unwanted write would show up as a change in the table's
        // bytes.
        Entorno e({Fila(kGtinA, "S1")});
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        QFile tabla(e.Tabla());
        QVERIFY(tabla.open(QIODevice::ReadOnly));
        const QByteArray antes = tabla.readAll();
        tabla.close();

        // The no-argument row hands over a null pointer rather than an empty string, so the
        // absent-argument path is exercised.
        QCOMPARE(fixture::CorreBristane(conArgumento ? argumento.constData() : nullptr), 0);

        QVERIFY(desk_.Boxes().isEmpty());
        QVERIFY(e.Sim().Requests().empty());
        // Only the settings file may be in the settings folder: no request or reply copy is
        // written for a blank argument.
        QCOMPARE(QDir(e.Carpeta()).entryList(QDir::Files), QStringList{"Quorvane.ini"});
        QVERIFY(tabla.open(QIODevice::ReadOnly));
        QCOMPARE(tabla.readAll(), antes);
    }

    void reportedRecordMarksFirstMatchingRowDeletedIncluded()
    {
        // Index 0 has another GTIN, index 1 a serial that only begins with S1, index 2 an exact
        // match already deleted, index 3 a live exact match; the run must mark index 2, the first
        // exact match, even though it is deleted, and leave index 3 alone.
        std::vector<FilaMxtraza> filas = {Fila(kGtinB, "S1"), Fila(kGtinA, "S12"), Fila(kGtinA, "S1", true),
                                          Fila(kGtinA, "S1")};
        Entorno e(filas);
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // Marks the pair as in stock at the simulator, so its report is accepted with a true
        // result.
        e.EnStock(kGtinA, "S1");
        // Trailing blanks of the record's values do not matter.
        const QString arg = QString(kGtinA) + " ;S1  ;OS9;AF9;TK9;ACTRON;<END>";

        QCOMPARE(fixture::CorreBristane(arg.toUtf8().constData()), 0);

        const auto despues = e.Filas();
        QCOMPARE(despues.size(), filas.size());
        QVERIFY(despues[2].borrada);
        QVERIFY(despues[2].procesada);
        QVERIFY(!despues[2].error);
        QCOMPARE(despues[2].derror, reporter::kDispensadoOk);
        QCOMPARE(despues[2].nrotran, filas[2].nrotran); // kept
        QVERIFY(despues[2].flag);                        // kept
        // The prefix-sharing serial, the other GTIN and the later duplicate all keep their earlier
        // state.
        for (int i : {0, 1, 3}) {
            QVERIFY2(!despues[i].procesada, qPrintable(QString::number(i)));
            QCOMPARE(despues[i].derror, QString("anterior"));
        }
        // A wholly successful run closes with one information box carrying the finished message.
        QCOMPARE(Titulos(), QStringList{reporter::kTituloAviso});
        QCOMPARE(desk_.Boxes().at(0).kind, kit::BoxKind::Information);
        QCOMPARE(desk_.Boxes().at(0).text, reporter::kMsgFinalizado);

        const auto pedidos = e.Sim().Requests();
        QCOMPARE(pedidos.size(), size_t(1));
        QCOMPARE(pedidos[0].args.at("arg0/gtin"), std::string(kGtinA));
        QCOMPARE(pedidos[0].args.at("arg0/numero_serial"), std::string("S1"));
        const QByteArray respuestas = e.Copia(reporter::kCopiaReply);
        QVERIFY(respuestas.contains("<resultado>true</resultado>"));
    }

    void reportedRecordWithoutRowWritesNothing()
    {
        // Neither row matches: one serial only starts with S1, and the other row has another GTIN.
        Entorno e({Fila(kGtinA, "S10"), Fila(kGtinB, "S1")});
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.EnStock(kGtinA, "S1");
        QFile tabla(e.Tabla());
        QVERIFY(tabla.open(QIODevice::ReadOnly));
        const QByteArray antes = tabla.readAll();
        tabla.close();

        // The record is still reported; with no row to mark, the table's bytes must stay exactly
        // as before and the run ends with the usual notice.
        QCOMPARE(fixture::CorreBristane(Registro(kGtinA, "S1").toUtf8().constData()), 0);

        QVERIFY(tabla.open(QIODevice::ReadOnly));
        QCOMPARE(tabla.readAll(), antes);
        QCOMPARE(Titulos(), QStringList{reporter::kTituloAviso});
    }

    void refusedRecordAppendedAndListed()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // First record: not in stock (refused). Second: reported. Third: a SOAP fault.
        e.EnStock(kGtinB, "S2");
        tracesim::Fault falla;
        falla.kind = tracesim::FaultKind::SoapFault;
        // The ampersand and angle brackets check that the row keeps the fault text raw while the
        // reply copy holds it escaped, as tested near the end.
        falla.text = "Fallo & error <interno>";
        // The third call of the operation, counting from one, answers with this SOAP fault; the
        // first two get the simulator's normal replies.
        e.Sim().ScriptFault("sendMedicamentos", 3, falla);
        const QString arg = Registro(kGtinA, "S1", "ACTRON 600") + Registro(kGtinB, "S2")
            + Registro(kGtinA, "S3", "BAYASPIRINA");

        QCOMPARE(fixture::CorreBristane(arg.toUtf8().constData()), 0);

        const auto filas = e.Filas();
        // Two rows: the refused first record and the faulted third, in record order; the accepted
        // second record adds none.
        QCOMPARE(filas.size(), size_t(2));
        const QByteArray respuestas = e.Copia(reporter::kCopiaReply);
        const auto pedidos = e.Sim().Requests();
        QCOMPARE(pedidos.size(), size_t(3));

        // The refused record's row carries the reply's code and text.
        const FilaMxtraza& r1 = filas[0];
        QCOMPARE(r1.gtin, QString(kGtinA));
        QCOMPARE(r1.nroserie, QString("S1"));
        QCOMPARE(r1.producto, QString("ACTRON 600"));
        QCOMPARE(r1.fechaop, kAhora.date());
        QCOMPARE(r1.hora, QString("09:07"));
        QCOMPARE(r1.nrotick, QString("TK9"));
        QCOMPARE(r1.codos, QString("OS9"));
        QCOMPARE(r1.nroaf, QString("AF9"));
        QVERIFY(!r1.procesada);
        QVERIFY(!r1.flag);
        QVERIFY(r1.error);
        QVERIFY(r1.derror.startsWith("No ha informado la recepcion del producto"));
        QVERIFY(!r1.borrada);
        // The first reply of the copy is the first record's.
        const QString todas = QString::fromUtf8(respuestas);
        // Matches a closing Envelope tag with any namespace prefix or none; cutting the copy at
        // the first one isolates the first reply, so XmlGet cannot read a value from a later one.
        const QRegularExpression cierre("</([A-Za-z-]+:)?Envelope>");
        const QRegularExpressionMatch fin = cierre.match(todas);
        QVERIFY(fin.hasMatch());
        const std::string primera = todas.left(fin.capturedEnd()).toStdString();
        const QString codigo1 = QString::fromStdString(service::XmlGet("codigoTransaccion", primera));
        QCOMPARE(r1.nrotran, codigo1);
        QCOMPARE(r1.derror, QString::fromStdString(service::XmlGet("_d_error", primera)));

        const FilaMxtraza& r3 = filas[1];
        QCOMPARE(r3.nroserie, QString("S3"));
        QCOMPARE(r3.derror, QString("Fallo & error <interno>"));
        // A SOAP fault carries no transaction code, so the row's number stays empty.
        QCOMPARE(r3.nrotran, QString());

        // The closing box lists both refusals in order, then the closing sentences.
        QCOMPARE(Titulos(), QStringList{reporter::kTituloErrores});
        QCOMPARE(desk_.Boxes().at(0).kind, kit::BoxKind::Alert);
        // Per refusal: a header line with code, GTIN and serial followed by four spaces, then the
        // error text, then a rule of 55 dots, each ending in CRLF; the fault's empty code leaves
        // two spaces after the colon. The fixed closing text comes last.
        const QString esperado =
            "NRO.TRANSACCION: " + codigo1 + " GTIN: " + kGtinA + " NRO.SERIE: S1    \r\n" + r1.derror + "\r\n"
            + QString(55, '.') + "\r\n" + "NRO.TRANSACCION:  GTIN: " + kGtinA + " NRO.SERIE: S3    \r\n"
            + "Fallo & error <interno>\r\n" + QString(55, '.') + "\r\n" + reporter::kCierreErrores;
        QCOMPARE(desk_.Boxes().at(0).text, esperado);

        // Every reply of the run, in order, with nothing between them.
        int sobres = 0;
        // Counting the closing tags shows that exactly three replies were copied, one per record.
        for (auto it = cierre.globalMatch(todas); it.hasNext(); it.next())
            ++sobres;
        QCOMPARE(sobres, 3);
        // The copied replies follow record order: the refusal, the accepted reply, then the fault
        // with its ampersand escaped.
        QVERIFY(respuestas.indexOf("No ha informado") < respuestas.indexOf("<resultado>true</resultado>"));
        QVERIFY(respuestas.indexOf("<resultado>true</resultado>") < respuestas.indexOf("Fallo &amp; error"));
    }

    // The run's reply copy keeps whole replies up to the reply limit of the settings; a reply that
    // would pass it is left out with a note in its place giving its size as received, and the run
    // goes on as before.
    void replyCopyOfARunIsBounded_data()
    {
        QTest::addColumn<QString>("eco"); // what the large reply echoes, the password being "0"
        QTest::newRow("nothing") << QString();
        QTest::newRow("the password argument") << QString("<ns2:arg2>0</ns2:arg2>");
    }
    void replyCopyOfARunIsBounded()
    {
        // The second row makes the oversize reply echo the password argument too; the note's byte
        // count must still equal what the simulator sent.
        QFETCH(QString, eco);
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Claves("0");
        // Points the settings at the simulator and sets the reply limit to 4 KB, which the checks
        // below read as 4096 bytes.
        e.EscribeIni(QString::fromStdString(e.Sim().Url()), "RespuestaMaximaKB=4\r\n");
        for (const char* serie : {"S1", "S2", "S3"})
            e.EnStock(kGtinA, serie);
        tracesim::Fault grande;
        grande.kind = tracesim::FaultKind::Extra;
        // 3500 padding bytes make the second reply the one that cannot fit; the first and third
        // are copied whole.
        grande.text = "<relleno>" + std::string(3500, 'r') + "</relleno>" + eco.toStdString();
        e.Sim().ScriptFault("sendMedicamentos", 2, grande);
        const QString arg = Registro(kGtinA, "S1") + Registro(kGtinA, "S2") + Registro(kGtinA, "S3");

        QCOMPARE(fixture::CorreBristane(arg.toUtf8().constData()), 0);

        // The oversize reply is still handled as a report: only the copy is cut, not the run.
        QVERIFY(e.Filas().empty()); // all three reported
        const QByteArray copia = e.Copia(reporter::kCopiaReply);
        QVERIFY(copia.size() <= 4096);
        QVERIFY(!copia.contains("rrrr"));
        const QRegularExpression cierre("</([A-Za-z-]+:)?Envelope>");
        int sobres = 0;
        for (auto it = cierre.globalMatch(QString::fromUtf8(copia)); it.hasNext(); it.next())
            ++sobres;
        QCOMPARE(sobres, 2);
        const qsizetype nota = copia.indexOf("<!-- respuesta de ");
        QVERIFY(nota > 0);
        QVERIFY(copia.indexOf("</relleno>") < 0);
        QVERIFY(copia.mid(nota).contains(" bytes no copiada: las respuestas copiadas no pasan de 4096 bytes -->"));
        QVERIFY(copia.indexOf("Envelope>", nota) > nota); // the third reply follows the note
        const auto pedidos = e.Sim().Requests("sendMedicamentos");
        QCOMPARE(pedidos.size(), size_t(3));
        QVERIFY(pedidos[1].reply.find("</relleno>" + eco.toStdString()) != std::string::npos);
        // The note gives the reply's size in bytes as the simulator sent it, taken from the
        // recorded request.
        const QByteArray tamano = "<!-- respuesta de " + QByteArray::number(qulonglong(pedidos[1].reply.size())) + " bytes";
        QCOMPARE(copia.mid(nota, tamano.size()), tamano);
    }

    void sendFailurePerRecord_data()
    {
        QTest::addColumn<int>("tipo"); // -1: nothing listens at the address; -2: no settings file
        QTest::newRow("empty reply") << int(tracesim::FaultKind::Empty);
        QTest::newRow("html page") << int(tracesim::FaultKind::Html);
        QTest::newRow("dropped connection") << int(tracesim::FaultKind::Drop);
        QTest::newRow("unusable address") << -1;
        QTest::newRow("no settings file") << -2;
    }

    void sendFailurePerRecord()
    {
        QFETCH(int, tipo);
        // The existing S0 row stays first, so rows 1 and 2 are the ones the run appends.
        Entorno e({Fila(kGtinA, "S0")});
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.EnStock(kGtinA, "S1");
        e.EnStock(kGtinA, "S2");
        if (tipo == -2) {
            // Without the settings file the run still goes through every record and treats each
            // one as a send failure.
            QVERIFY(QFile::remove(e.Ini()));
        } else if (tipo == -1) {
            e.EscribeIni("http://127.0.0.1:1/trazamed/ws");
        } else {
            tracesim::Fault falla;
            falla.kind = tracesim::FaultKind(tipo);
            falla.text = "<html><body>Servicio no disponible</body></html>";
            // Call number 0 scripts the failure for every call of the operation, as both records
            // below fail.
            e.Sim().ScriptFault("sendMedicamentos", 0, falla);
        }
        const QString arg = Registro(kGtinA, "S1") + Registro(kGtinA, "S2", "OTRO");

        QCOMPARE(fixture::CorreBristane(arg.toUtf8().constData()), 0);

        // Each failed send raises its own internet alert; because neither record reached the
        // service as a refusal, the run closes with the finished notice rather than the error
        // list.
        QCOMPARE(Titulos(), (QStringList{reporter::kTituloErrorInternet, reporter::kTituloErrorInternet,
                                         reporter::kTituloAviso}));
        for (int i : {0, 1}) {
            QCOMPARE(desk_.Boxes().at(i).kind, kit::BoxKind::Alert);
            QCOMPARE(desk_.Boxes().at(i).text, reporter::kMsgErrorInternet);
        }
        QCOMPARE(desk_.Boxes().at(2).text, reporter::kMsgFinalizado);
        const auto filas = e.Filas();
        QCOMPARE(filas.size(), size_t(3));
        QCOMPARE(filas[1].nroserie, QString("S1"));
        QCOMPARE(filas[2].nroserie, QString("S2"));
        QCOMPARE(filas[2].producto, QString("OTRO"));
        // Failed sends are appended with the connection error text, error set, not processed and
        // no transaction number.
        for (int i : {1, 2}) {
            QCOMPARE(filas[i].derror, reporter::kErrorConexion);
            QCOMPARE(filas[i].nrotran, QString());
            QVERIFY(filas[i].error);
            QVERIFY(!filas[i].procesada);
        }
        const QByteArray respuestas = e.Copia(reporter::kCopiaReply);
        // The reply copy holds the connection error text in place of each missing reply, once per
        // record, and ends with it.
        QCOMPARE(respuestas.count(reporter::kErrorConexion.toLatin1()), qsizetype(2));
        QVERIFY(respuestas.endsWith(reporter::kErrorConexion.toLatin1()));
    }

    void fieldRuleReachesRequestAndRow()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // Refused (not in stock), so both rows are appended. The first's product keeps the marker;
        // the second has five fields; text after the last marker is never reported.
        const QString largo = QString(fixture::kAnchoProducto - 3, 'X');
        const QString arg = QString(kGtinA) + ";S1;OS1;AF1;TK1;" + largo + "<END>;" + kGtinB
            + ";S2;OS2;AF2;TK2<END>" + kGtinA + ";S9;OS;AF;TK;NUNCA;";

        QCOMPARE(fixture::CorreBristane(arg.toUtf8().constData()), 0);

        const auto pedidos = e.Sim().Requests();
        QCOMPARE(pedidos.size(), size_t(2));
        QCOMPARE(pedidos[1].args.at("arg0/n_factura"), std::string("TK2<END>"));
        const auto filas = e.Filas();
        QCOMPARE(filas.size(), size_t(2));
        QCOMPARE(filas[0].producto, (largo + "<END>").left(fixture::kAnchoProducto));
        QCOMPARE(filas[1].gtin, QString(kGtinB));
        QCOMPARE(filas[1].nrotick, QString("TK2<END>"));
        QCOMPARE(filas[1].producto, QString());
        // The request copy is the last record's, escaped, passwords masked, with its end byte.
        const QByteArray cruda = e.CopiaCruda(reporter::kCopiaRequest);
        QVERIFY(cruda.endsWith('\x1A'));
        QVERIFY(cruda.contains("<n_factura>TK2&lt;END&gt;</n_factura>"));
        QVERIFY(cruda.contains("<arg2>********</arg2>"));
        QVERIFY(!cruda.contains(fixture::kPassword));
        QVERIFY(!cruda.contains("clave&amp;secreta"));
    }

    void requestValues()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.EnStock(kGtinA, "S1");
        // Trailing blanks on five of the six fields, all of them removed in the request.
        const QString arg = QString(kGtinA) + "  ;S1 ;OS1  ;AF1 ;TK1 ;ACTRON;<END>";

        QCOMPARE(fixture::CorreBristane(arg.toUtf8().constData()), 0);

        const auto pedidos = e.Sim().Requests();
        QCOMPARE(pedidos.size(), size_t(1));
        const auto& p = pedidos[0];
        QVERIFY(!p.faulted);
        QCOMPARE(p.soapAction, e.Sim().Url() + "/sendMedicamentos");
        QCOMPARE(p.operationNamespace, std::string(fixture::kNamespace));
        QCOMPARE(p.wsseUsername, std::string(fixture::kWsseUsuario));
        QCOMPARE(p.wssePassword, std::string(fixture::kWssePassword));
        // Event and expiry dates are both the fixed clock's day in day/month/year form, and the
        // hour is its hours and minutes; the other fixed values and the empty fields are compared
        // exactly as listed.
        const std::map<std::string, std::string> esperados = {
            {"arg0/gtin", kGtinA}, {"arg0/numero_serial", "S1"}, {"arg0/id_obra_social", "OS1"},
            {"arg0/nro_asociado", "AF1"}, {"arg0/n_factura", "TK1"}, {"arg0/f_evento", "05/03/2026"},
            {"arg0/vencimiento", "05/03/2026"}, {"arg0/h_evento", "09:07"}, {"arg0/id_evento", "111"},
            {"arg0/lote", "1"}, {"arg0/gln_origen", fixture::kGln}, {"arg0/gln_destino", ""},
            {"arg0/apellido", ""}, {"arg0/id_programa", ""}, {"arg1", fixture::kUsuario},
            {"arg2", fixture::kPassword},
        };
        for (const auto& [clave, valor] : esperados) {
            // Each expected key must appear exactly once before its value is compared, so a
            // missing key fails with its name instead of throwing from at().
            QVERIFY2(p.args.count(clave) == 1, clave.c_str());
            QCOMPARE(p.args.at(clave), valor);
        }
        const QByteArray copia = e.Copia(reporter::kCopiaRequest);
        // The copy masks the WS-Security password and leaves the Security header without a
        // mustUnderstand attribute.
        QVERIFY(copia.contains("<wsse:Password>********</wsse:Password>"));
        QVERIFY(copia.contains("<wsse:Security xmlns:wsse="));
        QVERIFY(!copia.contains("mustUnderstand"));
    }

    void otherDriveUsesItsOwnFolders()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.UsaUnidadD();
        const QString arg = Registro(kGtinA, "S1");

        QCOMPARE(fixture::CorreBristane(arg.toUtf8().constData()), 0);

        // Settings from D:\quorvane, table on D, copies in the root of D.
        QCOMPARE(e.Sim().Requests().size(), size_t(1));
        QCOMPARE(e.Filas().size(), size_t(1));
        QVERIFY(QFile::exists(e.Raiz() + "/" + reporter::kCopiaRequest));
        QVERIFY(QFile::exists(e.Raiz() + "/" + reporter::kCopiaReply));
        // The C settings folder still holds only its settings file, so nothing was written back to
        // drive C.
        QCOMPARE(QDir(e.Carpeta()).entryList(QDir::Files), QStringList{"Quorvane.ini"});
    }

    void driveCFromAnotherFolder()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        const QString otra = e.Raiz() + "/meldorix";
        QVERIFY(QDir::setCurrent(otra));

        QCOMPARE(fixture::CorreBristane(Registro(kGtinA, "S1").toUtf8().constData()), 0);

        // Settings and copies in C:\quorvane whatever the current folder; the table in C:\meldorix.
        QCOMPARE(e.Sim().Requests().size(), size_t(1));
        QCOMPARE(e.Filas().size(), size_t(1));
        QVERIFY(QFile::exists(e.Carpeta() + "/" + reporter::kCopiaRequest));
        QVERIFY(QFile::exists(e.Carpeta() + "/" + reporter::kCopiaReply));
        // No XML copy lands in the current folder, and nothing lands in the drive root.
        QCOMPARE(QDir(otra).entryList({"*.xml"}, QDir::Files), QStringList());
        QCOMPARE(QDir(e.Raiz()).entryList(QDir::Files), QStringList());
    }

    void objectsNotCreatedEndTheRun()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // Scripts creation of the named object to fail; the failures are cleared right after the
        // run so later tests are unaffected.
        platform::ObjectFactory::FailNext("MSXML2.DOMDocument", 2);

        QCOMPARE(fixture::CorreBristane(Registro(kGtinA, "S1").toUtf8().constData()), 0);
        platform::ObjectFactory::ClearFailures();

        // One box whose text starts with the object-creation error; the run ends before sending,
        // writing rows or leaving copies.
        QCOMPARE(desk_.Boxes().size(), qsizetype(1));
        QVERIFY(desk_.Boxes().at(0).text.startsWith("Error en la creacion del objeto MSXML2.DOMDocument : "));
        QVERIFY(e.Sim().Requests().empty());
        QVERIFY(e.Filas().empty());
        QCOMPARE(QDir(e.Carpeta()).entryList(QDir::Files), QStringList{"Quorvane.ini"});
    }

    void busyTableGivesUpWithAlert_data()
    {
        // Whether the other holder locks the whole table or only a row, which decides whether an
        // append can still succeed.
        QTest::addColumn<bool>("exclusiva");
        QTest::newRow("held exclusively") << true;
        QTest::newRow("row lock held") << false;
    }

    void busyTableGivesUpWithAlert()
    {
        QFETCH(bool, exclusiva);
        Entorno e({Fila(kGtinA, "S1")});
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.EnStock(kGtinA, "S1");
        // Another holder of the table, opened exclusively or holding a row lock; it stays open
        // until after the run.
        std::unique_ptr<tables::Table> otro = fixture::OtroPrograma(e.Tabla(), exclusiva);
        QVERIFY(otro);
        // The first record is reported (its row is busy), the second is refused and appended
        // when the table is free; with the table held exclusively it cannot be appended either.
        const QString arg = Registro(kGtinA, "S1") + Registro(kGtinB, "S7");

        QCOMPARE(fixture::CorreBristane(arg.toUtf8().constData(), 300), 0);
        otro.reset();

        const QStringList titulos = Titulos();
        // One no-record box for each record the run could not write: the reported S1, whose row is
        // locked, plus the refused S7 when the whole table is held; the closing error list adds
        // one more box.
        const int avisos = exclusiva ? 2 : 1;
        QCOMPARE(titulos.size(), avisos + 1);
        QCOMPARE(titulos.count(reporter::kTituloSinRegistro), avisos);
        const QString& aviso = desk_.Boxes().at(0).text;
        QVERIFY2(aviso.contains(QString("GTIN: ") + kGtinA + " NRO.SERIE: S1"), qPrintable(aviso));
        // The no-record box for S1 carries the dispensed text the row would have received.
        QVERIFY(aviso.contains(reporter::kDispensadoOk));
        if (exclusiva) {
            const QString& segundo = desk_.Boxes().at(1).text;
            QVERIFY(segundo.contains(QString("GTIN: ") + kGtinB + " NRO.SERIE: S7"));
            QVERIFY(segundo.contains("No ha informado la recepcion"));
        }
        QCOMPARE(titulos.last(), reporter::kTituloErrores);
        const auto filas = e.Filas();
        // The locked row was never marked; the row count shows whether S7 could be appended.
        QVERIFY(!filas[0].procesada);
        QCOMPARE(filas.size(), size_t(exclusiva ? 1 : 2));
        if (!exclusiva)
            QCOMPARE(filas[1].nroserie, QString("S7"));
    }

    void busyTableReleasedInTime()
    {
        Entorno e({Fila(kGtinA, "S1")});
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.EnStock(kGtinA, "S1");
        std::unique_ptr<tables::Table> otro = fixture::OtroPrograma(e.Tabla(), false);
        QVERIFY(otro);
        // Another holder keeps the row locked until the request has been answered, and a while longer.
        std::atomic<bool> liberado = false;
        std::thread suelta([&] {
            const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            while (e.Sim().Requests().empty() && std::chrono::steady_clock::now() < limite)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            otro->UnlockAll();
            liberado = true;
        });

        QCOMPARE(fixture::CorreBristane(Registro(kGtinA, "S1").toUtf8().constData()), 0);
        // Joined before any check, so the unlock has happened and the thread does not outlive the
        // fixture it captures.
        suelta.join();

        QVERIFY(liberado);
        QCOMPARE(Titulos(), QStringList{reporter::kTituloAviso});
        otro.reset();
        const auto filas = e.Filas();
        // The run waited out the lock and marked the row with the dispensed text, ending with a
        // plain notice.
        QVERIFY(filas[0].procesada);
        QCOMPARE(filas[0].derror, reporter::kDispensadoOk);
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform lets the QApplication start without a display; it must exist before
    // qExec runs the slots.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TstBristane test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bristane.moc"
