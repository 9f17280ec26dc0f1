// The delivery file of the wholesaler as the import reads it, and what the look-up takes from a reply.
#include <gtest/gtest.h>

#include "reception/ArchivoDrogueria.h"
#include "reception/ObtenerDatos.h"
#include "reception/RecepcionTextos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>

using namespace reception;

namespace {

// Unlike LineaEntrega, the serial is padded but not cut, so a serial over 20 characters stays in
// the line; the GTIN starts at column 32 and the serial at column 47.
QByteArray Linea(const QByteArray& gtin, const QByteArray& serie)
{
    return QByteArray(31, 'x') + gtin + ' ' + serie.leftJustified(20, ' ') + "   1 ENALAPRIL";
}

// Flattens packages to "GTIN|serial" so a failing comparison prints readable text; a blank row
// shows as 14 blanks and a bar.
std::vector<std::string> Texto(const std::vector<PaqueteEntregado>& paquetes)
{
    std::vector<std::string> salida;
    for (const PaqueteEntregado& p : paquetes)
        salida.push_back((p.gtin + QLatin1Char('|') + p.serial).toStdString());
    return salida;
}

// One row of the table: a label printed on failure, the file bytes and the expected packages.
struct CasoEntrega {
    const char* nombre;
    QByteArray contenido;
    std::vector<std::string> paquetes; // "GTIN|serial"
};

} // namespace

TEST(Entrega, PackagesOfEachLayout)
{
    const QByteArray a = Linea("07798765000019", "ENA0001");
    const QByteArray b = Linea("07791234000017", "AMX0002");
    const std::string pa = "07798765000019|ENA0001";
    const std::string pb = "07791234000017|AMX0002";
    // A line after the header with nothing at the GTIN's columns still gives a package: 14 blanks
    // and an empty serial.
    const std::string vacio = "              |";
    const CasoEntrega casos[] = {
        {"two packages", "CABECERA\r\n" + a + "\r\n" + b + "\r\n", {pa, pb}},
        {"no line break at the end", "CABECERA\r\n" + a, {pa}},
        {"blanks and breaks before the header", " \t\r\n\r\n  CABECERA\r\n" + a + "\r\n", {pa}},
        {"empty line inside", "CABECERA\r\n" + a + "\r\n\r\n" + b + "\r\n", {pa, vacio, pb}},
        {"empty line at the end", "CABECERA\r\n" + a + "\r\n\r\n", {pa, vacio}},
        {"header only", "CABECERA\r\n", {}},
        {"nothing", "", {}},
        {"blanks only", " \t \r\n \r\n", {}},
        {"lone line feeds", "CABECERA\n" + a + "\n" + b + "\n", {pa, pb}},
        // A tab at column 1 reaches the stop at column 5: the fields move 3 columns left of the bytes.
        {"tab stops every 4", "CABECERA\r\n\t" + QByteArray(27, 'x') + "07798765000019 ENA0001\r\n", {pa}},
        {"short line", "CABECERA\r\n" + QByteArray(35, 'x') + "\r\n", {"xxxx          |"}},
        {"serial cut at 20", "CABECERA\r\n" + QByteArray(31, 'x') + "07798765000019 123456789012345678901234\r\n",
         {"07798765000019|12345678901234567890"}},
    };
    // The case's name follows the failure message, so a broken row is identified in the output.
    for (const CasoEntrega& c : casos)
        EXPECT_EQ(Texto(PaquetesDeEntrega(c.contenido)), c.paquetes) << c.nombre;
}

TEST(Entrega, LongLinesWrapAtTheirLastBlankWithin100Columns)
{
    // 60 letters, a blank, 50 letters: the first piece ends with the blank, the rest is a line.
    const QByteArray larga = QByteArray(60, 'a') + ' ' + QByteArray(50, 'b');
    // The header, the first piece ending with its blank, and the 50 letters.
    const QStringList lineas = LineasDeEntrega("H\r\n" + larga + "\r\n");
    ASSERT_EQ(lineas.size(), 3);
    EXPECT_EQ(lineas.at(1), QString(60, QLatin1Char('a')) + QLatin1Char(' '));
    EXPECT_EQ(lineas.at(2), QString(50, QLatin1Char('b')));

    // No blank at all: cut at column 100.
    const QStringList sinBlanco = LineasDeEntrega("H\r\n" + QByteArray(250, 'c'));
    // 250 letters without a blank cut into 100, 100 and 50 columns, after the header.
    ASSERT_EQ(sinBlanco.size(), 4);
    EXPECT_EQ(sinBlanco.at(1).size(), 100);
    EXPECT_EQ(sinBlanco.at(3).size(), 50);

    // A package line longer than 100 columns keeps its fields in the first piece and adds a row for
    // the wrapped tail.
    const QByteArray paquete = Linea("07798765000019", "ENA0001") + QByteArray(40, ' ') + "RESTO";
    // The line is 80 columns, 40 blanks and "RESTO", 125 in all; the piece after the wrap is 25
    // columns, too short to reach the GTIN at column 32, so it gives a blank row.
    EXPECT_EQ(Texto(PaquetesDeEntrega("H\r\n" + paquete + "\r\n")),
              (std::vector<std::string>{"07798765000019|ENA0001", "              |"}));
}

