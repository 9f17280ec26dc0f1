// A stand-in for the back-office sales system: makes the dispensation table MXTRAZA and the insurer
// table MXOBSOC, and appends sold units, for the demo and the tests. Run with --help.
#include "backoffice/MxTrazaFill.h"
#include "mxtraza/MxTraza.h"
#include "platform/Clock.h"
#include "tables/Table.h"

#include <QCoreApplication>
#include <QDate>
#include <QTime>
#include <cstdio>
#include <map>

namespace {

// Printed on stdout for --help or -h, and on stderr after each command-line error. The field list
// is text only: the fields really created come from mxtraza::MxTrazaFields.
const char* const kHelp = R"(usage: backoffice COMMAND TABLE [OPTIONS]

TABLE is a path without extension (".dbf" is added), e.g. /srv/c/meldorix/mxtraza.

Commands:
  create-mxtraza TABLE [--format fox2|vfp|dbase3]
        Creates an empty MXTRAZA (FoxPro 2 by default) with the fields
        FLAG L, NROTRAN C20, FECHAOP D, HORA C5, GTIN C14, NROSERIE C20, PRODUCTO C40,
        CODOS C10, NROAF C20, NROTICK C20, DERROR C100, COMENT C60, PROCESADA L, ERROR L.
  create-mxobsoc TABLE
        Creates an empty MXOBSOC (dBASE III) with OS_ANMAT N10 and OS_DESCR C50.
  add-sale TABLE --gtin G --serie S [--producto P] [--codos C] [--nroaf A] [--nrotick T]
           [--fecha dd/mm/yyyy] [--hora HH:MM] [--nrotran X] [--derror TEXT] [--coment TEXT]
           [--flag] [--procesada] [--error] [--deleted] [--count N]
        Appends N rows (default 1) of one sold unit to MXTRAZA, opened shared. FECHAOP defaults
        to today and HORA to now. With --count above 1 the serial gets the row's number appended.
  add-obsoc TABLE --anmat N --descr TEXT
        Appends one insurer to MXOBSOC.
  fill-mxtraza TABLE --rows N [--reported-every K] [--deleted-every K] [--flag-every K]
        Appends N generated units at once (exclusive open): every K-th reported (PROCESADA true),
        marked deleted or ticked (FLAG true). For benchmarks and demos.
  list TABLE [--all]
        Prints every row (deleted ones too with --all) as FIELD=value lines, one row per line.

Exit status: 0 done, 1 a table error (its text on stderr), 2 a wrong command line.
)";

// Option names are stored without their leading "--", so --nrotick 17 is held as values["nrotick"]
// = "17". A repeated option keeps its last value.
struct Args {
    QString command;
    QString table;
    std::map<QString, QString> values;
    std::map<QString, bool> flags;

    // An absent option gives the fallback, while one given an empty argument gives that empty
    // text.
    QString Value(const char* key, const QString& fallback = {}) const
    {
        auto it = values.find(QString::fromLatin1(key));
        return it == values.end() ? fallback : it->second;
    }
    bool Flag(const char* key) const { return flags.count(QString::fromLatin1(key)) > 0; }
    // Gives the fallback when the option is absent or its text is not an integer. Check has
    // already rejected such text, and negatives, for every key read this way.
    int Number(const char* key, int fallback) const
    {
        bool ok = false;
        const int n = Value(key).toInt(&ok);
        return ok ? n : fallback;
    }
};

// Options are not tied to commands: each command accepts all of them and ignores those it does not
// read.
const QStringList kValueOptions = {"--format", "--gtin",  "--serie",   "--producto", "--codos",
                                   "--nroaf",  "--nrotick", "--fecha", "--hora",     "--nrotran",
                                   "--derror", "--coment", "--count",  "--anmat",    "--descr",
                                   "--rows",   "--reported-every", "--deleted-every", "--flag-every"};
const QStringList kFlagOptions = {"--flag", "--procesada", "--error", "--deleted", "--all"};

