// Recording one outcome in MXTRAZA, with the table busy in other hands for a while.
#include "support/MxtrazaFixture.h"

#include "mxtraza/MxTraza.h"
#include "platform/Clock.h"
#include "reporter/RegistraMxtraza.h"
#include "reporter/Textos.h"
#include "tables/Locks.h"
#include "tables/Table.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>

using fixture::FilaMxtraza;
using reporter::EstadoRegistro;

namespace {

// Each test gets a fresh folder and a state describing one dispensation outcome. The clock is
// fixed so the appended row's date and time can be compared, and TearDown clears the fixed clock.
class ReporterRegistra : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        platform::Clock::Set(QDateTime(QDate(2026, 5, 20), QTime(18, 30, 5)));
        st_.cTabla = dir_.filePath("mxtraza.dbf");
        st_.gtin = "07795312002103";
        st_.numero_serial = "SER-1";
        st_.id_obra_social = "OS";
        st_.nro_Asociado = "AF";
        st_.n_factura = "TK";
        st_.producto = "ACTRON";
        st_.h_evento = "18:30";
        st_.cMsgError = "rechazado";
        st_.cNroTran = "12345";
        // Tests that need a shorter or longer wait for the table override this.
        st_.nEsperaTabla = std::chrono::milliseconds(2000);
    }
    void TearDown() override { platform::Clock::Set(QDateTime()); }

    // Every row starts with DERROR "antes", so a test can tell a row left alone from one that was
    // rewritten.
    FilaMxtraza Fila(const QString& gtin, const QString& serie, bool borrada = false)
    {
        FilaMxtraza f;
        f.gtin = gtin;
        f.nroserie = serie;
        f.borrada = borrada;
        f.derror = "antes";
        return f;
    }

    QTemporaryDir dir_;
    reporter::BristaneState st_;
};

} // namespace

TEST_F(ReporterRegistra, FailedRecordAppendsOneRow)
{
    fixture::CreaMxtraza(st_.cTabla, {Fila("X", "Y")});
    // Passing false records an unreported outcome, which appends a new row flagged as an error
    // instead of marking an existing row.
    const auto r = reporter::RegistraResultado(st_, false);
    EXPECT_EQ(r.estado, EstadoRegistro::Escrito) << r.detalle.toStdString();
    const auto filas = fixture::LeeMxtraza(st_.cTabla);
    ASSERT_EQ(filas.size(), 2u);
    const FilaMxtraza& f = filas[1];
    EXPECT_EQ(f.gtin, st_.gtin);
    EXPECT_EQ(f.nroserie, st_.numero_serial);
    EXPECT_EQ(f.producto, st_.producto);
    EXPECT_EQ(f.fechaop, QDate(2026, 5, 20));
    EXPECT_EQ(f.hora, "18:30");
    EXPECT_EQ(f.derror, "rechazado");
    EXPECT_EQ(f.nrotran, "12345");
    EXPECT_TRUE(f.error);
    EXPECT_FALSE(f.procesada);
    EXPECT_FALSE(f.flag);
    EXPECT_FALSE(f.borrada);
}

TEST_F(ReporterRegistra, ReportedRecordMarksFirstMatchOnlyAndExactSerial)
{
    // "SER-10" begins with "SER-1" but is another pack; the deleted row comes first and is the one.
    fixture::CreaMxtraza(st_.cTabla, {Fila(st_.gtin, "SER-10"), Fila(st_.gtin, "SER-1", true),
                                      Fila(st_.gtin, "SER-1")});
    // Passing true marks an existing row. The row must match the serial exactly, rows are searched
    // in file order, and deleted rows are included.
    const auto r = reporter::RegistraResultado(st_, true);
    EXPECT_EQ(r.estado, EstadoRegistro::Escrito);
    const auto filas = fixture::LeeMxtraza(st_.cTabla);
    ASSERT_EQ(filas.size(), 3u);
    EXPECT_FALSE(filas[0].procesada);
    EXPECT_TRUE(filas[1].procesada);
    EXPECT_TRUE(filas[1].borrada);
    EXPECT_EQ(filas[1].derror, reporter::kDispensadoOk);
    EXPECT_FALSE(filas[2].procesada);
    EXPECT_EQ(filas[2].derror, "antes");
}

