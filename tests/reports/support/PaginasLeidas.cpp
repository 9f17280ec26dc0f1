/*
 * Renders PDF pages to grey images with pdftoppm and checks, text by text, that each text of a
 * device's page file shows in the same place on the read page as on the preview's own drawing.
 * DiferenciasConLaPreview drives it: PaginasDelPdf gives the pages, then TextosQueFaltan draws the
 * preview's page with PaginaDeLaPreview, measures each text's box from the page file and scores
 * the ink in that box with Parecido. The shift found for one text is carried to the next texts of
 * the same page. ComoPdf turns office documents into PDFs for the same check, sharing one office
 * profile across calls.
 */
#include "support/PaginasLeidas.h"

#include "kit/MetaFileView.h"
#include "support/PageReader.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPicture>
#include <QProcess>
#include <QUrl>
#include <QTemporaryDir>

#include <algorithm>

namespace prueba {

namespace {

constexpr int kTinta = 160;   // grey levels below this are ink
constexpr int kMargen = 3;    // pixels around a text's box
constexpr int kCorrimiento = 2; // largest shift, in pixels, between the two pictures of a page
constexpr double kParecido = 0.6; // the least share of ink both boxes have in common

// `imagen` is in grey, one byte a pixel.
bool Tinta(const QImage& imagen, int x, int y)
{
    // Pixels outside the image count as no ink, so a box shifted over the edge reads nothing
    // there.
    return x >= 0 && y >= 0 && x < imagen.width() && y < imagen.height() && imagen.constScanLine(y)[x] < kTinta;
}

// The ink the two boxes share over all the ink in either (intersection over union), `leida` shifted
// by `corrimiento`; -1 when the preview's box holds no ink.
double ParecidoCon(const QImage& preview, const QImage& leida, const QRect& caja, const QPoint& corrimiento)
{
    // Worked example: 10 ink pixels in the preview's box, 8 in the read one, 7 of them shared:
    // ambas 7, alguna 11, score 0.64.
    int ambas = 0;
    int alguna = 0;
    int enLaPreview = 0;
    for (int y = caja.top(); y <= caja.bottom(); ++y) {
        for (int x = caja.left(); x <= caja.right(); ++x) {
            const bool p = Tinta(preview, x, y);
            const bool l = Tinta(leida, x + corrimiento.x(), y + corrimiento.y());
            ambas += p && l;
            alguna += p || l;
            enLaPreview += p;
        }
    }
    // alguna is at least enLaPreview, so it is never zero when the division runs.
    return enLaPreview == 0 ? -1 : double(ambas) / alguna;
}

// The same with the best shift up to kCorrimiento each way; `corrimiento` (the shift that served the
// texts before) is tried first and takes the best one.
double Parecido(const QImage& preview, const QImage& leida, const QRect& caja, QPoint& corrimiento)
{
    double mejor = ParecidoCon(preview, leida, caja, corrimiento);
    // A box with no ink, or a carried shift already good enough, ends here without the search.
    if (mejor < 0 || mejor >= kParecido)
        return mejor;
    // All 25 shifts are tried; only a strictly better score replaces the best, so ties keep the
    // earlier shift.
    for (int dy = -kCorrimiento; dy <= kCorrimiento; ++dy) {
        for (int dx = -kCorrimiento; dx <= kCorrimiento; ++dx) {
            const double parecido = ParecidoCon(preview, leida, caja, QPoint(dx, dy));
            if (parecido > mejor) {
                mejor = parecido;
                corrimiento = QPoint(dx, dy);
            }
        }
    }
    return mejor;
}

} // namespace

QList<QImage> PaginasDelPdf(const QString& pdf)
{
    QTemporaryDir carpeta;
    QProcess pdftoppm;
    // Drawn at the device's own resolution so the read pages are sized like the device's pixels.
    pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kit::PrinterDevice::kResolution),
                                                QStringLiteral("-gray"), QStringLiteral("-png"), pdf,
                                                carpeta.filePath(QStringLiteral("pagina"))});
    // A timeout or failed run gives no pages, which the caller reports as a page-count difference.
    if (!pdftoppm.waitForFinished(180000) || pdftoppm.exitCode() != 0)
        return {};
    QList<QImage> paginas;
    const QDir dir(carpeta.path());
    // pdftoppm pads page numbers to one width, so name order is page order.
    for (const QString& nombre : dir.entryList({QStringLiteral("pagina-*.png")}, QDir::Files, QDir::Name))
        paginas << QImage(dir.filePath(nombre)).convertToFormat(QImage::Format_Grayscale8);
    return paginas;
}