TEST(Entrega, TextIsWindows1252)
{
    // Byte CD is not valid UTF-8 on its own, and byte 80 would be a control character in Latin-1,
    // so getting "Í" and "€" shows the text is read as Windows-1252.
    const QStringList lineas = LineasDeEntrega("H\r\nDROGUER\xCD" "A \x80\r\n");
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_EQ(lineas.at(1), QString::fromUtf8("DROGUERÍA €"));
}

TEST(Entrega, AnyBytesGiveLinesOfAtMost100Columns)
{
    QByteArray basura;
    // 7919 is odd and so coprime with 256: the bytes run through every value, CR, LF, tab and NUL
    // included.
    for (int i = 0; i < 5000; ++i)
        basura.append(char((i * 7919) % 256));
    for (const QString& linea : LineasDeEntrega(basura))
        EXPECT_LE(linea.size(), 100);
}

TEST(Entrega, FilesThatCannotBeRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto ninguno = [](const PaqueteEntregado&) {};
    QString motivo;
    EXPECT_FALSE(LeeEntrega(dir.path() + QStringLiteral("/falta.txt"), ninguno, motivo));
    EXPECT_EQ(motivo, QStringLiteral("EL ARCHIVO NO EXISTE"));
    // A directory path is refused with its own reason.
    EXPECT_FALSE(LeeEntrega(dir.path(), ninguno, motivo));
    EXPECT_EQ(motivo, QStringLiteral("NO ES UN ARCHIVO DE DATOS"));

    const QString cerrado = dir.path() + QStringLiteral("/cerrado.txt");
    QFile f(cerrado);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("H\r\n");
    f.close();
    // Removes every permission; when the runner can still open the file, as a superuser can, the
    // case is skipped rather than failed.
    QFile::setPermissions(cerrado, QFileDevice::Permissions());
    if (QFile(cerrado).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with the right to read any file";
    EXPECT_FALSE(LeeEntrega(cerrado, ninguno, motivo));
    // Only a non-empty reason is required; its text is not fixed here.
    EXPECT_FALSE(motivo.isEmpty());
}

// The file read in blocks of any size gives the packages of the whole text: a line, a CR LF or the
// blanks before the header cut by a block's end change nothing.
TEST(Entrega, BlocksOfAnySizeGiveTheSamePackages)
{
    // Leading blanks before the header, a package line, an empty CR LF line, an empty LF line, a
    // serial holding byte D1, 230 letters that wrap into three pieces, and a lone CR at the end.
    const QByteArray texto = " \r\n\t CABECERA\r\n" + Linea("07798765000019", "ENA0001") + "\r\n\r\n\n"
        + QByteArray(31, 'x') + "07791234000017 AMX\xD1" "0002\r\n" + QByteArray(230, 'z') + "\r";
    const std::vector<PaqueteEntregado> entero = PaquetesDeEntrega(texto);
    ASSERT_EQ(entero.size(), 7u);
    EXPECT_EQ(entero.at(3).serial, QString::fromUtf8("AMXÑ0002"));
    for (qsizetype bloque : {1, 2, 3, 7, 64}) {
        std::vector<PaqueteEntregado> leidos;
        PaquetesEntrega lector([&leidos](const PaqueteEntregado& p) { leidos.push_back(p); });
        for (qsizetype at = 0; at < texto.size(); at += bloque)
            lector.Agrega(std::string_view(texto.constData() + at, size_t(std::min(bloque, texto.size() - at))));
        // Flushes the last line, which has no line break of its own.
        lector.Termina();
        EXPECT_EQ(Texto(leidos), Texto(entero)) << "blocks of " << bloque;
    }
}

// Odd files read from disk: a file of empty lines gives one blank package per line after the header,
// a file without any line break only its header, and one past the size limit is refused.
TEST(Entrega, OddFilesFromDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto escribe = [&dir](const char* nombre, const QByteArray& bytes) {
        const QString ruta = dir.path() + QLatin1Char('/') + QLatin1String(nombre);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return ruta;
    };
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        size_t paquetes;
        std::string primero;
    };
    QByteArray vacias = "CABECERA";
    // The first CR LF ends the header; each of the other 199,999 ends an empty line and gives a
    // blank package.
    for (int i = 0; i < 200000; ++i)
        vacias += "\r\n";
    // Without a line break only the header is read; NUL bytes are read as data, giving one
    // package; blanks alone hold no header and give nothing. An empty first value skips the
    // first-package check.
    const Caso casos[] = {
        {"vacias.txt", vacias, 199999, "              |"},
        {"sin_salto.txt", QByteArray(90, 'h'), 0, ""},
        {"nul.txt", "CABECERA\r\n" + QByteArray(31, '\0') + "07798765000019 A\0B\r\n", 1, ""},
        {"solo_blancos.txt", QByteArray(100000, ' '), 0, ""},
    };
    for (const Caso& c : casos) {
        std::vector<PaqueteEntregado> leidos;
        QString motivo;
        ASSERT_TRUE(LeeEntrega(escribe(c.nombre, c.bytes), [&leidos](const PaqueteEntregado& p) { leidos.push_back(p); },
                               motivo))
            << c.nombre << ": " << motivo.toStdString();
        ASSERT_EQ(leidos.size(), c.paquetes) << c.nombre;
        // Reading from disk must give what the in-memory reader gives for the same bytes.
        EXPECT_EQ(Texto(leidos), Texto(PaquetesDeEntrega(c.bytes))) << c.nombre;
        if (!c.primero.empty())
            EXPECT_EQ(Texto(leidos).front(), c.primero) << c.nombre;
    }

    const QString grande = escribe("grande.txt", {});
    // One byte past 64 MiB; the callback count staying at zero shows the file is refused before
    // any package is delivered.
    ASSERT_TRUE(QFile::resize(grande, 64LL * 1024 * 1024 + 1));
    size_t vistos = 0;
    QString motivo;
    EXPECT_FALSE(LeeEntrega(grande, [&vistos](const PaqueteEntregado&) { ++vistos; }, motivo));
    EXPECT_EQ(motivo, QStringLiteral("EL ARCHIVO ES DEMASIADO GRANDE"));
    EXPECT_EQ(vistos, 0u);
}

