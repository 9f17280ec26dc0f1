// The built bristane run as its own process beside this one, which holds the back-office table.
// bristane's closing box waits for a user; once the reply copy is written (just before that box)
// the test has what it checks and ends the process it started.
#include "support/Entorno.h"

#include "reporter/Textos.h"
#include "tables/Table.h"

#include <QApplication>
#include <QProcess>
#include <QtTest>

using fixture::Entorno;
using fixture::FilaMxtraza;

namespace {

constexpr char kGtin[] = "07795312002103";
const QString kBristane = QStringLiteral(QV_BINARY_DIR "/src/bristane");

class Proceso {
public:
    Proceso(const Entorno& e, const QString& argumento)
    {
        p_.setEnvironment(e.Variables());
        p_.setWorkingDirectory(e.Raiz());
        p_.setProgram(kBristane);
        p_.setArguments({argumento});
        p_.start();
    }
    ~Proceso()
    {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished(5000);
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
        QVERIFY(b.P().waitForFinished(10000));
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
        std::unique_ptr<tables::Table> otro;
        if (exclusiva) {
            otro = tables::Table::Open(e.Tabla(), tables::OpenMode::Exclusive);
        } else {
            otro = tables::Table::Open(e.Tabla(), tables::OpenMode::Shared);
            otro->GoTop();
            QVERIFY(otro->Lock());
        }
        Proceso b(e, QString(kGtin) + ";" + (exclusiva ? "S2" : "S1") + ";OS;AF;TK;ACTRON;<END>");

        QTRY_VERIFY_WITH_TIMEOUT(!e.Sim().Requests().empty(), 10000);
        // Held for a while after the answer: nothing may be written meanwhile.
        QTest::qWait(500);
        QCOMPARE(b.P().state(), QProcess::Running);
        bool hay = true;
        e.Copia(reporter::kCopiaReply, &hay);
        QVERIFY(!hay);
        otro.reset();

        QTRY_VERIFY_WITH_TIMEOUT((e.Copia(reporter::kCopiaReply, &hay), hay), 15000);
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
