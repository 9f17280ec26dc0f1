// bristane's copies with passwords that other values of the exchange hold (the date, a serial, the
// transaction ids): the request copy is the last request posted and the reply copy the run's replies
// received, apart from the two password elements.
#include "support/Copias.h"
#include "support/Entorno.h"

#include "kit/Desk.h"
#include "kit/ScriptedDesk.h"
#include "platform/Clock.h"
#include "reporter/Textos.h"

#include <QApplication>
#include <QtTest>

using fixture::Entorno;

namespace {

constexpr char kGtin[] = "07795312002103";

} // namespace

class TstCopias : public QObject {
    Q_OBJECT

private:
    kit::ScriptedDesk desk_;
    std::unique_ptr<kit::DeskScope> scope_;

private slots:
    void init()
    {
        platform::Clock::Set(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 41)));
        desk_.Clear();
        scope_ = std::make_unique<kit::DeskScope>(desk_);
    }

    void cleanup()
    {
        scope_.reset();
        platform::Clock::Set(QDateTime());
    }

    void copiesKeepEveryByteButThePasswordElements_data()
    {
        QTest::addColumn<QString>("clave");
        for (const char* clave : prueba::kClavesDeCopia)
            QTest::newRow(clave) << QString::fromLatin1(clave);
    }
    void copiesKeepEveryByteButThePasswordElements()
    {
        QFETCH(QString, clave);
        Entorno e;
        QVERIFY2(e.Listo(), qPrintable(e.Error()));
        e.Claves(clave.toStdString());
        e.EnStock(kGtin, "SN20260001");
        const QString arg = QString(kGtin) + ";SN20260001;OS1;AF1;TK1;ACTRON;<END>" + kGtin
            + ";SN1;OS1;AF1;TK1;ACTRON;<END>"; // the second is refused: not in stock

        QCOMPARE(fixture::CorreBristane(arg.toUtf8().constData()), 0);

        const auto pedidos = e.Sim().Requests("sendMedicamentos");
        QCOMPARE(pedidos.size(), size_t(2));
        QVERIFY(!pedidos.back().faulted);
        const QByteArray pedido = e.CopiaCruda(reporter::kCopiaRequest);
        QVERIFY(pedido.contains(clave.toLatin1())); // the password's text stands elsewhere too
        QCOMPARE(prueba::DifiereDelPedido(pedido, pedidos.back(), clave.toStdString()), QString());
        QCOMPARE(e.CopiaCruda(reporter::kCopiaReply), prueba::BytesDeCopia(prueba::Respuestas(pedidos)));
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TstCopias test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_copias.moc"