// The values a command cannot do without, and those that must read as what they stand for.
bool Check(const Args& args, QString& error)
{
    if (args.command == "add-sale") {
        // Tests for empty text, not presence, so --gtin "" counts as missing. --fecha must parse
        // as day/month/year, so a day 31 in February fails.
        if (args.Value("gtin").isEmpty() || args.Value("serie").isEmpty())
            error = QStringLiteral("add-sale needs --gtin and --serie");
        else if (args.values.count("fecha") && !QDate::fromString(args.Value("fecha"), "dd/MM/yyyy").isValid())
            error = QStringLiteral("--fecha %1 is not a dd/mm/yyyy date").arg(args.Value("fecha"));
    } else if (args.command == "add-obsoc" && !args.values.count("anmat")) {
        error = QStringLiteral("add-obsoc needs --anmat");
    }
    // Runs for every command, and each check is skipped once error is set, so only the first error
    // is kept. toInt sets ok before !ok is read, so --count -1 fails as negative and --rows x as
    // unparsable, both with the same message.
    for (const char* key : {"count", "rows", "reported-every", "deleted-every", "flag-every", "anmat"}) {
        bool ok = true;
        if (error.isEmpty() && args.values.count(key) && (args.Value(key).toInt(&ok) < 0 || !ok))
            error = QStringLiteral("--%1 %2 is not a whole number").arg(key, args.Value(key));
    }
    return error.isEmpty();
}

// argv[0] is the program, argv[1] the command and argv[2] the table. The command name is not
// checked here, so an unknown one is rejected only by main.
bool Parse(const QStringList& argv, Args& args, QString& error)
{
    if (argv.size() < 3) {
        error = QStringLiteral("a command and a table are needed");
        return false;
    }
    args.command = argv[1];
    args.table = argv[2];
    // A value option takes the next argument as it stands, so --serie --flag sets the serial to
    // "--flag". A value option given last has no value and is reported as unknown.
    for (int i = 3; i < argv.size(); ++i) {
        const QString& a = argv[i];
        if (kFlagOptions.contains(a)) {
            args.flags[a.mid(2)] = true;
        } else if (kValueOptions.contains(a) && i + 1 < argv.size()) {
            args.values[a.mid(2)] = argv[++i];
        } else {
            error = QStringLiteral("unknown option %1").arg(a);
            return false;
        }
    }
    return Check(args, error);
}

void CreateMxTraza(const Args& args)
{
    // Any value other than vfp or dbase3, an unknown one included, creates FoxPro 2.
    const QString f = args.Value("format", "fox2");
    const tables::Format format = f == "vfp" ? tables::Format::VisualFoxPro
                                  : f == "dbase3" ? tables::Format::DBase3
                                                  : tables::Format::FoxPro2;
    tables::Table::Create(args.table, mxtraza::MxTrazaFields(), format);
}

void CreateMxObsoc(const Args& args)
{
    tables::Table::Create(args.table, {{"OS_ANMAT", 'N', 10, 0}, {"OS_DESCR", 'C', 50, 0}}, tables::Format::DBase3);
}

// index is 0-based, so --serie ABC --count 3 gives ABC1, ABC2 and ABC3, while count 1 leaves ABC
// as given. Absent options write empty text or false.
void PutSale(tables::Table& t, const Args& args, int index, int count)
{
    using namespace mxtraza;
    QString serie = args.Value("serie");
    if (count > 1)
        serie += QString::number(index + 1);
    const QDate fecha = args.values.count("fecha") ? QDate::fromString(args.Value("fecha"), "dd/MM/yyyy")
                                                   : platform::Clock::Today();
    t.Put(kFlag, args.Flag("flag"));
    t.Put(kNroTran, args.Value("nrotran"));
    t.Put(kFechaOp, fecha);
    t.Put(kHora, args.Value("hora", platform::Clock::Now().time().toString("HH:mm")));
    t.Put(kGtin, args.Value("gtin"));
    t.Put(kNroSerie, serie);
    t.Put(kProducto, args.Value("producto"));
    t.Put(kCodOs, args.Value("codos"));
    t.Put(kNroAf, args.Value("nroaf"));
    t.Put(kNroTick, args.Value("nrotick"));
    t.Put(kDError, args.Value("derror"));
    t.Put(kComent, args.Value("coment"));
    t.Put(kProcesada, args.Flag("procesada"));
    t.Put(kError, args.Flag("error"));
    // Delete comes after the puts, so a row marked deleted still holds the unit's values and shows
    // with list --all.
    if (args.Flag("deleted"))
        t.Delete();
}

