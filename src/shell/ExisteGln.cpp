/*
 * Checks a GLN typed on a screen against the GLNS directory and, when the user agrees, adds the
 * missing partner. The text form of ExisteGln finds or opens GLNS in the caller's session and
 * looks for a row whose GLN begins with the text. When none matches, it asks a yes/no question and
 * then runs PideNuevoSocio's dialog. Only a returned name and tax number lead to an appended,
 * committed row and a new combo entry. Every path returns true.
 */
#include "shell/ExisteGln.h"

#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/MessageBoxes.h"
#include "shell/AppState.h"
#include "shell/Glns.h"
#include "tables/Session.h"
#include "tables/Table.h"
#include "platform/Texto.h"

#include <QComboBox>

#include <optional>

namespace shell {

namespace {

struct NuevoSocio {
    QString razon;
    QString cuit;
};

// The dialog "glnnew": the partner's name and tax number; nothing when the user cancelled.
std::optional<NuevoSocio> PideNuevoSocio(const QString& cGln)
{
    // The read-only GLN field is bound to this local copy, not to the const parameter.
    QString gln = cGln;
    NuevoSocio socio;
    // Set only by button 4004; any other way the dialog closes returns the name and tax number as
    // typed.
    bool cancelado = false;

    kit::Dialog dlg(QStringLiteral("glnnew"), App().oWnd);
    kit::EntryField* campoGln = dlg.Field(4001);
    campoGln->BindText(gln);
    campoGln->setReadOnly(true);
    campoGln->SetColors(Qt::red, Qt::white);
    campoGln->setFont(App().oFontBold);
    kit::EntryField* razon = dlg.Field(4002);
    razon->BindText(socio.razon);
    razon->SetWidth(kAnchoNombre);
    razon->SetPicture(QStringLiteral("@!"));
    kit::EntryField* cuit = dlg.Field(4007);
    cuit->BindText(socio.cuit);
    cuit->SetWidth(kAnchoCuit);
    cuit->SetPicture(QStringLiteral("99999999999"));
    dlg.OnClick(4003, [&dlg] { dlg.Close(1); });
    dlg.OnClick(4004, [&dlg, &cancelado] {
        cancelado = true;
        dlg.Close(0);
    });
    dlg.Run(kit::Placement::ScreenCentre);
    if (cancelado)
        return std::nullopt;
    return socio;
}

} // namespace

bool ExisteGln(tables::Session& areas, QComboBox* lista, const QString& cGln)
{
    // A blank or all-space GLN is accepted without looking at GLNS.
    if (cGln.trimmed().isEmpty())
        return true;

    tables::Table* glns = areas.Find(kTablaGlns);
    if (!glns) {
        // Opened here only when the calling screen has not opened GLNS; it is then left open in
        // areas.
        glns = areas.Open(QString::fromLatin1(kTablaGlns), tables::OpenMode::Shared);
        if (!glns)
            return true; // in use elsewhere: left closed
    }
    // A prefix test on the stored full-width GLN: a typed 13-digit GLN matches only its own row,
    // and a shorter typed text matches any row that begins with it.
    if (glns->Locate([&cGln](const tables::Table& t) { return t.Text("GLN").startsWith(cGln); }))
        return true;

    if (!kit::AskYesNo(QStringLiteral("ESTE GLN NO EXISTE EN SU ARCHIVO...\r\nDESEA AGREGARLO AHORA ?"),
                       QStringLiteral("Porfavor responda...")))
        return true;

    const std::optional<NuevoSocio> socio = PideNuevoSocio(cGln);
    if (!socio)
        return true;

    // A refused append lock adds no row, and so no entry.
    if (!glns->Append())
        return true;
    // The GLN goes in as given and the name loses its trailing blanks; the tax number is stored as
    // typed.
    glns->Put("GLN", cGln);
    glns->Put("NOMBRE", platform::SinBlancosFinales(socio->razon));
    glns->Put("CUIT", socio->cuit);
    glns->Commit();

    if (lista) {
        // The entry is the trimmed GLN and name joined by one blank, not the full-width form of
        // the loaded list.
        lista->addItem(ItemGlnAgregado(cGln, socio->razon));
        lista->update();
    }
    return true;
}

bool ExisteGln(tables::Session& areas, QComboBox* lista, int which)
{
    const AppState& app = App();
    // Any value of which other than 2 examines gln_origen.
    return ExisteGln(areas, lista, which == 2 ? app.gln_destino : app.gln_origen);
}

} // namespace shell
