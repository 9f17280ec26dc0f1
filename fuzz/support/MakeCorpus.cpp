// Writes the seed corpora: make_corpus <folder> fills <folder>/<target>/ with small valid inputs in
// each target's input layout (see the head of each target's source).
#include "support/CdxFixture.h"
#include "support/CdxTable.h"
#include "support/ExpressionShape.h"
#include "support/FuzzFiles.h"

#include "tables/Table.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

// The output folder from the command line. main sets it before any seeder runs, and every Seed
// call depends on that order.
QString gOut;

// Writes gOut/target/name, creating the target folder first; mkpath also succeeds when the folder
// already exists.
void Seed(const QString& target, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(gOut + QLatin1Char('/') + target);
    fuzz::WriteFile(gOut + QLatin1Char('/') + target + QLatin1Char('/') + name, bytes);
}

// A literal's bytes, NULs included.
template <size_t N>
QByteArray Bytes(const char (&text)[N])
{
    // N counts the literal's closing NUL, so N - 1 keeps embedded NULs but drops the terminator:
    // Bytes("\0ab") is three bytes.
    return QByteArray(text, N - 1);
}

QByteArray Le32(uint32_t v)
{
    // Little-endian: 0x01020304 becomes the bytes 04 03 02 01, the order fuzz::Input::U32 reads
    // back.
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

struct TableFiles {
    QByteArray dbf;
    QByteArray memo;
    std::vector<uint32_t> blocks; // memo block of each row
};

// A table with a field of every written type and `rows` rows, memos on every other row.
TableFiles MakeTable(const QString& name, tables::Format format, int rows, bool withMemo)
{
    const QString path = fuzz::ScratchPath(name + QStringLiteral(".dbf"));
    std::vector<tables::FieldDef> fields{
        {QStringLiteral("GTIN"), 'C', 14, 0},  {QStringLiteral("SERIE"), 'C', 20, 0},
        {QStringLiteral("CANT"), 'N', 5, 0},   {QStringLiteral("PRECIO"), 'F', 10, 2},
        {QStringLiteral("FECHA"), 'D', 8, 0},  {QStringLiteral("FLAG"), 'L', 1, 0},
    };
    if (withMemo)
        fields.push_back({QStringLiteral("NOTA"), 'M', format == tables::Format::VisualFoxPro ? 4 : 10, 0});
    tables::Table::Create(path, fields, format);
    TableFiles out;
    {
        auto t = tables::Table::Open(path, tables::OpenMode::Exclusive);
        for (int i = 0; i < rows; ++i) {
            t->Append();
            t->Put(QStringLiteral("GTIN"), QStringLiteral("0779531200210%1").arg(i % 10));
            t->Put(QStringLiteral("SERIE"), QStringLiteral("SERIE%1 ÑÁ").arg(i));
            t->Put(QStringLiteral("CANT"), i);
            t->Put(QStringLiteral("PRECIO"), 10.5 * i);
            t->Put(QStringLiteral("FECHA"), QDate(2024, 1 + i % 12, 1 + i));
            t->Put(QStringLiteral("FLAG"), i % 2 == 0);
            if (withMemo && i % 2 == 0)
                t->Put(QStringLiteral("NOTA"), QStringLiteral("memo de la fila %1\r\n").repeated(i + 1).arg(i));
            // The second row appended is deleted, so each table of at least two rows carries a
            // deleted record.
            if (i == 1)
                t->Delete();
        }
        t->Close();
    }
    out.dbf = fuzz::ReadFile(path);
    // A DBase3 table keeps its memos in .dbt and the other formats in .fpt. ReadFile gives an
    // empty array when no memo file was written.
    const QString memoPath = fuzz::ScratchPath(name + (format == tables::Format::DBase3 ? QStringLiteral(".dbt")
                                                                                       : QStringLiteral(".fpt")));
    out.memo = fuzz::ReadFile(memoPath);
    return out;
}

void TableSeeds()
{
    const struct {
        const char* name;
        tables::Format format;
        uint8_t memoFlag; // 1: .dbt
    } kinds[] = {{"dbase3", tables::Format::DBase3, 1}, {"foxpro2", tables::Format::FoxPro2, 0},
                 {"vfp", tables::Format::VisualFoxPro, 0}};
    for (const auto& k : kinds) {
        for (bool memo : {false, true}) {
            const TableFiles f = MakeTable(QString::fromLatin1(k.name) + (memo ? "m" : ""), k.format, 3, memo);
            // The first byte ORs memoFlag, noMemo and the action. For example, a DBase3 table
            // without memo and action 8 gives 1|2|8 = 11. The dbf's length follows as four
            // little-endian bytes, then the dbf, then the memo bytes.
            const uint8_t noMemo = memo ? 0 : 2;
            for (uint8_t action : {0, 4, 8, 4 | 8 | 16}) {
                const QByteArray input = QByteArray(1, char(k.memoFlag | noMemo | action)) + Le32(uint32_t(f.dbf.size())) + f.dbf + f.memo;
                // Gives names such as foxpro2-memo-8, or foxpro2-8 for a table without memo.
                Seed(QStringLiteral("table"), QStringLiteral("%1%2-%3").arg(QLatin1String(k.name)).arg(memo ? "-memo" : "").arg(action), input);
            }
        }
    }
}

// Memo files with four memos of growing length; the rows point at them.
void MemoSeeds(const QString& target, tables::Format format)
{
    // The target name prefixes the scratch files, so the fpt and dbt runs each use their own table
    // and memo file.
    const QString path = fuzz::ScratchPath(target + QStringLiteral("seed.dbf"));
    tables::Table::Create(path, {{QStringLiteral("NOMBRE"), 'C', 10, 0}, {QStringLiteral("NOTA"), 'M', 10, 0}}, format);
    QByteArray blocks;
    {
        auto t = tables::Table::Open(path, tables::OpenMode::Exclusive);
        for (int i = 0; i < 4; ++i) {
            t->Append();
            // Row i repeats the text 4^i times (1, 4, 16 and 64 copies), so the four memos grow in
            // length.
            t->Put(QStringLiteral("NOTA"), QStringLiteral("texto número %1; ").repeated(1 << (2 * i)).arg(i));
        }
        t->Close();
        const QByteArray dbf = fuzz::ReadFile(path);
        const auto* h = reinterpret_cast<const unsigned char*>(dbf.constData());
        // The header length and record length are little-endian 16-bit values at bytes 8-9 and
        // 10-11 of the dbf header.
        const int headerLength = h[8] | h[9] << 8, recordLength = h[10] | h[11] << 8;
        for (int i = 0; i < 4; ++i)
            blocks += Le32(dbf.mid(headerLength + i * recordLength + 11, 10).trimmed().toUInt());
    }
    const QByteArray memo = fuzz::ReadFile(fuzz::ScratchPath(target + (format == tables::Format::DBase3 ? QStringLiteral("seed.dbt") : QStringLiteral("seed.fpt"))));
    for (uint8_t length : {0, 3, 40, 255})
        Seed(target, QStringLiteral("four-memos-%1").arg(length), blocks + char(length) + memo);
    // Every block is zero, so no row points at a memo; only the first 512 bytes of the memo file
    // are kept.
    Seed(target, QStringLiteral("no-memos"), Le32(0) + Le32(0) + Le32(0) + Le32(0) + char(9) + memo.left(512));
}

// A settings file with CRLF line ends, a comment line, keys in other cases than the ones the
// programs read, and a quoted value padded with blanks.
const char kIni[] =
    "[Modo]\r\nUrlProduccion=http://127.0.0.1:8080/trazamed\r\nWsseUsuario=demows\r\n"
    "Namespace=http://servicio.trazabilidad.demo/\r\nWssePassword=enc:c2VhbGVkIGJ5dGVz\r\n\r\n"
    "[User]\r\nusuario=farmacia\r\nTipo=1\r\ngln=7790000000017\r\ncuit=30712345671\r\n"
    "; comentario\r\n[Carpetas]\r\nTablas = \"C:\\meldorix\" \r\n";

void SettingsSeeds()
{
    // Each profile seed is a section, a key and a value, each ended by a line feed, followed by
    // the file.
    Seed(QStringLiteral("profile"), QStringLiteral("demo"), QByteArray("Modo\nNamespace\nurn:nuevo\n") + kIni);
    Seed(QStringLiteral("profile"), QStringLiteral("new-section"), QByteArray("Varios\nSeparador\n;\n") + kIni);
    // The same file with LF-only line ends, asked for with a section and key in another case than
    // the file uses.
    Seed(QStringLiteral("profile"), QStringLiteral("lf-only"), QByteArray("user\nGLN\n7791000000014\n") + QByteArray(kIni).replace("\r\n", "\n"));
    // No file bytes follow, so the target starts from an empty file.
    Seed(QStringLiteral("profile"), QStringLiteral("empty-file"), QByteArray("User\nPassword\nclave\n"));
    // A leading byte 0 has bit 1 clear, so the settings target writes the rest as a password; the
    // leading \1 in the "stored" seed makes it read the bytes as a stored value.
    Seed(QStringLiteral("settings"), QStringLiteral("password"), Bytes("\0demows-clave"));
    // The bytes above 0x7F are turned into text by the target's Windows-1252 conversion.
    Seed(QStringLiteral("settings"), QStringLiteral("accents"), Bytes("\0ca\xf1\xf3n 2024 \xe1"));
    Seed(QStringLiteral("settings"), QStringLiteral("stored"), QByteArray("\1") + QByteArray(40, '\x5a'));
}

void ReplySeeds()
{
    const QByteArray env = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>";
    const QByteArray end = "</S:Body></S:Envelope>";
    // Wraps the content in a SOAP envelope, inside the operation's Response element.
    const auto answer = [&](const QByteArray& op, const QByteArray& content) {
        return env + "<ns2:" + op + "Response xmlns:ns2=\"urn:tracesim:servicio\"><return>" + content + "</return></ns2:" + op + "Response>" + end;
    };
    Seed(QStringLiteral("reply"), QStringLiteral("ok"), answer("sendMedicamentos", "<codigoTransaccion>12345</codigoTransaccion><resultado>true</resultado>"));
    Seed(QStringLiteral("reply"), QStringLiteral("d-error"), answer("sendMedicamentos", "<errores><_c_error>9999</_c_error><_d_error>Serie ya informada</_d_error></errores><errores><_c_error>9998</_c_error><_d_error>Segundo</_d_error></errores><resultado>false</resultado>"));
    Seed(QStringLiteral("reply"), QStringLiteral("fault"), env + "<S:Fault><faultcode>S:Client</faultcode><faultstring>Usuario no v&#225;lido</faultstring></S:Fault>" + end);
    Seed(QStringLiteral("reply"), QStringLiteral("list"), answer("getTransacciones", "<list><_id_transaccion>1</_id_transaccion><gtin>07795312002103</gtin></list><list><_id_transaccion>2</_id_transaccion><numero_serial>S2</numero_serial></list><cantPaginas>1</cantPaginas>"));
    // A reply that is not SOAP, and a reply made only of whitespace.
    Seed(QStringLiteral("reply"), QStringLiteral("html"), "<html><body><h1>502 Bad Gateway</h1></body></html>");
    Seed(QStringLiteral("reply"), QStringLiteral("blank"), " \r\n\t");
}

void ArgumentSeeds()
{
    // Semicolon-separated texts ending in <END>. One seed has no end mark, one has Windows-1252
    // bytes, and one has UTF-8 text with trailing text after the mark.
    Seed(QStringLiteral("argument"), QStringLiteral("two"), "07795312002103;SERIE1;OS;AFILIADO;TICKET;PRODUCTO;<END>07791234567890;SERIE2;;;;ASPIRINA<END>");
    Seed(QStringLiteral("argument"), QStringLiteral("no-end"), "07795312002103;SERIE1;OS;AFILIADO;TICKET;PRODUCTO");
    // The literal is split after each hex escape, so the letter that follows is not read as part
    // of the escape.
    Seed(QStringLiteral("argument"), QStringLiteral("cp1252"), "07795312002103;S3;OS;1;T;PE\xd1" "A \xc1" "CIDO<END>");
    Seed(QStringLiteral("argument"), QStringLiteral("utf8"), "07795312002103;S4;OS;1;T;PEÑA ÁCIDO<END>trailing");
}

// Index files of the cdx target's table, written by the tests' index writer: four tags (text,
// number, date, and a text key over a function with a FOR condition), in full and in small pages.
void CdxSeeds()
{
    using namespace testkit::cdxfile;
    const QString path = fuzz::ScratchPath(QStringLiteral("seed-x.dbf"));
    // Any earlier file at this path is removed before the table is made.
    fuzz::RemoveFile(path);
    fuzz::MakeCdxTable(path);
    auto t = tables::Table::Open(path, tables::OpenMode::Shared, {.hideDeleted = false});
    std::vector<TagSpec> tags{{"NAME", "name", "", 10, true, 0x60, 0, {}},
                              {"AMOUNT", "amount", "", 8, false, 0x60, 0, {}},
                              {"WHEN", "when", "", 8, false, 0x60, 0, {}},
                              {"UPOK", "UPPER(name)", "ok", 10, true, 0x60, 0, {}}};
    for (uint32_t n = 1; n <= t->RecCount(); ++n) {
        const tables::Record r = t->Read(n);
        const QByteArray name = r.Get(QStringLiteral("NAME")).toString().toLatin1();
        // The keys come from the values stored in each record, paired with record numbers that
        // count from 1.
        tags[0].keys.push_back({TextKey(name, 10), n});
        tags[1].keys.push_back({NumberKey(r.Get(QStringLiteral("AMOUNT")).toDouble()), n});
        tags[2].keys.push_back({DateKey(r.Get(QStringLiteral("WHEN")).toDate()), n});
        if (r.Get(QStringLiteral("OK")).toBool())
            tags[3].keys.push_back({TextKey(name.toUpper(), 10), n});
    }
    // Two layouts times six flag values give 12 seeds, each one the flag byte followed by the
    // index bytes.
    for (const Layout layout : {Layout{}, Layout{2, 2}})
        for (const int flags : {0, 1, 2, 3, 4, 7})
            Seed(QStringLiteral("cdx"), QStringLiteral("tags%1-%2").arg(layout.leafKeys).arg(flags),
                 char(flags) + Make(tags, layout));
}

// Key and FOR expressions of the kinds the back-office uses, over a filled record.
void ExpressionSeeds()
{
    // The last expression uses ENTERO, DOBLE and PRECIO, which only the vfp shape has.
    const char* const expressions[] = {
        "UPPER(NOMBRE)+DTOS(FECHA)", "STR(CODIGO,5)+STR(CANT,10,2)", "DTOC(FECHA)", "SUBS(NOMBRE,2,3)-CIUDAD",
        "PADL(ALLT(NOMBRE),12,'0')", "IIF(ACTIVO,LEFT(NOMBRE,4),RIGHT(CIUDAD,4))", "VAL(NOMBRE)+CANT-1",
        "!DELETED() .AND. FECHA >= FECHA - 30 .OR. NOMBRE = [A]", ".NOT. ventas->ACTIVO .AND. CANT#0",
        "LOWER(TRIM(CIUDAD))+LTRIM(NOMBRE) == 'x'", "STR(ENTERO)+STR(DOBLE,12,3)+STR(PRECIO,8,2)",
    };
    // Bit 1 picks the vfp shape and bit 2 picks code page 850 over 1252. Four combinations times
    // 11 expressions give 44 seeds.
    for (uint8_t flags = 0; flags < 4; ++flags) {
        const tables::TableShape shape = fuzz::ExpressionShape(flags & 1, flags & 2 ? 850 : 1252);
        QByteArray record = tables::BlankRecord(shape);
        const QVariant values[] = {QStringLiteral("Ñandú 12"), QStringLiteral("Córdoba"), -12.5, 42,
                                   QDate(2024, 2, 29), true};
        // The values follow the first six fields in order (NOMBRE, CIUDAD, CANT, CODIGO, FECHA,
        // ACTIVO); the memo and vfp fields keep their BlankRecord contents.
        for (int i = 0; i < 6; ++i)
            tables::EncodeField(shape, i, record.data(), values[i]);
        int n = 0;
        for (const char* e : expressions)
            Seed(QStringLiteral("expression"), QStringLiteral("seed-%1-%2").arg(flags).arg(n++),
                 QByteArray(1, char(flags)) + e + QByteArray(1, '\0') + record);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the output folder, is taken; anything else prints the usage and exits
    // with code 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_corpus FOLDER\n");
        return 2;
    }
    gOut = QString::fromLocal8Bit(argv[1]);
    TableSeeds();
    CdxSeeds();
    MemoSeeds(QStringLiteral("fpt"), tables::Format::FoxPro2);
    MemoSeeds(QStringLiteral("dbt"), tables::Format::DBase3);
    SettingsSeeds();
    ReplySeeds();
    ArgumentSeeds();
    ExpressionSeeds();
    return 0;
}