// --count 0 passes Check, appends nothing and still returns 0.
int AddSale(const Args& args)
{
    auto t = tables::Table::Open(args.table, tables::OpenMode::Shared);
    const int count = args.Number("count", 1);
    for (int i = 0; i < count; ++i) {
        // A refused append stops the loop before PutSale and gives exit status 1, the help's table
        // error.
        if (!t->Append()) {
            std::fprintf(stderr, "backoffice: the append lock of %s stays refused\n", qPrintable(t->Path()));
            return 1;
        }
        PutSale(*t, args, i, count);
    }
    t->Close();
    return 0;
}

// Check makes --anmat present and a non-negative integer, so the fallback 0 is not reached. An
// absent --descr writes empty text.
int AddObsoc(const Args& args)
{
    auto t = tables::Table::Open(args.table, tables::OpenMode::Shared);
    if (!t->Append()) {
        std::fprintf(stderr, "backoffice: the append lock of %s stays refused\n", qPrintable(t->Path()));
        return 1;
    }
    t->Put("OS_ANMAT", args.Number("anmat", 0));
    t->Put("OS_DESCR", args.Value("descr"));
    t->Close();
    return 0;
}

// An absent --rows or --*-every value reads as 0: no rows appended, or no row marked.
void FillMxTraza(const Args& args)
{
    auto t = tables::Table::Open(args.table, tables::OpenMode::Exclusive);
    backoffice::FillMarks marks;
    marks.flagEvery = args.Number("flag-every", 0);
    marks.reportedEvery = args.Number("reported-every", 0);
    marks.deletedEvery = args.Number("deleted-every", 0);
    backoffice::AppendGeneratedUnits(*t, args.Number("rows", 0), marks);
    t->Close();
}

// Prints one line per row from GoTop to Eof, such as #12*|FLAG=T|... Deleted rows are hidden
// unless --all is given, and the * marks them.
void List(const Args& args)
{
    tables::TableOptions options;
    options.hideDeleted = !args.Flag("all");
    auto t = tables::Table::Open(args.table, tables::OpenMode::Shared, options);
    for (t->GoTop(); !t->Eof(); t->Skip()) {
        QStringList cells;
        cells << QStringLiteral("#%1%2").arg(t->RecNo()).arg(t->Deleted() ? "*" : "");
        for (int i = 0; i < t->FieldCount(); ++i) {
            const QVariant v = t->Get(i);
            // Dates print as dd/MM/yyyy and logicals as T or F. Any other value prints as text
            // with surrounding spaces trimmed.
            QString text = v.typeId() == QMetaType::QDate ? v.toDate().toString("dd/MM/yyyy")
                           : v.typeId() == QMetaType::Bool ? QString(v.toBool() ? "T" : "F")
                                                           : v.toString().trimmed();
            cells << t->Field(i).name + "=" + text;
        }
        std::printf("%s\n", qPrintable(cells.join(QLatin1Char('|'))));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList argvList = app.arguments();
    // --help or -h anywhere on the line is handled before parsing, so backoffice list x --help
    // prints the help and exits 0. Parse would call them unknown options.
    if (argvList.contains("--help") || argvList.contains("-h")) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    Args args;
    QString error;
    if (!Parse(argvList, args, error)) {
        std::fprintf(stderr, "backoffice: %s\n%s", qPrintable(error), kHelp);
        return 2;
    }
    // Any std::exception thrown by a command gives exit status 1 with its text. add-sale and
    // add-obsoc return their own status, and the other commands give 0.
    try {
        if (args.command == "create-mxtraza")
            CreateMxTraza(args);
        else if (args.command == "create-mxobsoc")
            CreateMxObsoc(args);
        else if (args.command == "add-sale")
            return AddSale(args);
        else if (args.command == "add-obsoc")
            return AddObsoc(args);
        else if (args.command == "fill-mxtraza")
            FillMxTraza(args);
        else if (args.command == "list")
            List(args);
        else {
            std::fprintf(stderr, "backoffice: unknown command %s\n%s", qPrintable(args.command), kHelp);
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "backoffice: %s\n", e.what());
        return 1;
    }
    return 0;
}
