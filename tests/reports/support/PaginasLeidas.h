#pragma once
// Reading an exported document's pages back: each page rendered at the device's resolution and
// compared, text by text, with the same page as the preview shows it.
#include "kit/PrinterDevice.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace prueba {

// The pages of a PDF drawn at 300 dpi in grey (pdftoppm), in order; empty when it cannot be read.
QList<QImage> PaginasDelPdf(const QString& pdf);
// Word-processor documents (.doc, .docx) converted to PDF by a headless office of their own, into
// `carpeta`; the PDFs' paths in the same order, each empty when its conversion failed.
QStringList ComoPdf(const QStringList& documentos, const QString& carpeta);
// Page `pagina` (from 1) as the preview's page view draws it, whole, at the page's size in device pixels.
QImage PaginaDeLaPreview(const kit::PrinterDevice& device, int pagina);
// The texts of page `pagina` (every value of its rows, its header with "Pag:") that `leida` does not
// show where the preview's page has them: each text's box must hold the same ink on both. Empty when
// every text is there. A page of another size than the device's gives one entry saying so.
QStringList TextosQueFaltan(const kit::PrinterDevice& device, int pagina, const QImage& leida);
// Every page of `pdf` read back and compared with the device's pages: what differs (the page count, a
// page's size, texts not where the preview has them), empty when each page is the preview's page.
QStringList DiferenciasConLaPreview(const kit::PrinterDevice& device, const QString& pdf);
// The texts of page `pagina` as the page file holds them.
QStringList TextosDeLaPagina(const kit::PrinterDevice& device, int pagina);

} // namespace prueba
