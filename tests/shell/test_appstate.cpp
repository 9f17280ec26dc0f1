/*
 * Tests the application state: where TVarPub places its settings file and how that path is
 * remembered for the whole class, how LeeEstadoInicial copies the settings into AppState and
 * resets the retry state, and how Cuenta passes the service fields through. Every test starts and
 * ends with ResetApp. TearDown also clears the fixed clock and machine identity that some tests
 * set.
 */
#include "platform/Clock.h"
#include "platform/MachineProtection.h"
#include "shell/AppState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace shell;

namespace {

class AppStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetApp();
        ASSERT_TRUE(QDir(c.path()).mkpath("quorvane"));
        // With C at the temporary folder and c/quorvane as the current folder, the settings path
        // resolves to the file that Ini() returns.
        TVarPub::ForgetClass(platform::Drives("C=" + c.path(), c.path() + "/quorvane"));
    }
    void TearDown() override
    {
        platform::Clock::Set({});
        platform::MachineProtection::SetMachineIdentity({});
        ResetApp();
    }
    QString Ini() const { return c.path() + "/quorvane/Quorvane.ini"; }
    QTemporaryDir c;
};

} // namespace

TEST_F(AppStateTest, TwoApplicationObjectsShareTheSettingsPath)
{
    QTemporaryDir d;
    ASSERT_TRUE(QDir(d.path()).mkpath("quorvane"));
    const QString oldFolder = QDir::currentPath();
    // The drive map puts C and D on two temporary folders; with D's quorvane current, the first
    // object expects its settings file at D's root.
    qputenv("QUORVANE_DRIVES", ("C=" + c.path() + ":D=" + d.path()).toUtf8());
    TVarPub::ForgetClass();
    ASSERT_TRUE(QDir::setCurrent(d.path() + "/quorvane"));
    TVarPub first;
    EXPECT_EQ(first.cIniFile, d.path() + "/Quorvane.ini");
    EXPECT_EQ(first.Version, "v. 1.06");
    // The current folder changes later; the class keeps the path computed first.
    ASSERT_TRUE(QDir::setCurrent(c.path() + "/quorvane"));
    TVarPub second;
    EXPECT_EQ(second.cIniFile, first.cIniFile);
    // ForgetClass with no argument drops the remembered path, so the third object computes it
    // again from the current folder, now under c.
    TVarPub::ForgetClass();
    TVarPub third;
    EXPECT_EQ(third.cIniFile, Ini());
    // Restores the folder and the environment so later tests see no drive-map override.
    QDir::setCurrent(oldFolder);
    qunsetenv("QUORVANE_DRIVES");
}

TEST_F(AppStateTest, StartUpReadsTheSettingsIntoTheState)
{
    platform::MachineProtection::SetMachineIdentity("this-machine");
    QFile f(Ini());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Section and key names are in mixed case and the URL has surrounding blanks; the expectations
    // show that lookups ignore case and values are trimmed, so reading User/Usuario gives farma.
    f.write("[Modo]\r\nUrlProduccion= http://127.0.0.1:8080/trazamed.WebService \r\nWsseUsuario=wuser\r\n"
            "Namespace=http://business.mytrazamed.example/\r\n[user]\r\nusuario=farma\r\nPassword=clave1\r\n"
            "tipo=2\r\ngln=7790001000010\r\nClean=01/12/26\r\n");
    f.close();
    // The WSSE password is added to the existing Modo section of the same file.
    ASSERT_TRUE(EscribeIni("Modo", "WssePassword", "wpass"));
    // The fixed clock makes cFechaHoy predictable as 05/03/2026 (four-digit year), while the
    // returned Clean text stays as stored (01/12/26).
    platform::Clock::Set(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));

    AppState& app = App();
    // A non-default counter and flag are set first to show that LeeEstadoInicial resets them to 0
    // and false.
    app.nIntentos = 2;
    app.lClaveOk = true;
    const QString clean = LeeEstadoInicial(app);
    EXPECT_EQ(clean, "01/12/26");
    EXPECT_EQ(app.cUrl, "http://127.0.0.1:8080/trazamed.WebService");
    EXPECT_EQ(app.cWsseUsuario, "wuser");
    EXPECT_EQ(app.cWssePassword, "wpass");
    EXPECT_EQ(app.cNamespace, "http://business.mytrazamed.example/");
    EXPECT_EQ(app.cUsuario, "farma");
    EXPECT_EQ(app.cPassword, "clave1");
    EXPECT_EQ(app.nTipoAgente, 2);
    EXPECT_EQ(app.cGlnPropio, "7790001000010");
    EXPECT_EQ(app.cFechaHoy, "05/03/2026");
    EXPECT_EQ(app.nIntentos, 0);
    EXPECT_FALSE(app.lClaveOk);
    EXPECT_EQ(LeeIni("User", "Usuario"), "farma");
}

TEST_F(AppStateTest, MissingSettingsGiveEmptyValues)
{
    AppState& app = App();
    EXPECT_EQ(LeeEstadoInicial(app), "");
    EXPECT_TRUE(app.cUrl.isEmpty() && app.cPassword.isEmpty() && app.cUsuario.isEmpty());
    EXPECT_EQ(app.nTipoAgente, 0);
    // Reading with no settings file leaves the file uncreated.
    EXPECT_FALSE(QFile::exists(Ini()));
}

TEST_F(AppStateTest, ServiceAccountComesFromTheState)
{
    AppState& app = App();
    app.cUrl = "http://127.0.0.1:1/ws";
    app.cNamespace = "http://ns/";
    app.cUsuario = "u";
    // A non-ASCII password checks that Cuenta passes the text through unchanged.
    app.cPassword = "pÑ";
    app.cWsseUsuario = "wu";
    app.cWssePassword = "wp";
    const service::ServiceAccount cuenta = app.Cuenta();
    EXPECT_EQ(cuenta.cUrl, "http://127.0.0.1:1/ws");
    EXPECT_EQ(cuenta.cNamespace, "http://ns/");
    EXPECT_EQ(cuenta.cUsuario, "u");
    EXPECT_EQ(cuenta.cPassword, "pÑ");
    EXPECT_EQ(cuenta.cWsseUsuario, "wu");
    EXPECT_EQ(cuenta.cWssePassword, "wp");
}
