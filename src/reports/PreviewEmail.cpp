// The preview's e-mail button: the report converted to a word-processor document saved in the
// current folder, then the e-mail form with that document attached.
#include "kit/Busy.h"
#include "kit/MessageBoxes.h"
#include "reports/FormularioEmail.h"
#include "reports/Preview.h"
#include "reports/PreviewWord.h"

#include <QDir>

namespace reports {

// The document gets its name from the device's document name, an underscore and today's date text
// with its slashes removed, and is saved in the current folder. It is .doc when Word's version is
// below 12 and .docx otherwise. A failed Word start or conversion returns early, because the user
// has already been told.
void TPreview::GeneraEmail()
{
    PasoWord paso;
    if (!ObtieneWord(paso))
        return;
    const int version = WordVersion(*paso.word);
    const QString archivo = QDir::current().absoluteFilePath(NombreConFecha(oDevice->cDocument + QLatin1Char('_')) +
                                                             (version < 12 ? QStringLiteral(".doc") : QStringLiteral(".docx")));
    kit::ShowInformation(QStringLiteral("Para poder adjuntar este archivo a un e-mail\r\nprimero debe ser convertido a formato de Word."),
                         QStringLiteral("AVISO DE CONVERSION A FORMATO DE WORD"));
    {
        // The wait cursor covers only the conversion and the save, so it is gone before the next
        // notice.
        kit::WaitCursor wait;
        auto document = ConvertToWordDoc(*this, paso);
        if (!document)
            return;
        // Below version 12 no format is passed and Word picks its own; from 12 on, the default
        // format is given explicitly.
        document->SaveAs(archivo.toStdString(), version >= 12 ? std::optional<int>(platform::kWordFormatDefault) : std::nullopt);
        document->Close(false);
    }
    kit::ShowInformation(QStringLiteral("Se guardó el archivo convertido en:\r\n") + archivo + QStringLiteral("    "),
                         QStringLiteral("Aviso"));
    FormularioEmail(archivo, oWnd);
}

} // namespace reports
