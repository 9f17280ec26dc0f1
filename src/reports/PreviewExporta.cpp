// The preview's Word and PDF buttons: the report's pages become a word-processor document, saved as
// .doc/.docx or exported as PDF by the word processor.
#include "reports/Preview.h"
#include "reports/PreviewWord.h"

#include "kit/Busy.h"
#include "kit/MessageBoxes.h"
#include "platform/AutomationObject.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "shell/AppState.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QTemporaryDir>

namespace reports {

namespace {

const QString kSinWord = QStringLiteral("Para usar este proceso debe tener  \r\nInstalado Microsoft Word en su PC...");

// The page file as a picture of the whole page: one pixel per device pixel, declared at the device's
// resolution, so that the word processor shows it at the page's size. The page is played while the
// image declares the page file's own resolution (as the printer job does): a page file scales what it
// plays by the ratio of the target's resolution to its own.
QString PageImage(const kit::PrinterDevice& device, const QString& pageFile, const QDir& folder, int page)
{
    // The image is one pixel per device pixel. It is filled white because a new QImage's pixels
    // are not initialised, and the page may leave areas undrawn.
    QImage image(device.nHorzRes, device.nVertRes, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Converts dots per inch into dots per metre, rounded. For example, 96 dpi gives 96 / 0.0254 =
    // 3779.53, plus 0.5, which truncates to 3780.
    const auto dotsPerMeter = [](double dpi) { return int(dpi / 0.0254 + 0.5); };
    // The empty picture only supplies the resolution a picture reports. Declaring it on the image
    // before playing keeps the page file from rescaling what it draws.
    const QPicture recorded;
    image.setDotsPerMeterX(dotsPerMeter(recorded.logicalDpiX()));
    image.setDotsPerMeterY(dotsPerMeter(recorded.logicalDpiY()));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A failure throws WordError, which leaves ConvertToWordDoc and its caller. The target
    // rectangle covers the whole image.
    if (!kit::PlayPageFile(painter, pageFile, QRectF(0, 0, image.width(), image.height()), image.width(), image.height()))
        throw platform::WordError("cannot read the page file " + pageFile.toStdString());
    painter.end();
    // Once painted, the image declares the device's resolution. Word then sizes a page nHorzRes
    // pixels wide as nHorzRes / kResolution inches.
    image.setDotsPerMeterX(dotsPerMeter(kit::PrinterDevice::kResolution));
    image.setDotsPerMeterY(dotsPerMeter(kit::PrinterDevice::kResolution));
    // Pages are numbered from 1, so the files are page1.png, page2.png and so on.
    const QString file = folder.filePath(QStringLiteral("page%1.png").arg(page));
    if (!image.save(file))
        throw platform::WordError("cannot write " + file.toStdString());
    return file;
}

} // namespace

// Caches the PDF plugin answer in the application state for the rest of the run. An empty optional
// means it has not been worked out yet.
std::optional<bool>& WordPdfKnown()
{
    return shell::App().lWordPdf;
}

int WordVersion(platform::WordApplication& word)
{
    // Val turns Word's version text into a number, which is truncated to an int. Callers treat 12
    // and above as able to write .docx and export PDF.
    return int(platform::Val(QString::fromStdString(word.Version())));
}

bool ObtieneWord(PasoWord& paso)
{
    {
        // The wait cursor lasts only while Word is being created, so it is lifted before the
        // notice below.
        kit::WaitCursor wait;
        paso.word = WinWordObj();
    }
    // A null object means Word could not be created. The user is told and false makes the caller
    // return.
    if (!paso.word)
        kit::ShowInformation(kSinWord, QStringLiteral(" ATENCION"));
    return paso.word != nullptr;
}

QString NombreConFecha(const QString& nombre)
{
    // Slashes are removed so the date can sit in a file name, as in "File" followed by the date's
    // digits.
    return nombre + platform::IniValue::DateText(platform::Clock::Today()).remove(QLatin1Char('/'));
}

std::unique_ptr<platform::WordApplication> FWGetOleObject(const char* progId)
{
    // The error code the factory fills is not read; only a null result reports a failure.
    std::uint32_t error = 0;
    return platform::ObjectFactory::CreateAs<platform::WordApplication>(progId, error);
}

std::unique_ptr<platform::WordApplication> WinWordObj()
{
    return FWGetOleObject("Word.Application");
}

// The executable name is ignored; closing is left to the Word object itself.
void CerrarProceso(PasoWord& paso, const char* /*executable*/)
{
    if (paso.word)
        paso.word->CerrarProceso();
}

// Each PasoWord closes its Word process when it leaves scope, so every early return in SaveAs and
// GeneraEmail still closes Word.
PasoWord::~PasoWord()
{
    CerrarProceso(*this, "WINWORD.EXE");
}

bool WordHasPdfPlugin(PasoWord& paso)
{
    // Once decided, the answer is reused for every later call in the run, whatever Word instance
    // is passed.
    std::optional<bool>& known = WordPdfKnown();
    if (known)
        return *known;
    bool answer = false;
    // Below version 12 the answer is false without asking Word. Otherwise it is true only if some
    // filter of Word's Save As dialog lists "*.pdf".
    if (paso.word && WordVersion(*paso.word) >= 12) {
        for (const std::string& extensions : paso.word->FileDialogFilters(platform::kWordFileDialogSaveAs))
            if (extensions.find("*.pdf") != std::string::npos) {
                answer = true;
                break;
            }
    }
    // A false answer is cached too, so it is not asked again during the run.
    known = answer;
    return answer;
}

std::unique_ptr<platform::WordDocument> ConvertToWordDoc(TPreview& preview, PasoWord& paso)
{
    // The checks run in order: pages present, Word present, document created. Each failure shows
    // an alert and returns null.
    if (!preview.oDevice || preview.oDevice->aMeta.isEmpty()) {
        kit::ShowAlert(QStringLiteral("No hay Documento para Exportar..."), QStringLiteral(" ERROR"));
        return nullptr;
    }
    if (!paso.word) {
        kit::ShowAlert(QStringLiteral("MS Word no esta instalado..."), QStringLiteral("Atencion"));
        return nullptr;
    }
    auto document = paso.word->DocumentsAdd();
    if (!document) {
        kit::ShowAlert(QStringLiteral("Error al crear Documento de Word"), QStringLiteral("Error"));
        return nullptr;
    }
    const kit::PrinterDevice& device = *preview.oDevice;
    // Orientation 1 gives portrait and any other value gives landscape.
    document->SetPageSetup({device.GetOrientation() == 1 ? platform::kWordOrientationPortrait
                                                          : platform::kWordOrientationLandscape,
                            0, 0, 0, 0});
    // The temporary folder and its images are removed when this function returns.
    QTemporaryDir images;
    for (int page = 0; page < device.aMeta.size(); ++page) {
        const QString image = PageImage(device, device.aMeta[page], QDir(images.path()), page + 1);
        // Each page's picture is added in page order, one per page.
        paso.word->InlineShapesAddPicture(image.toStdString(), false, true);
    }
    return document;
}

void TPreview::SaveAs(bool pdf)
{
    // The offered name is "File" followed by the date, placed in the current folder.
    const QString nombre = NombreConFecha(QStringLiteral("File"));
    const QString carpeta = QDir::currentPath();
    PasoWord paso;
    if (!ObtieneWord(paso))
        return;
    const int version = WordVersion(*paso.word);
    QString archivo;
    if (pdf) {
        // Both PDF requirements, version 12 or above and the plugin, are checked before the save
        // dialog opens.
        if (version < 12) {
            kit::ShowInformation(QStringLiteral("Este proceso requiere Word 2007 o posterior"), QStringLiteral("Atencion..."));
            return;
        }
        if (!WordHasPdfPlugin(paso)) {
            kit::ShowInformation(QStringLiteral("No se encuentra el Plugin de Word necesario para el proceso...   \r\n"
                                                "Descargue e Instale SaveAsPDF plugin desde\r\nMicrosoft Office Online Website"));
            return;
        }
        archivo = kit::AskSaveFile(QStringLiteral("Exportación de Archivos a Formato PDF"),
                                   QStringLiteral("Archivos PDF (*.pdf) | *.pdf |"), carpeta, nombre + ".pdf");
    } else {
        const QString ext = version < 12 ? QStringLiteral("doc") : QStringLiteral("docx");
        archivo = kit::AskSaveFile(QStringLiteral("Exportación de Archivos a Formato Word"),
                                   QStringLiteral("Archivos de Word (*.%1) | *.%1 |").arg(ext), carpeta,
                                   nombre + "." + ext);
    }
    // An empty name, such as a cancelled dialog, stops the export.
    if (archivo.isEmpty()) {
        kit::ShowAlert(QStringLiteral("ARCHIVO SIN NOMBRE...NO SE PROCESA"), QStringLiteral(" ERROR"));
        return;
    }
    // The wait cursor stays until the method returns, including during the closing notices.
    kit::WaitCursor wait;
    auto document = ConvertToWordDoc(*this, paso);
    if (!document)
        return;
    const QString ok = QStringLiteral("Proceso de Exportación  de Archivo OK!...\r\n\r\nSe guardó en: ") + archivo + "    ";
    if (pdf) {
        // A WordError from the export is reported as a plugin error. The document is closed either
        // way.
        try {
            document->ExportAsFixedFormat(archivo.toStdString(), platform::kWordFixedFormatPdf, false);
            kit::ShowInformation(ok, QStringLiteral("Aviso"));
        } catch (const platform::WordError&) {
            kit::ShowInformation(QStringLiteral("Word PDF Plugin Error"), QStringLiteral("ERROR"));
        }
        document->Close(false);
        return;
    }
    // Below version 12 no format is passed. From 12 on, the chosen suffix decides: "x.doc" saves
    // as the 97 format and any other suffix uses the default.
    std::optional<int> formato;
    if (version >= 12)
        formato = QFileInfo(archivo).suffix().toLower() == "doc" ? platform::kWordFormatDocument97 : platform::kWordFormatDefault;
    document->SaveAs(archivo.toStdString(), formato);
    document->Close(false);
    kit::ShowInformation(ok, QStringLiteral("Aviso"));
}

} // namespace reports