TEST_F(ReporterRegistra, ReportedRecordWithoutRowWritesNothing)
{
    fixture::CreaMxtraza(st_.cTabla, {Fila(st_.gtin, "OTRA")});
    // When no row matches, the result is SinFila and the table is left as it was.
    EXPECT_EQ(reporter::RegistraResultado(st_, true).estado, EstadoRegistro::SinFila);
    EXPECT_EQ(fixture::LeeMxtraza(st_.cTabla)[0].derror, "antes");
}

// File calls that let another program rewrite a row's serial just before the row's lock is taken.
class SerieCambiaAntesDelBloqueo : public tables::FileIo {
public:
    SerieCambiaAntesDelBloqueo(QString ruta, uint32_t recno) : ruta_(std::move(ruta)), recno_(recno) {}

    // Intercepts the first write lock on recno_'s record byte. Before that lock is taken, a second
    // table handle rewrites the row's serial, as another program would. hecho_ keeps this to one
    // time.
    int SetLock(int fd, short type, off_t start, off_t length, bool wait) override
    {
        if (type == F_WRLCK && start == tables::locks::RecordByte(recno_) && !hecho_) {
            hecho_ = true;
            auto otro = tables::Table::Open(ruta_, tables::OpenMode::Shared);
            otro->GoTo(recno_);
            if (otro->Lock())
                otro->Put("NROSERIE", QStringLiteral("OTRA"));
            otro->Close();
        }
        // The real lock then goes ahead, so RegistraResultado locks a row that has already changed
        // under it.
        return tables::FileIo::SetLock(fd, type, start, length, wait);
    }

    bool Hecho() const { return hecho_; }

private:
    QString ruta_;
    uint32_t recno_;
    bool hecho_ = false;
};

TEST_F(ReporterRegistra, RowChangedBeforeItsLockIsNotMarked)
{
    fixture::CreaMxtraza(st_.cTabla, {Fila(st_.gtin, st_.numero_serial), Fila(st_.gtin, st_.numero_serial)});
    // Record number 1 is the first row, which the assertions below expect to hold "OTRA".
    auto io = std::make_shared<SerieCambiaAntesDelBloqueo>(st_.cTabla, 1);
    int pausas = 0;
    const auto r = reporter::RegistraResultado(st_, true, [&](std::chrono::milliseconds) { ++pausas; }, io);
    ASSERT_TRUE(io->Hecho());
    EXPECT_EQ(r.estado, EstadoRegistro::Escrito) << r.detalle.toStdString();
    EXPECT_EQ(pausas, 1);
    const auto filas = fixture::LeeMxtraza(st_.cTabla);
    ASSERT_EQ(filas.size(), 2u);
    // The first row now holds another pack: it keeps its values; the next row of the package is marked.
    EXPECT_EQ(filas[0].nroserie, "OTRA");
    EXPECT_FALSE(filas[0].procesada);
    EXPECT_EQ(filas[0].derror, "antes");
    EXPECT_TRUE(filas[1].procesada);
    EXPECT_EQ(filas[1].derror, reporter::kDispensadoOk);
}

TEST_F(ReporterRegistra, RetriesWhileTheTableIsBusy)
{
    struct Caso {
        const char* nombre;
        bool exclusiva;
        bool informado;
    };
    // An exclusive open blocks both appending and marking. A shared open holding the first row's
    // lock is tried only with marking.
    for (const Caso& caso : {Caso{"exclusive open, append", true, false}, Caso{"exclusive open, mark", true, true},
                             Caso{"row lock held, mark", false, true}}) {
        SCOPED_TRACE(caso.nombre);
        // The table is rebuilt for each case because the previous case changed it.
        QFile::remove(st_.cTabla);
        fixture::CreaMxtraza(st_.cTabla, {Fila(st_.gtin, st_.numero_serial)});
        auto otro = fixture::OtroPrograma(st_.cTabla, caso.exclusiva);
        ASSERT_TRUE(otro);
        int pausas = 0;
        // The other holder lets go during the third pause.
        const auto r = reporter::RegistraResultado(st_, caso.informado, [&](std::chrono::milliseconds) {
            // Releasing the other program's hold during the third pause lets the next attempt
            // succeed, so exactly three pauses are counted.
            if (++pausas == 3)
                otro.reset();
        });
        EXPECT_EQ(r.estado, EstadoRegistro::Escrito) << r.detalle.toStdString();
        EXPECT_EQ(pausas, 3);
        const auto filas = fixture::LeeMxtraza(st_.cTabla);
        if (caso.informado) {
            ASSERT_EQ(filas.size(), 1u);
            EXPECT_TRUE(filas[0].procesada);
        } else {
            // When appending, the original row plus the new one are expected.
            ASSERT_EQ(filas.size(), 2u);
        }
    }
}

