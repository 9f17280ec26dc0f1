/*
 * Runs the installini tool as a separate process and reads its INI file back through
 * platform::LeeIni. RunTool can feed standard input, which supplies a value left off the command
 * line. It turns a failed start, a timeout or a crash into -1. The tests check that passwords are
 * stored with an "enc:" prefix and no clear text, and the exit codes for a short command line and
 * an unwritable path.
 */
#include "platform/Settings.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kTool = QStringLiteral(QV_BINARY_DIR "/tools/installini/installini");

int RunTool(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(kTool, args);
    if (!p.waitForStarted(30000))
        return -1;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QByteArray FileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(InstallIni, PasswordsAreStoredProtectedAndReadBack)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Quorvane.ini");
    ASSERT_EQ(RunTool({ini, "Modo", "UrlProduccion", "http://127.0.0.1:8080/servicio"}), 0);
    ASSERT_EQ(RunTool({ini, "Modo", "WssePassword"}, "clave-del-servicio\n"), 0);
    ASSERT_EQ(RunTool({ini, "User", "password", "demo1234"}), 0);

    const QByteArray text = FileText(ini);
    EXPECT_FALSE(text.contains("clave-del-servicio"));
    EXPECT_FALSE(text.contains("demo1234"));
    // Exactly two protected values, the WssePassword and the User password, while the URL stays
    // plain.
    EXPECT_EQ(text.count("enc:"), 2);
    EXPECT_EQ(platform::LeeIni("Modo", "UrlProduccion", ini), "http://127.0.0.1:8080/servicio");
    EXPECT_EQ(platform::LeeIni("Modo", "WssePassword", ini), "clave-del-servicio");
    // The key was written as "password" and is read back as "Password".
    EXPECT_EQ(platform::LeeIni("User", "Password", ini), "demo1234");
}

TEST(InstallIni, BadCommandLinesAndFailedWritesAreErrors)
{
    QTemporaryDir dir;
    EXPECT_EQ(RunTool({dir.filePath("Quorvane.ini"), "User"}), 2);
    EXPECT_EQ(RunTool({dir.filePath("no/such/folder/Quorvane.ini"), "User", "gln", "7790000000017"}), 1);
    // A failed write must not leave the file behind in the temporary folder.
    EXPECT_FALSE(QFile::exists(dir.filePath("Quorvane.ini")));
}
