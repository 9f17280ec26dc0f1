// The back-office stand-in makes MXTRAZA and MXOBSOC and appends sold units that the tidy then sees.
#include "mxtraza/MxTraza.h"
#include "platform/Clock.h"
#include "shell/TidyMxTraza.h"
#include "tables/Table.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Path of the command-line tool under test, built into the binary directory; every case here
// drives it only through RunTool.
const QString kTool = QStringLiteral(QV_BINARY_DIR "/tools/backoffice/backoffice");

// Runs the tool with its standard output and error merged and returns its exit code, or -1 when it
// has not finished within 30 seconds; the captured text is stored only when an output pointer is
// given.
int RunTool(const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kTool, args);
    if (!p.waitForFinished(30000))
        return -1;
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitCode();
}

TEST(Backoffice, MakesMxTrazaWithTheFieldsAndAppendsSales)
{
    QTemporaryDir dir;
    // The meldorix subfolder is created under the temporary root first; MxTrazaPath derives the
    // table path from that same root.
    QDir().mkpath(dir.path() + "/meldorix");
    const QString path = mxtraza::MxTrazaPath(dir.path());
    ASSERT_EQ(RunTool({"create-mxtraza", path}), 0);
    // One add-sale with --count 3 appends three rows sharing these values; the first row's serie
    // reads S1, so the tool suffixes the given serie with a number.
    ASSERT_EQ(RunTool({"add-sale", path, "--gtin", "07790001112223", "--serie", "S", "--producto", "Ibuprofeno ñ",
                       "--codos", "101", "--nroaf", "A1", "--nrotick", "T9", "--fecha", "02/01/2026", "--hora",
                       "10:15", "--count", "3", "--procesada", "--flag"}),
              0);
    // A second add-sale without --count or --procesada appends a single error row, bringing the
    // total to 3 + 1 = 4 rows.
    ASSERT_EQ(RunTool({"add-sale", path, "--gtin", "07790001112223", "--serie", "R", "--error", "--derror",
                       "No ha informado la recepcion del producto"}),
              0);

    auto t = tables::Table::Open(path, tables::OpenMode::Shared);
    const auto fields = mxtraza::MxTrazaFields();
    ASSERT_EQ(t->FieldCount(), int(fields.size()));
    // The created table must have exactly the fields of MxTrazaFields, with the same names and
    // types in the same order.
    for (int i = 0; i < t->FieldCount(); ++i) {
        EXPECT_EQ(t->Field(i).name, fields[size_t(i)].name);
        EXPECT_EQ(t->Field(i).type, fields[size_t(i)].type);
    }
    ASSERT_EQ(t->RecCount(), 4u);
    // A freshly opened table sits on its first record, so these reads check the first of the three
    // counted sales.
    EXPECT_EQ(t->Text(mxtraza::kNroSerie).trimmed(), "S1");
    EXPECT_EQ(t->Text(mxtraza::kProducto).trimmed(), "Ibuprofeno ñ");
    EXPECT_EQ(t->Date(mxtraza::kFechaOp), QDate(2026, 1, 2));
    EXPECT_EQ(t->Text(mxtraza::kHora), "10:15");
    EXPECT_TRUE(t->Logical(mxtraza::kFlag));
    EXPECT_TRUE(t->Logical(mxtraza::kProcesada));
    // The last record is the error row added by the second command.
    t->GoBottom();
    EXPECT_TRUE(t->Logical(mxtraza::kError));
    EXPECT_EQ(t->Text(mxtraza::kDError).trimmed(), "No ha informado la recepcion del producto");
    // The handle is closed so it does not stay open while the tidy works on the same file.
    t->Close();

    shell::TidyHooks hooks;
    // A no-op wait hook keeps the tidy from pausing during the test.
    hooks.wait = [](int) {};
    shell::TidyMxTraza(path, mxtraza::FormatCleanDate(platform::Clock::Today()), hooks);
    QString listing;
    // The list command prints one line per remaining row, so counting newlines counts rows.
    ASSERT_EQ(RunTool({"list", path}, &listing), 0);
    EXPECT_EQ(listing.count('\n'), 1) << listing.toStdString(); // the three reported rows are deleted
    EXPECT_TRUE(listing.contains("NROSERIE=R|")) << listing.toStdString();
}

TEST(Backoffice, MakesMxObsocAndRefusesBadCommandLines)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/mxobsoc";
    ASSERT_EQ(RunTool({"create-mxobsoc", path}), 0);
    // An anmat of 123 is stored as a number and read back from the first record below.
    ASSERT_EQ(RunTool({"add-obsoc", path, "--anmat", "123", "--descr", "OBRA SOCIAL"}), 0);
    // An anmat of 0 is accepted as well, giving two rows.
    ASSERT_EQ(RunTool({"add-obsoc", path, "--anmat", "0", "--descr", "SIN CODIGO"}), 0);
    auto t = tables::Table::Open(path, tables::OpenMode::Shared);
    EXPECT_EQ(t->RecCount(), 2u);
    EXPECT_EQ(t->Number("OS_ANMAT"), 123);
    EXPECT_EQ(t->Text("OS_DESCR").trimmed(), "OBRA SOCIAL");

    QString help;
    EXPECT_EQ(RunTool({"--help"}, &help), 0);
    EXPECT_TRUE(help.contains("create-mxtraza")) << help.toStdString();
    // An unknown command and an unknown option are both usage errors with exit code 2.
    EXPECT_EQ(RunTool({"bogus", path}), 2);
    EXPECT_EQ(RunTool({"add-sale", path, "--nope"}), 2);
    const QString sales = dir.path() + "/mxtraza";
    ASSERT_EQ(RunTool({"create-mxtraza", sales}), 0);
    // Each command line lacks a required option or gives a value that cannot be parsed: no gtin,
    // no serie, the impossible date 31/02/2026, a non-numeric count, no anmat, or a non-numeric
    // anmat.
    const QStringList refused[] = {
        {"add-sale", sales, "--serie", "S"},
        {"add-sale", sales, "--gtin", "07790001112223"},
        {"add-sale", sales, "--gtin", "07790001112223", "--serie", "S", "--fecha", "31/02/2026"},
        {"add-sale", sales, "--gtin", "07790001112223", "--serie", "S", "--count", "many"},
        {"add-obsoc", path, "--descr", "SIN ID"},
        {"add-obsoc", path, "--anmat", "x12", "--descr", "MAL"},
    };
    for (const QStringList& args : refused)
        EXPECT_EQ(RunTool(args), 2) << args.join(' ').toStdString();
    // None of the refused commands appended a row to either table.
    EXPECT_EQ(tables::Table::Open(sales, tables::OpenMode::Shared)->RecCount(), 0u);
    EXPECT_EQ(tables::Table::Open(path, tables::OpenMode::Shared)->RecCount(), 2u);
    EXPECT_EQ(RunTool({"create-mxobsoc", path}), 1); // exists already
}

} // namespace
