// The preview's printing and printer choice.
#include "kit/Busy.h"
#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/MessageBoxes.h"
#include "kit/Report.h"
#include "kit/Sound.h"
#include "reports/Preview.h"
#include "reports/PreviewWindow.h"

#include <QAbstractButton>

#include <algorithm>

namespace reports {

namespace {

enum ControlImpresion {
    kImprimir = 101,
    kCancelar = 102,
    kTodas = 103,
    kActual = 104,
    kRango = 105,
    kDesde = 106,
    kHasta = 107,
};

// A page number check of the print dialog: a beep and the focus kept when it is out of bounds.
bool Acepta(bool valido)
{
    if (!valido)
        kit::Beep();
    return valido;
}

} // namespace

void TPreview::PrintPage()
{
    if (PageCount() == 1) {
        PrintPrv(nullptr, 1, 1, 1);
        return;
    }
    int opcion = 1;
    int desde = 1;
    int hasta = PageCount();
    kit::Dialog dlg(QStringLiteral("PRINT"), oWnd, kit::kPreviewRoot);
    const QList<QAbstractButton*> radios{dlg.Button(kTodas), dlg.Button(kActual), dlg.Button(kRango)};
    kit::BindRadios(radios, opcion);
    for (QAbstractButton* radio : radios)
        QObject::connect(radio, &QAbstractButton::toggled, radio, [&dlg] { dlg.RefreshEnableRules(); });
    kit::EntryField* primera = dlg.Field(kDesde);
    primera->BindNumber(desde);
    primera->SetPicture(QStringLiteral("@K 99999"));
    primera->SetCheck([&] { return Acepta(desde >= 1 && desde <= hasta); });
    kit::EntryField* ultima = dlg.Field(kHasta);
    ultima->BindNumber(hasta);
    ultima->SetPicture(QStringLiteral("@K 99999"));
    ultima->SetCheck([&] { return Acepta(desde <= hasta && hasta <= PageCount()); });
    dlg.SetEnableRule(kDesde, [&] { return opcion == 3; });
    dlg.SetEnableRule(kHasta, [&] { return opcion == 3; });
    dlg.OnClick(kImprimir, [&] { PrintPrv(&dlg, opcion, desde, hasta); });
    dlg.OnClick(kCancelar, [&dlg] { dlg.Close(0); });
    dlg.Run(kit::Placement::AsTemplate);
}

void TPreview::PrintPrv(kit::Dialog* dialog, int option, int first, int last)
{
    QList<int> paginas;
    if (option == 2) {
        paginas << nPage;
    } else {
        const int desde = option == 3 ? first : 1;
        const int hasta = option == 3 ? last : PageCount();
        for (int p = std::max(desde, 1); p <= std::min(hasta, PageCount()); ++p)
            paginas << p;
    }
    // A range holding no page prints nothing: a beep, and the dialog stays for another range.
    if (paginas.isEmpty()) {
        kit::Beep();
        return;
    }
    QString falla;
    bool impreso = false;
    {
        kit::WaitCursor espera;
        impreso = kit::PrintPages(*oDevice, paginas, cPrinter, &falla);
    }
    if (!impreso)
        kit::ShowStop(QStringLiteral("NO SE PUDO IMPRIMIR EN LA IMPRESORA ") + cPrinter + QStringLiteral("\r\n") + falla,
                      QStringLiteral("Error de impresion"));
    if (dialog)
        dialog->Close(1);
}

// The chosen printer becomes the kit's default for the rest of the run (the system's stays as it
// is); the pages keep their layout and are scaled to the new printer's page when printed.
void TPreview::ChangePrinter(const QString& printer)
{
    cPrinter = printer;
    kit::SetDefaultPrinterName(printer);
    oDevice->cPrinter = printer;
}

} // namespace reports
