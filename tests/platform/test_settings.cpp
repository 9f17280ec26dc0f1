/*
 * Tests the settings layer: reading and writing INI-style profile files through LeeIni, EscribeIni
 * and GetProfileString, the protection of password values tied to a machine identity and a secret
 * file, the Drives mapping between Windows-style and local paths, and where the two settings files
 * are placed. The SettingsFile fixture gives each test its own temporary directory. Before each
 * test it points the QUORVANE_SECRET environment variable at a 32-byte secret file, and afterwards
 * it clears both that variable and the machine identity, so protection state does not carry from
 * one test to the next. The Drives, SettingsPlace and ProfileFile tests stand alone and make their
 * own directories.
 */
#include "platform/Drives.h"
#include "platform/MachineProtection.h"
#include "platform/ProfileFile.h"
#include "platform/Settings.h"
#include "support/LegacyProtection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;

namespace {

class SettingsFile : public ::testing::Test {
protected:
    // Every fixture test starts with a readable 32-byte secret. Tests that need a missing, short
    // or different secret repoint the variable later with UseSecret.
    void SetUp() override { UseSecret(Write(QByteArray(32, 'k'), QStringLiteral("machine.secret"))); }
    void TearDown() override
    {
        // Resetting the identity to an empty value after each test keeps a machine name set by one
        // test from deciding whether another test can unprotect passwords.
        MachineProtection::SetMachineIdentity({});
        qunsetenv("QUORVANE_SECRET");
    }
    // The path goes through the process environment, so it applies to every later read and write
    // in the same process until TearDown removes it.
    static void UseSecret(const QString& path) { qputenv("QUORVANE_SECRET", path.toLocal8Bit()); }