TEST_F(ReporterRegistra, GivesUpAfterTheWaitWithTheReason)
{
    fixture::CreaMxtraza(st_.cTabla, {Fila(st_.gtin, st_.numero_serial)});
    // The exclusive hold lasts the whole call, so every attempt fails.
    auto otro = tables::Table::Open(st_.cTabla, tables::OpenMode::Exclusive);
    // This pause callback really sleeps. The pauses it is asked for must add up to no more than
    // the 250 ms wait, with at least two retries.
    st_.nEsperaTabla = std::chrono::milliseconds(250);
    std::chrono::milliseconds esperado{0};
    int pausas = 0;
    const auto r = reporter::RegistraResultado(st_, false, [&](std::chrono::milliseconds ms) {
        ++pausas;
        esperado += ms;
        std::this_thread::sleep_for(ms);
    });
    EXPECT_EQ(r.estado, EstadoRegistro::NoEscrito);
    EXPECT_FALSE(r.detalle.isEmpty());
    EXPECT_GE(pausas, 2);
    EXPECT_LE(esperado, std::chrono::milliseconds(250));
    // One row still means nothing was appended while the table was held.
    otro.reset();
    EXPECT_EQ(fixture::LeeMxtraza(st_.cTabla).size(), 1u);

    // The message shown when nothing could be recorded must name the pack, the outcome, and the
    // reason the write failed.
    const QString texto = reporter::TextoSinRegistro(st_, false, r.detalle);
    EXPECT_TRUE(texto.contains("GTIN: 07795312002103 NRO.SERIE: SER-1"));
    EXPECT_TRUE(texto.contains("NO INFORMADA - rechazado"));
    EXPECT_TRUE(texto.contains(r.detalle));
}

// Only another program's hold is waited out: a table that is missing, damaged or lacks a field the write
// needs is reported at once, and nothing is written into it.
TEST_F(ReporterRegistra, AMissingOrDamagedTableIsReportedAtOnce)
{
    struct Caso {
        const char* nombre;
        std::function<void()> prepara;
        const char* detalle;
    };
    // Creates the table through the engine with every MXTRAZA field except the one named.
    const auto sinCampo = [this](const char* campo) {
        std::vector<tables::FieldDef> campos = mxtraza::MxTrazaFields();
        std::erase_if(campos, [campo](const tables::FieldDef& f) { return f.name == QLatin1String(campo); });
        tables::Table::Create(st_.cTabla, campos, tables::Format::FoxPro2);
    };
    // With a long wait, any retry would show up as a pause, and the test requires none.
    st_.nEsperaTabla = std::chrono::seconds(10);
    for (const Caso& caso : {
             // For the missing case nothing is prepared, so LeeArchivo returns empty before and
             // after. This also checks that no file gets created.
             Caso{"missing", [] {}, "mxtraza"},
             Caso{"damaged", [this] { fixture::EscribeArchivo(st_.cTabla, "no es una tabla, ni siquiera su cabecera"); },
                  "damaged"},
             Caso{"without DERROR", [&] { sinCampo("DERROR"); }, "DERROR"},
         }) {
        for (bool informado : {false, true}) {
            SCOPED_TRACE(std::string(caso.nombre) + (informado ? ", mark" : ", append"));
            QFile::remove(st_.cTabla);
            caso.prepara();
            // The exact bytes are captured so the test can show the file is untouched afterwards.
            const QByteArray antes = fixture::LeeArchivo(st_.cTabla);
            int pausas = 0;
            const auto r = reporter::RegistraResultado(st_, informado, [&](std::chrono::milliseconds) { ++pausas; });
            EXPECT_EQ(r.estado, EstadoRegistro::NoEscrito);
            EXPECT_EQ(pausas, 0);
            // The detail must name the problem: the table's name, the word "damaged", or the
            // missing field.
            EXPECT_TRUE(r.detalle.contains(caso.detalle)) << r.detalle.toStdString();
            EXPECT_EQ(fixture::LeeArchivo(st_.cTabla), antes);
        }
    }
}