TEST(Consulta, FirstTransactionOnly)
{
    // The first list lacks _gln_origen; the second has it.
    const std::string dos = "<return><list><_id_transaccion>11</_id_transaccion><_nombre>PRIMERO</_nombre></list>"
                            "<list><_id_transaccion>22</_id_transaccion><_nombre>SEGUNDO</_nombre>"
                            "<_gln_origen>7791000000014</_gln_origen></list></return>";
    const TransaccionLeida leida = LeeTransaccion(dos);
    ASSERT_TRUE(leida.encontrada);
    std::map<int, QString> valores(leida.valores.begin(), leida.valores.end());
    // Every field is present, empty when the first list lacks it: 11 in all.
    EXPECT_EQ(valores.size(), size_t(11));
    EXPECT_EQ(valores[kIdTransaccion], QStringLiteral("11"));
    EXPECT_EQ(valores[kMedicamento], QStringLiteral("PRIMERO"));
    EXPECT_EQ(valores[kGlnOrigen], QString()); // missing in the first: never taken from the second
    EXPECT_EQ(valores[kFechaEvento], QString());

    // A blank id in the first list is not found, and the second list's id is not used in its
    // place.
    EXPECT_FALSE(LeeTransaccion("<return><list><_id_transaccion> </_id_transaccion><_nombre>X</_nombre></list>"
                                "<list><_id_transaccion>22</_id_transaccion></list></return>")
                     .encontrada);
    EXPECT_FALSE(LeeTransaccion("<return><cantPaginas>0</cantPaginas></return>").encontrada);
    EXPECT_FALSE(LeeTransaccion("").encontrada);
    // An id directly under return, without a list, still counts, as does a reply cut off mid-way.
    EXPECT_TRUE(LeeTransaccion("<return><_id_transaccion>5</_id_transaccion></return>").encontrada);
    EXPECT_TRUE(LeeTransaccion("<list><_id_transaccion>5</_id_transaccion>").encontrada); // cut short
}

TEST(Consulta, SummaryAndNotFoundLine)
{
    // The count is printed zero-padded to five digits.
    EXPECT_EQ(ResumenConsulta(2).toStdString(),
              "HAY 00002 TRANSACCION/NES QUE NECESITAN SER CONFIRMADAS...\r\n\r\n"
              "LAS QUE ESTAN TILDADAS SON LAS QUE SERAN INFORMADAS.\r\n"
              "SI POR ALGUN MOTIVO DESEA DEJAR ALGUNA SIN INFORMAR SOLO DESMARQUELA CON\r\n"
              "DOBLE CLICK EN LA PRIMERA COLUMNA.\r\n\r\n"
              "SI DESEA \"ALERTAR\" ALGUNA DE LAS TRANSACCIONES MARQUE LA SEGUNDA COLUMNA.\r\n"
              "PARA CONCRETAR LA ACEPTACION HAGA CLICK SOBRE EL BOTON \"Aceptar Transacciones\"");
    EXPECT_EQ(LineaNoEncontrada(12).toStdString(), "UBICACION: 12 TRANSACCION NO ENCONTRADA");
}
