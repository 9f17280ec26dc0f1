/*
 * Runs the settings screen. IngresoDeDatos reads the five [User] settings into a Datos copy padded
 * to the field widths, brings the own GLNS row into line in a session of its own, and shows the
 * key dialog. Only when that dialog sets App().lClaveOk does the data dialog appear, bound to the
 * same Datos copy. Its save button writes the values back without trailing blanks, and the result
 * is judged on that copy afterwards.
 */
#include "shell/IngresoDeDatos.h"

#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/MessageBoxes.h"
#include "platform/Settings.h"
#include "shell/AppState.h"
#include "shell/Glns.h"
#include "tables/Session.h"
#include "tables/Table.h"
#include "platform/Texto.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QPalette>

namespace shell {

namespace {

constexpr int kAnchoUsuario = 15;
constexpr int kAnchoClave = 15;

// The screen's copies of the settings, each held at its field's width.
struct Datos {
    // Read with platform::Val and cast to int.
    int tipo = 0;
    QString gln;
    QString usuario;
    QString password;
    QString cuit;
};

QString AlAncho(const QString& valor, int ancho)
{
    // Pads with blanks and, with truncation on, cuts longer values: a 20-character user keeps its
    // first 15 characters.
    return valor.leftJustified(ancho, QLatin1Char(' '), true);
}

Datos LeeDatos()
{
    const QString user = QStringLiteral("User");
    Datos d;
    d.tipo = static_cast<int>(platform::Val(LeeIni(user, QStringLiteral("Tipo"))));
    d.gln = AlAncho(LeeIni(user, QStringLiteral("gln")), kAnchoGln);
    d.usuario = AlAncho(LeeIni(user, QStringLiteral("Usuario")), kAnchoUsuario);
    d.password = AlAncho(LeeIni(user, QStringLiteral("Password")), kAnchoClave);
    d.cuit = AlAncho(LeeIni(user, QStringLiteral("cuit")), kAnchoCuit);
    return d;
}

// The own row of GLNS follows the stored GLN before anything is asked.
void AlineaGlnPropio(const QString& gln)
{
    // A session of its own, closed again before the key is asked, so GLNS is not left open by this
    // step.
    tables::Session areas;
    // A refused shared open skips the alignment without a message.
    if (tables::Table* glns = areas.Open(QString::fromLatin1(kTablaGlns), tables::OpenMode::Shared))
        AjustaGlnPropio(*glns, gln);
    areas.CloseAll();
}

void PonBitmap(kit::Dialog& dlg, int id, const QString& nombre)
{
    QLabel* label = dlg.Label(id);
    kit::SetBitmap(label, nombre);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
}

// The key dialog: sets lClaveOk when the key typed equals the stored password.
void PideClave(const QString& password)
{
    // Starts as 15 blanks, the field's width; trailing blanks are dropped before the comparison.
    QString cClave(kAnchoClave, QLatin1Char(' '));
    kit::Dialog dlg(QStringLiteral("claveacceso"), App().oWnd);
    QPalette colores = dlg.Window()->palette();
    colores.setColor(QPalette::Window, Qt::white);
    colores.setColor(QPalette::WindowText, Qt::black);
    dlg.Window()->setPalette(colores);
    dlg.Window()->setAutoFillBackground(true);
    PonBitmap(dlg, 4001, QStringLiteral("keys"));
    dlg.Label(4002)->setAutoFillBackground(false);
    kit::EntryField* clave = dlg.Field(4003);
    clave->BindText(cClave);
    clave->SetWidth(kAnchoClave);
    clave->SetPassword(true);
    dlg.OnClick(4004, [&] {
        // Both sides lose their trailing blanks. A wrong key shows a stop box and still closes the
        // dialog, leaving lClaveOk false.
        if (platform::SinBlancosFinales(password) == platform::SinBlancosFinales(cClave))
            App().lClaveOk = true;
        else
            kit::ShowStop(QStringLiteral("CLAVE EQUIVOCADA..."), QStringLiteral("ERROR"));
        dlg.Close(1);
    });
    dlg.Run(kit::Placement::ScreenCentre);
}

void GrabaDatos(const Datos& d)
{
    const QString user = QStringLiteral("User");
    // Any agent type other than 1 or 2 is saved as 0.
    const int tipo = d.tipo == 1 || d.tipo == 2 ? d.tipo : 0;
    EscribeIni(user, QStringLiteral("Tipo"), platform::IniValue(tipo));
    EscribeIni(user, QStringLiteral("gln"), platform::SinBlancosFinales(d.gln));
    EscribeIni(user, QStringLiteral("usuario"), platform::SinBlancosFinales(d.usuario));
    EscribeIni(user, QStringLiteral("password"), platform::SinBlancosFinales(d.password));
    EscribeIni(user, QStringLiteral("cuit"), platform::SinBlancosFinales(d.cuit));
}

// The data dialog; saves on its button 4005.
void MuestraDatos(Datos& d)
{
    kit::Dialog dlg(QStringLiteral("datos"), App().oWnd);
    PonBitmap(dlg, 4012, QStringLiteral("sistema"));

    kit::BindRadios({dlg.Button(4014), dlg.Button(4015)}, d.tipo);

    kit::EntryField* gln = dlg.Field(4001);
    gln->BindText(d.gln);
    gln->SetWidth(kAnchoGln);
    gln->SetPicture(QStringLiteral("9999999999999"));
    kit::EntryField* usuario = dlg.Field(4002);
    usuario->BindText(d.usuario);
    usuario->SetWidth(kAnchoUsuario);
    kit::EntryField* password = dlg.Field(4003);
    password->BindText(d.password);
    password->SetWidth(kAnchoClave);
    password->SetPassword(true);
    kit::EntryField* cuit = dlg.Field(4004);
    cuit->BindText(d.cuit);
    cuit->SetWidth(kAnchoCuit);
    cuit->SetPicture(QStringLiteral("99999999999"));

    // Saving writes all five settings and closes; button 4006 closes without writing.
    dlg.OnClick(4005, [&] {
        GrabaDatos(d);
        dlg.Close(1);
    });
    dlg.OnClick(4006, [&dlg] { dlg.Close(0); });
    dlg.Run(kit::Placement::ScreenCentre);
}

} // namespace

bool IngresoDeDatos(QAbstractButton* /*oBtnSis*/)
{
    AppState& app = App();
    // Cleared first, so only this run's key dialog can open the data screen.
    app.lClaveOk = false;
    Datos d = LeeDatos();
    AlineaGlnPropio(d.gln);

    PideClave(d.password);
    if (!app.lClaveOk)
        return false;

    MuestraDatos(d);
    // Judged on the screen copy after the dialog closes, whichever button closed it.
    return !d.usuario.trimmed().isEmpty() && !d.password.trimmed().isEmpty();
}

} // namespace shell
