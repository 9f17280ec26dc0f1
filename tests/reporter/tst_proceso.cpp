// The built bristane run as its own process beside this one, which holds the back-office table.
// bristane's closing box waits for a user; once the reply copy is written (just before that box)
// the test has what it checks and ends the process it started. Its boxes come from the module beside
// the program (test_enlace.cpp checks that the program itself links no GUI library).
#include "support/Entorno.h"

#include "reporter/Textos.h"
#include "tables/Table.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using fixture::Entorno;
using fixture::FilaMxtraza;

namespace {

constexpr char kGtin[] = "07795312002103";
// The longest wait for bristane to answer, reach a point or end: generous, for a busy machine.
constexpr int kLimite = 120000;
const QString kBristane = QStringLiteral(QV_BINARY_DIR "/src/bristane");
const QString kModulo = QStringLiteral(QV_BINARY_DIR "/src/libbristane_boxes.so");

// Whether a running process has mapped the box module.
bool ModuloCargado(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/maps").arg(pid));
    return f.open(QIODevice::ReadOnly) && f.readAll().contains(kModulo.toLocal8Bit());
}

class Proceso {
public:
    Proceso(const Entorno& e, const QString& argumento, const QString& programa = kBristane,
            const QStringList& variables = {})
    {
        p_.setEnvironment(e.Variables() + variables);
        p_.setWorkingDirectory(e.Raiz());
        p_.setProgram(programa);
        p_.setArguments({argumento});
        p_.start();
    }
    ~Proceso()
    {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished(kLimite);
        }
    }
    QProcess& P() { return p_; }

private:
    QProcess p_;
};

} // namespace

class TstProceso : public QObject {
    Q_OBJECT

private slots:
    void blankArgumentEndsAtOnce()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        Proceso b(e, " \t\r\n ");
        QVERIFY(b.P().waitForFinished(kLimite));
        QCOMPARE(b.P().exitStatus(), QProcess::NormalExit);
        QCOMPARE(b.P().exitCode(), 0);
        QVERIFY(e.Sim().Requests().empty());
        QCOMPARE(QDir(e.Carpeta()).entryList(QDir::Files), QStringList{"Quorvane.ini"});
        QVERIFY(e.Filas().empty());
    }

    void waitsWhileAnotherProcessHoldsTheTable_data()
    {
        QTest::addColumn<bool>("exclusiva");
        QTest::newRow("exclusive open") << true;
        QTest::newRow("row lock") << false;
    }

    void waitsWhileAnotherProcessHoldsTheTable()
    {
        QFETCH(bool, exclusiva);
        FilaMxtraza fila;
        fila.gtin = kGtin;
        fila.nroserie = "S1";
        fila.derror = "anterior";
        Entorno e({fila});
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // Exclusive: a refused record waits to be appended. Row lock: a reported record waits to mark it.
        if (!exclusiva)
            e.EnStock(kGtin, "S1");
        std::unique_ptr<tables::Table> otro = fixture::OtroPrograma(e.Tabla(), exclusiva);
        QVERIFY(otro);
        Proceso b(e, QString(kGtin) + ";" + (exclusiva ? "S2" : "S1") + ";OS;AF;TK;ACTRON;<END>");

        QTRY_VERIFY_WITH_TIMEOUT(!e.Sim().Requests().empty(), kLimite);
        // Held for a while after the answer: nothing may be written meanwhile.
        QTest::qWait(500);
        QCOMPARE(b.P().state(), QProcess::Running);
        bool hay = true;
        e.Copia(reporter::kCopiaReply, &hay);
        QVERIFY(!hay);
        otro.reset();

        QTRY_VERIFY_WITH_TIMEOUT((e.Copia(reporter::kCopiaReply, &hay), hay), kLimite);
        const auto filas = e.Filas();
        if (exclusiva) {
            QCOMPARE(filas.size(), size_t(2));
            QCOMPARE(filas[1].nroserie, QString("S2"));
            QVERIFY(filas[1].error);
            QVERIFY(filas[1].derror.startsWith("No ha informado la recepcion"));
        } else {
            QCOMPARE(filas.size(), size_t(1));
            QVERIFY(filas[0].procesada);
            QCOMPARE(filas[0].derror, reporter::kDispensadoOk);
        }
        QCOMPARE(b.P().state(), QProcess::Running); // the closing box waits for the user
        QTRY_VERIFY_WITH_TIMEOUT(ModuloCargado(b.P().processId()), kLimite);
        QCOMPARE(b.P().state(), QProcess::Running);
        QCOMPARE(b.P().readAllStandardError().indexOf("box module"), -1);
    }

    void withoutItsModuleTheBoxesGoToStderr()
    {
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        // The program alone in its folder; a module in the current folder and on the library path
        // must not be taken.
        QTemporaryDir solo;
        QVERIFY(solo.isValid());
        const QString programa = solo.path() + "/bristane";
        QVERIFY(QFile::copy(kBristane, programa));
        QVERIFY(QFile::copy(kModulo, e.Raiz() + "/libbristane_boxes.so"));
        Proceso b(e, QString(kGtin) + ";S7;OS;AF;TK;ACTRON;<END>", programa,
                  {"LD_LIBRARY_PATH=" + e.Raiz()});

        QVERIFY(b.P().waitForFinished(kLimite));
        QCOMPARE(b.P().exitStatus(), QProcess::NormalExit);
        QCOMPARE(b.P().exitCode(), 0);
        const QString salida = QString::fromUtf8(b.P().readAllStandardError());
        QVERIFY2(salida.startsWith("bristane: boxes written here, the box module is not available: " + solo.path()
                                   + "/libbristane_boxes.so"),
                 qPrintable(salida));
        QVERIFY2(salida.contains("\n\n[" + reporter::kTituloErrores + "]\nNRO.TRANSACCION: "), qPrintable(salida));
        QVERIFY(salida.contains("GTIN: " + QString(kGtin) + " NRO.SERIE: S7"));
        QVERIFY(salida.contains("\nDE LA HERRAMIENTA \"QUORVANE.EXE\" \n"));
        // The run went on as usual.
        const auto filas = e.Filas();
        QCOMPARE(filas.size(), size_t(1));
        QCOMPARE(filas[0].nroserie, QString("S7"));
        bool hay = false;
        e.Copia(reporter::kCopiaReply, &hay);
        QVERIFY(hay);
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TstProceso test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_proceso.moc"