    // Writes raw bytes with no encoding step, so tests can plant exact Windows-1252, UTF-16 or
    // other byte content. A failed open is recorded as a test failure, but the path is still
    // returned.
    QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("Quorvane.ini"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Returns the file's exact bytes, so line endings and encodings after a write are checked
    // directly instead of through LeeIni.
    QByteArray Read(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Removed with its contents when the fixture is destroyed, so files written by one test never
    // reach another.
    QTemporaryDir dir;
};

} // namespace

TEST_F(SettingsFile, SectionsAndKeysMatchWithoutCase)
{
    // Section and key names differ in case from the lookups below, and the spaces around 'USUARIO
    // = farmacia' are not part of the key. The last check shows a key is looked up only in its own
    // section: Usuario exists only under [user].
    const QString ini = Write("[user]\r\nclean=01/02/26\r\nUSUARIO = farmacia\r\n[MODO]\r\nurlproduccion=http://x/\r\n");
    EXPECT_EQ(LeeIni("User", "Clean", ini), "01/02/26");
    EXPECT_EQ(LeeIni("User", "Usuario", ini), "farmacia");
    EXPECT_EQ(LeeIni("Modo", "UrlProduccion", ini), "http://x/");
    EXPECT_EQ(LeeIni("Modo", "Usuario", ini), "");
}

TEST_F(SettingsFile, ValuesAreTrimmedAndAbsentReadsEmpty)
{
    // Mixes LF-only line ends, an empty value, a blank value, and tabs around both key and value.
    // Trimming turns the blank cuit into an empty string, the same result as an absent key.
    const QString ini = Write("[User]\nUsuario=  abc  \ngln=\ncuit=   \n\t Tipo\t=\t2\t\n");
    struct Case {
        const char* key;
        const char* expected;
    } cases[] = {{"Usuario", "abc"}, {"gln", ""}, {"cuit", ""}, {"Tipo", "2"}, {"Missing", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(LeeIni("User", c.key, ini), QString::fromUtf8(c.expected)) << c.key;
    // A missing file and a missing section both read as an empty string rather than an error.
    EXPECT_EQ(LeeIni("User", "Usuario", dir.filePath("none.ini")), "");
    EXPECT_EQ(LeeIni("Nada", "Usuario", ini), "");
}

TEST_F(SettingsFile, LongValueIsCutTo1022Characters)
{
    // A 1500-character a..z cycle, so a cut at the wrong place shows up as a different letter.
    QByteArray value;
    for (int i = 0; i < 1500; ++i)
        value.append(char('a' + i % 26));
    const QString ini = Write("[Modo]\r\nUrlProduccion=" + value + "\r\n");
    const QString read = LeeIni("Modo", "UrlProduccion", ini);
    EXPECT_EQ(read.size(), 1022);
    EXPECT_EQ(read, QString::fromLatin1(value.left(1022)));
    // GetProfileString with a size of 10 returns 9 characters, one fewer than the size given.
    EXPECT_EQ(GetProfileString(ini, "Modo", "UrlProduccion", " ", 10), QString::fromLatin1(value.left(9)));
}

TEST_F(SettingsFile, TextIsWindows1252)
{
    // \xF1 and \x80 are single Windows-1252 bytes that must come back as ñ and the euro sign. The
    // literal is split so the hex escape does not swallow the following 'a'.
    const QString ini = Write("[User]\r\nNombre=Farmacia Espa\xF1" "a \x80\r\n");
    EXPECT_EQ(LeeIni("User", "Nombre", ini), QString::fromUtf8("Farmacia España €"));
    EscribeIni("User", "Calle", QString::fromUtf8("Güemes Ñ"), ini);
    // The write encodes back to single Windows-1252 bytes and ends the line in CRLF. The split
    // literal again keeps \xFC from absorbing the 'e'.
    EXPECT_TRUE(Read(ini).contains("Calle=G\xFC" "emes \xD1\r\n"));
}

// A file in UTF-16 with its byte-order mark is Unicode text, as for Windows' profile routines, and a
// write keeps it so.
TEST_F(SettingsFile, Utf16FileWithItsMarkIsReadAndWrittenAsUnicode)
{
    const QString text = QStringLiteral("[User]\r\nUsuario=PEÑA ÁCIDO\r\ngln=7790001000011\r\n[Modo]\r\nNamespace=urn:x\r\n");
    struct Case {
        const char* name;
        QByteArray mark;
        bool littleEndian;
    };
    // Each byte-order mark is paired with its byte order, and the same text is checked under both.
    for (const Case& c : {Case{"little-endian", "\xFF\xFE", true}, Case{"big-endian", "\xFE\xFF", false}}) {
        SCOPED_TRACE(c.name);
        // Hand-encodes UTF-16 as one code unit per QChar, after the mark. For example, Ñ (U+00D1)
        // becomes D1 00 little-endian and 00 D1 big-endian. The text holds only characters of a
        // single code unit, so no surrogates arise.
        const auto encode = [&](const QString& t) {
            QByteArray bytes = c.mark;
            for (QChar ch : t) {
                const char lo = char(ch.unicode() & 0xFF), hi = char(ch.unicode() >> 8);
                bytes.append(c.littleEndian ? lo : hi);
                bytes.append(c.littleEndian ? hi : lo);
            }
            return bytes;
        };
        const QString ini = Write(encode(text));
        EXPECT_EQ(LeeIni("User", "Usuario", ini), QStringLiteral("PEÑA ÁCIDO"));
        EXPECT_EQ(LeeIni("User", "gln", ini), "7790001000011");
        EXPECT_EQ(LeeIni("Modo", "Namespace", ini), "urn:x");
        // ASSERT ends the test here if the write fails, before the byte comparison below.
        ASSERT_TRUE(EscribeIni("User", "cuit", QStringLiteral("20-ÑÑ"), ini));
        // The new key is appended at the end of [User], before [Modo], and the whole file stays
        // UTF-16 with its original mark. That is why the expected bytes are just the encoded full
        // text.
        EXPECT_EQ(Read(ini), encode(QStringLiteral("[User]\r\nUsuario=PEÑA ÁCIDO\r\ngln=7790001000011\r\ncuit=20-ÑÑ\r\n"
                                                  "[Modo]\r\nNamespace=urn:x\r\n")));
    }
}

TEST_F(SettingsFile, WritingCreatesFileAndSectionAndConvertsValues)
{
    // The file does not exist yet, so the first write must create it.
    const QString ini = dir.filePath("new.ini");
    // Integers become their digits, strings are trimmed, dates are written as dd/MM/yy (9 March
    // 2026 gives 09/03/26), and booleans become .T. and .F., as the expected bytes below show.
    EXPECT_TRUE(EscribeIni("User", "Tipo", 2, ini));
    EXPECT_TRUE(EscribeIni("User", "gln", "  7790001000010  ", ini));
    EXPECT_TRUE(EscribeIni("User", "Clean", QDate(2026, 3, 9), ini));
    EXPECT_TRUE(EscribeIni("User", "Activo", true, ini));
    EXPECT_TRUE(EscribeIni("Otra", "Clave", false, ini));
    // A newly added section is preceded by an empty line, and every line ends in CRLF.
    EXPECT_EQ(Read(ini),
              "[User]\r\nTipo=2\r\ngln=7790001000010\r\nClean=09/03/26\r\nActivo=.T.\r\n\r\n[Otra]\r\nClave=.F.\r\n");
    EXPECT_EQ(Val(LeeIni("User", "Tipo", ini)), 2);
}

TEST_F(SettingsFile, WritingReplacesTheKeyAndKeepsEverythingElse)
{
    // The file has a leading comment, a lower-case [user] section and blank separator lines. The
    // expected bytes show that only the clean value changes, with the existing key spelling kept.
    // Tipo is appended at the end of the section, before its blank line.
    const QString ini = Write("; installed\r\n[Modo]\r\nUrlProduccion=http://a/\r\n\r\n[user]\r\nclean=01/01/20\r\n"
                              "usuario=x\r\n\r\n[Otra]\r\nk=v\r\n");
    EXPECT_TRUE(EscribeIni("User", "Clean", QDate(2026, 12, 14), ini));
    EXPECT_TRUE(EscribeIni("USER", "Tipo", 1, ini));
    EXPECT_EQ(Read(ini), "; installed\r\n[Modo]\r\nUrlProduccion=http://a/\r\n\r\n[user]\r\nclean=14/12/26\r\n"
                         "usuario=x\r\nTipo=1\r\n\r\n[Otra]\r\nk=v\r\n");
}

TEST_F(SettingsFile, LineBreaksCannotAddKeys)
{
    const QString ini = Write("[Modo]\r\nUrlProduccion=http://a/\r\n[User]\r\nusuario=x\r\n");
    const QByteArray before = Read(ini);
    // Each value tries a different line break (CRLF, LF, bare CR) to slip an extra line into the
    // file. Every one must be refused with a non-empty error message.
    for (const char* value : {"y\r\n[Modo]\r\nUrlProduccion=http://b/", "y\nTipo=2", "y\rgln=1"}) {
        QString error;
        EXPECT_FALSE(EscribeIni("User", "usuario", QString::fromUtf8(value), ini, &error)) << value;
        EXPECT_FALSE(error.isEmpty());
    }
    // A line break in the key is refused in the same way.
    EXPECT_FALSE(EscribeIni("User", "usuario\nTipo", "2", ini));
    // Refused writes leave the file byte for byte as it was.
    EXPECT_EQ(Read(ini), before);
    EXPECT_EQ(LeeIni("Modo", "UrlProduccion", ini), "http://a/");
    // A plain value is still accepted afterwards, so the refusals left the file usable.
    EXPECT_TRUE(EscribeIni("User", "usuario", "y", ini));
    EXPECT_EQ(LeeIni("User", "usuario", ini), "y");
}

TEST_F(SettingsFile, ReadOnlyFileIsNotWritten)
{
    const QString ini = Write("[User]\r\ngln=1\r\n");
    // Without owner write permission the write fails with a message and the old value stays.
    // Restoring the permission lets the same write succeed.
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    QString error;
    EXPECT_FALSE(EscribeIni("User", "gln", "2", ini, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(LeeIni("User", "gln", ini), "1");
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(EscribeIni("User", "gln", "2", ini));
    EXPECT_EQ(LeeIni("User", "gln", ini), "2");
}

TEST_F(SettingsFile, Numbers)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"2", 2}, {" 12ab", 12}, {"x", 0}, {"", 0}, {"-3.5", -3.5}, {"1.2.3", 1.2}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST_F(SettingsFile, PasswordsAreStoredProtected)
{
    const QString ini = dir.filePath("Quorvane.ini");
    MachineProtection::SetMachineIdentity("machine-one");
    // Password keys in both sections are protected, while the ordinary Usuario key is not. The
    // later read of 'Clave Ñ1' shows the value was also trimmed.
    EXPECT_TRUE(EscribeIni("User", "Password", " Clave Ñ1 ", ini));
    EXPECT_TRUE(EscribeIni("Modo", "WssePassword", "wsse", ini));
    EXPECT_TRUE(EscribeIni("User", "Usuario", "plainuser", ini));
    const QByteArray bytes = Read(ini);
    EXPECT_FALSE(bytes.contains("Clave"));
    EXPECT_FALSE(bytes.contains("wsse\r\n"));
    EXPECT_TRUE(bytes.contains("Usuario=plainuser"));
    // GetProfileString returns the stored text without unprotecting it. That text is an 'enc:'
    // prefix followed by valid base64, and it is short enough to fit LeeIni's 1022-character
    // limit.
    const QString stored = GetProfileString(ini, "User", "Password", "", 1023);
    ASSERT_TRUE(stored.startsWith("enc:"));
    EXPECT_TRUE(QByteArray::fromBase64Encoding(stored.mid(4).toLatin1(), QByteArray::AbortOnBase64DecodingErrors));
    EXPECT_LT(stored.size(), 1022);
    EXPECT_EQ(LeeIni("User", "Password", ini), QString::fromUtf8("Clave Ñ1"));
    // Lookups of protected keys ignore case, like lookups of any other key.
    EXPECT_EQ(LeeIni("modo", "wssepassword", ini), "wsse");

    // The same file on another machine cannot be unprotected.
    MachineProtection::SetMachineIdentity("machine-two");
    EXPECT_EQ(LeeIni("User", "Password", ini), "");
    EXPECT_EQ(LeeIni("Modo", "WssePassword", ini), "");
    // Plain values are unaffected by the identity change.
    EXPECT_EQ(LeeIni("User", "Usuario", ini), "plainuser");
}

TEST_F(SettingsFile, PlainAndEmptyAndDamagedPasswords)
{
    MachineProtection::SetMachineIdentity("machine-one");
    // An old plain password is returned as stored, trimmed. An enc: value that is not valid base64
    // reads as empty instead of as its raw text.
    const QString ini = Write("[User]\r\nPassword=  viejo1 \r\n[Modo]\r\nWssePassword=enc:%%%notbase64\r\n");
    EXPECT_EQ(LeeIni("User", "Password", ini), "viejo1");
    EXPECT_EQ(LeeIni("Modo", "WssePassword", ini), "");
    // A value that itself starts with enc: reads back as the same text after being written.
    EXPECT_TRUE(EscribeIni("Modo", "WssePassword", "enc:QUJD", ini));
    EXPECT_EQ(LeeIni("Modo", "WssePassword", ini), "enc:QUJD");
    // A blank password is stored as an empty value, with no enc: prefix, and reads as empty.
    EXPECT_TRUE(EscribeIni("User", "Password", "   ", ini));
    EXPECT_TRUE(Read(ini).contains("Password=\r\n"));
    EXPECT_EQ(LeeIni("User", "Password", ini), "");
    // Rewriting a plain value stores it protected and reads the same.
    const QString other = Write("[User]\r\nPassword=viejo1\r\n", "other.ini");
    EXPECT_TRUE(EscribeIni("User", "Password", LeeIni("User", "Password", other), other));
    EXPECT_TRUE(Read(other).contains("Password=enc:"));
    EXPECT_EQ(LeeIni("User", "Password", other), "viejo1");
}

TEST(Drives, MappingAndCurrentDrive)
{
    // The mapping is LETTER=path entries separated by colons, and the second argument is the
    // current directory. E's root lies inside D's, and /mnt/d/inner/x is under both, so the
    // deepest root wins and the current letter is E.
    const Drives drives("C=/srv/c:D=/mnt/d:E=/mnt/d/inner", "/mnt/d/inner/x");
    EXPECT_EQ(drives.Root('c'), "/srv/c");
    EXPECT_EQ(drives.Root('D'), "/mnt/d");
    // A letter with no mapping has an empty root.
    EXPECT_EQ(drives.Root('F'), "");
    EXPECT_EQ(drives.CurrentLetter(), QChar('E'));
    EXPECT_EQ(Drives("C=/srv/c:D=/mnt/d", "/mnt/d/q").CurrentLetter(), QChar('D'));
    // /mnt/dx is not under /mnt/d, because containment is checked by whole path components. No
    // root holds it, so the current letter falls back to C.
    EXPECT_EQ(Drives("C=/srv/c:D=/mnt/d", "/mnt/dx").CurrentLetter(), QChar('C'));
    // With no mapping, C is the filesystem root /, and a mapping without C still leaves C at /.
    EXPECT_EQ(Drives("", "/home/u").CurrentLetter(), QChar('C'));
    EXPECT_EQ(Drives("", "/home/u").Root('C'), "/");
    EXPECT_EQ(Drives("D=/mnt/d", "/home/u").Root('C'), "/");
    // An entry without '=' is reported in MappingErrors, while a well-formed mapping reports
    // nothing.
    EXPECT_FALSE(Drives("D/mnt:C=/x", "/").MappingErrors().isEmpty());
    EXPECT_TRUE(drives.MappingErrors().isEmpty());
}

TEST(Drives, WindowsPathsBecomeLocalPaths)
{
    const Drives drives("C=/srv/c:D=/mnt/d", "/mnt/d/quorvane");
    struct Case {
        const char* windows;
        const char* local;
    } cases[] = {{"C:\\quorvane\\Quorvane.ini", "/srv/c/quorvane/Quorvane.ini"},
                 {"\\meldorix\\mxtraza", "/mnt/d/meldorix/mxtraza"},
                 {".\\manual\\quorvane.pdf", "/mnt/d/quorvane/manual/quorvane.pdf"},
                 {"Error.log", "/mnt/d/quorvane/Error.log"},
                 {"d:\\", "/mnt/d"}};
    for (const Case& c : cases)
        EXPECT_EQ(drives.Local(QString::fromUtf8(c.windows)), QString::fromUtf8(c.local)) << c.windows;
    // With no mapping, a rooted path lands under /, since C is /.
    EXPECT_EQ(Drives("", "/tmp").Local("\\meldorix\\MXTRAZA.DBF"), "/meldorix/MXTRAZA.DBF");
}

TEST(Drives, LocalPathsShowAsWindowsPaths)
{
    // E is nested inside D, so the cases below check that the deepest containing root is chosen.
    const Drives drives("C=/srv/c:D=/mnt/d:E=/mnt/d/e", "/");
    struct Case {
        const char* local;
        const char* windows;
    } cases[] = {{"/srv/c/quorvane/Quorvane.ini", "C:\\quorvane\\Quorvane.ini"},
                 {"/srv/c", "C:\\"},
                 {"/mnt/d/meldorix/", "D:\\meldorix"},
                 {"/mnt/d/e/x.txt", "E:\\x.txt"}, // the deepest drive holding it
                 {"/mnt/dx/y", "/mnt/dx/y"},        // on no drive
                 {"/home/u", "/home/u"}};
    for (const Case& c : cases)
        EXPECT_EQ(drives.Windows(QString::fromUtf8(c.local)), QString::fromUtf8(c.windows)) << c.local;
    // With no mapping, every absolute path lies under C at /, so /home/u/a.txt gains a C: prefix
    // and backslashes.
    EXPECT_EQ(Drives("", "/").Windows("/home/u/a.txt"), "C:\\home\\u\\a.txt");
    EXPECT_EQ(Drives("", "/").Windows("/"), "C:\\");
    // For these paths, Local followed by Windows gives back the original text.
    for (const char* windows : {"C:\\quorvane\\Quorvane.ini", "D:\\meldorix\\mxtraza.dbf"})
        EXPECT_EQ(drives.Windows(drives.Local(QString::fromUtf8(windows))), QString::fromUtf8(windows));
}

TEST(Drives, ExistingNamesMatchWithoutCase)
{
    QTemporaryDir dir;
    // A mixed-case directory and file on disk check that Local adopts the existing spelling when a
    // name matches without case.
    ASSERT_TRUE(QDir(dir.path()).mkpath("Meldorix"));
    QFile f(dir.path() + "/Meldorix/MXTRAZA.DBF");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const Drives drives("C=" + dir.path(), dir.path());
    EXPECT_EQ(drives.Local("\\meldorix\\mxtraza.dbf"), dir.path() + "/Meldorix/MXTRAZA.DBF");
    // When only the directory exists, the directory takes its on-disk spelling and the missing
    // file keeps the spelling asked for. A wholly new path keeps the asked spelling throughout.
    EXPECT_EQ(drives.Local("\\meldorix\\mxtraza.fpt"), dir.path() + "/Meldorix/mxtraza.fpt");
    EXPECT_EQ(drives.Local("\\nuevo\\a.txt"), dir.path() + "/nuevo/a.txt");
}

TEST(SettingsPlace, QuorvaneAndBristaneOnTwoDrives)
{
    // Two temporary directories act as drives C and D, each with a quorvane subdirectory.
    QTemporaryDir c, d;
    ASSERT_TRUE(QDir(c.path()).mkpath("quorvane") && QDir(d.path()).mkpath("quorvane"));
    const QString mapping = "C=" + c.path() + ":D=" + d.path();

    // From C's quorvane directory, both functions name the same file in that directory.
    const Drives onC(mapping, c.path() + "/quorvane");
    EXPECT_EQ(QuorvaneIniPath(onC), c.path() + "/quorvane/Quorvane.ini");
    EXPECT_EQ(BristaneIniPath(onC), c.path() + "/quorvane/Quorvane.ini");

    const Drives onD(mapping, d.path() + "/quorvane");
    // From D's quorvane directory, QuorvaneIniPath points at the root of D, while BristaneIniPath
    // still points into C's quorvane directory, so the two lead to different files.
    EXPECT_EQ(QuorvaneIniPath(onD), d.path() + "/Quorvane.ini");
    EXPECT_EQ(BristaneIniPath(onD), d.path() + "/quorvane/Quorvane.ini");

    const Drives elsewhereOnC(mapping, c.path());
    // From C's root, QuorvaneIniPath gives a file at that root, while BristaneIniPath still uses
    // C's quorvane directory.
    EXPECT_EQ(QuorvaneIniPath(elsewhereOnC), c.path() + "/Quorvane.ini");
    EXPECT_EQ(BristaneIniPath(elsewhereOnC), c.path() + "/quorvane/Quorvane.ini");

    // quorvane on D writes its own file; bristane on D reads the other one.
    EXPECT_TRUE(EscribeIni("User", "gln", "1111111111111", QuorvaneIniPath(onD)));
    EXPECT_TRUE(EscribeIni("User", "gln", "2222222222222", BristaneIniPath(onD)));
    EXPECT_EQ(LeeIni("User", "gln", QuorvaneIniPath(onD)), "1111111111111");
    EXPECT_EQ(LeeIni("User", "gln", BristaneIniPath(onD)), "2222222222222");
    // An upper-case file name on disk is found.
    QFile::rename(d.path() + "/Quorvane.ini", d.path() + "/QUORVANE.INI");
    EXPECT_EQ(LeeIni("User", "gln", QuorvaneIniPath(onD)), "1111111111111");
}

TEST(ProfileFile, QuotesAndCommentsAndFirstMatch)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("a.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // [S] appears twice in different case, with a commented-out key, a quoted value and duplicate
    // k keys. The lookup returns the first uncommented match with its quotes removed and ignores
    // k=second and k=third.
    f.write("[S]\n;k=comment\nk=\"quoted value\"\nk=second\n[s]\nk=third\n");
    f.close();
    EXPECT_EQ(GetProfileString(ini, "s", "K", " ", 1023), "quoted value");
    // A missing key with a blank default reads as empty, and a default with surrounding spaces is
    // returned trimmed.
    EXPECT_EQ(GetProfileString(ini, "s", "none", " ", 1023), "");
    EXPECT_EQ(GetProfileString(ini, "s", "none", " dflt ", 1023), "dflt");
}


TEST_F(SettingsFile, PasswordsNeedTheSecretAndTheMachine)
{
    MachineProtection::SetMachineIdentity("machine-one");
    const QString ini = dir.filePath("Quorvane.ini");
    // Stored under identity machine-one and the 32-byte secret set up by the fixture.
    ASSERT_TRUE(EscribeIni("User", "Password", "clave1", ini));
    EXPECT_EQ(LeeIni("User", "Password", ini), "clave1");

    // The machine's identity alone (what a copy of the file and /etc/machine-id give) opens nothing.
    const QString stored = GetProfileString(ini, "User", "Password", "", 1023);
    // The protected text is copied into a separate file and the secret is switched to a different
    // 32-byte one, so the same identity with the wrong secret must read nothing.
    const QString legacy = Write("[User]\r\nPassword=" + stored.toLatin1() + "\r\n", "copy.ini");
    UseSecret(Write(QByteArray(32, 'x'), "other.secret"));
    EXPECT_EQ(LeeIni("User", "Password", legacy), "");
    // Nor does the secret on another machine.
    UseSecret(dir.filePath("machine.secret"));
    MachineProtection::SetMachineIdentity("machine-two");
    EXPECT_EQ(LeeIni("User", "Password", ini), "");

    // A user who cannot read the secret can neither store nor read, and is told why.
    MachineProtection::SetMachineIdentity("machine-one");
    // With the secret file missing, the error names that file and the group command needed. The
    // already stored password then reads as empty.
    UseSecret(dir.filePath("missing.secret"));
    QString error;
    EXPECT_FALSE(EscribeIni("User", "Password", "clave2", ini, &error));
    EXPECT_TRUE(error.contains("missing.secret")) << error.toStdString();
    EXPECT_TRUE(error.contains("usermod -aG quorvane")) << error.toStdString();
    EXPECT_EQ(LeeIni("User", "Password", ini), "");
    // A five-byte secret file is rejected as damaged instead of being used.
    UseSecret(Write("short", "short.secret"));
    EXPECT_FALSE(EscribeIni("User", "Password", "clave2", ini, &error));
    EXPECT_TRUE(error.contains("damaged")) << error.toStdString();
}

TEST_F(SettingsFile, OldProtectedValuesAreReadAndRewrittenTheNewWay)
{
    MachineProtection::SetMachineIdentity("machine-one");
    // legacy::Stored builds a value under the old scheme from the identity and the text. The
    // expected read shows the \xd1 byte comes back as Ñ.
    const QString ini = Write("[User]\r\nPassword=" + legacy::Stored("machine-one", "viejo \xd1").toLatin1() + "\r\n");
    EXPECT_EQ(LeeIni("User", "Password", ini), QString::fromUtf8("viejo Ñ"));
    // Values in the old format are also tied to the identity.
    MachineProtection::SetMachineIdentity("machine-two");
    EXPECT_EQ(LeeIni("User", "Password", ini), "");

    // Written back (as the settings screen saves it), it is protected under the secret.
    MachineProtection::SetMachineIdentity("machine-one");
    ASSERT_TRUE(EscribeIni("User", "Password", LeeIni("User", "Password", ini), ini));
    EXPECT_EQ(LeeIni("User", "Password", ini), QString::fromUtf8("viejo Ñ"));
    UseSecret(dir.filePath("missing.secret"));
    // Once rewritten, the value depends on the secret, so with the secret file missing it no
    // longer reads.
    EXPECT_EQ(LeeIni("User", "Password", ini), "");
}

TEST_F(SettingsFile, ANewFileIsNotReadableByOthersAnOldOneKeepsItsPermissions)
{
    const QString ini = dir.filePath("Quorvane.ini");
    // A file created by this write gets no permissions for others, group read, and owner write.
    ASSERT_TRUE(EscribeIni("User", "Password", "clave", ini));
    const auto made = QFile::permissions(ini);
    EXPECT_FALSE(made & (QFileDevice::ReadOther | QFileDevice::WriteOther));
    EXPECT_TRUE(made & QFileDevice::ReadGroup);
    EXPECT_TRUE(made & QFileDevice::WriteOwner);

    const QString old = Write("[User]\r\nusuario=a\r\n", "old.ini");
    // An existing world-readable file keeps exactly these bits after a write. The comparison masks
    // out Qt's ReadUser, WriteUser and ExeUser flags, which reflect the current user's access
    // rather than the stored mode.
    const auto kept = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(old, kept));
    ASSERT_TRUE(EscribeIni("User", "usuario", "b", old));
    EXPECT_EQ(QFile::permissions(old) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser), kept);
}