QStringList ComoPdf(const QStringList& documentos, const QString& carpeta)
{
    // One profile for the program's conversions: a fresh one costs the office's first start.
    static const QTemporaryDir carpetaDelPerfil(QStringLiteral(QV_BINARY_DIR "/writer-test-conversion-XXXXXX"));
    const QString perfil = carpetaDelPerfil.path();
    QProcess soffice;
    soffice.start(QStringLiteral("soffice"),
                  QStringList{QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                              QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(perfil).toString(),
                              QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), carpeta}
                      + documentos);
    soffice.waitForFinished(300000);
    QStringList pdfs;
    for (const QString& documento : documentos) {
        // The PDF is named after the complete base name: "a.b.docx" gives "a.b.pdf".
        const QString pdf = QDir(carpeta).filePath(QFileInfo(documento).completeBaseName() + QStringLiteral(".pdf"));
        pdfs << (QFileInfo::exists(pdf) ? pdf : QString());
    }
    return pdfs;
}

QImage PaginaDeLaPreview(const kit::PrinterDevice& device, int pagina)
{
    kit::MetaFileView vista;
    vista.SetFile(device.aMeta.at(pagina - 1), device.nHorzRes, device.nVertRes);
    vista.resize(device.nHorzRes, device.nVertRes);
    QImage imagen(device.nHorzRes, device.nVertRes, QImage::Format_RGB32);
    // White fill, so whatever the view does not paint reads as no ink.
    imagen.fill(Qt::white);
    vista.render(&imagen);
    return imagen.convertToFormat(QImage::Format_Grayscale8);
}

QStringList TextosDeLaPagina(const kit::PrinterDevice& device, int pagina)
{
    QStringList textos;
    for (const prueba::PageText& texto : prueba::ReadPageFile(device.aMeta.at(pagina - 1)).texts)
        textos << texto.text;
    return textos;
}

QStringList TextosQueFaltan(const kit::PrinterDevice& device, int pagina, const QImage& hoja)
{
    const QImage leida = hoja.convertToFormat(QImage::Format_Grayscale8);
    // Sizes may differ by up to kCorrimiento pixels each way: 2481 against 2480 passes.
    if (std::abs(leida.width() - device.nHorzRes) > kCorrimiento || std::abs(leida.height() - device.nVertRes) > kCorrimiento)
        return {QStringLiteral("page %1 is %2 x %3 pixels, not %4 x %5")
                    .arg(pagina).arg(leida.width()).arg(leida.height()).arg(device.nHorzRes).arg(device.nVertRes)};
    const QImage preview = PaginaDeLaPreview(device, pagina);
    const QPicture dispositivo; // texts are measured as the page file plays them
    QStringList faltan;
    // Starts unshifted and is shared by every text of this page.
    QPoint corrimiento;
    for (const prueba::PageText& texto : prueba::ReadPageFile(device.aMeta.at(pagina - 1)).texts) {
        // Blank texts draw no ink and are not checked.
        if (texto.text.trimmed().isEmpty())
            continue;
        const QRectF medida = QFontMetricsF(texto.font, &dispositivo).tightBoundingRect(texto.text);
        // The tight box is grown by kMargen pixels on each side to allow for anti-aliasing and
        // rounding.
        const QRect caja = medida.translated(texto.position).toAlignedRect().adjusted(-kMargen, -kMargen, kMargen, kMargen);
        const double parecido = Parecido(preview, leida, caja, corrimiento);
        // -1 means the preview's own box holds no ink.
        if (parecido < 0)
            faltan << QStringLiteral("\"%1\" (not drawn on the preview's page)").arg(texto.text);
        else if (parecido < kParecido)
            faltan << QStringLiteral("\"%1\" (%2)").arg(texto.text).arg(parecido, 0, 'f', 2);
    }
    return faltan;
}

QStringList DiferenciasConLaPreview(const kit::PrinterDevice& device, const QString& pdf)
{
    const QList<QImage> hojas = PaginasDelPdf(pdf);
    // A page-count mismatch gives one entry and no page is compared.
    if (hojas.size() != device.aMeta.size())
        return {QStringLiteral("%1 pages read, %2 in the preview").arg(hojas.size()).arg(device.aMeta.size())};
    QStringList diferencias;
    for (int pagina = 1; pagina <= hojas.size(); ++pagina) {
        const QStringList faltan = TextosQueFaltan(device, pagina, hojas[pagina - 1]);
        if (!faltan.isEmpty())
            diferencias << QStringLiteral("page %1 lacks %2 texts: %3").arg(pagina).arg(faltan.size()).arg(faltan.mid(0, 6).join(", "));
    }
    return diferencias;
}

} // namespace prueba
