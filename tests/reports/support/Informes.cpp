/*
 * Builds rows, a sales table and rendered report devices for the report tests, and finds and reads
 * the PDFs the print service writes. Fila starts from Vacia and overwrites chosen columns;
 * PaginasPendientes, PendientesCompletas and VentasCompletas hand such rows, or a TablaVentas, to
 * Renderiza, whose device keeps the page files that Lineas reads back. PdfNuevo and TextoPdfNuevo
 * poll the output folder that CarpetaPdf finds, take only files modified at or after a given time
 * and finished by PdfTerminado's test, and PalabrasPdf and TextoPdfNuevo read them through
 * pdftotext.
 */
#include "support/Informes.h"

#include "kit/Report.h"
#include "mxtraza/MxTraza.h"
#include "reports/RptTraza.h"
#include "tables/Table.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QThread>

namespace prueba {

shell::Fila Fila(int columnas, const QList<QPair<int, QString>>& valores, int logicas)
{
    shell::Fila fila = Vacia(columnas, logicas);
    // Column numbers count from 1 and must lie within 1..columnas: {3, "1"} writes index 2.
    for (const auto& [columna, texto] : valores)
        fila[columna - 1] = texto;
    return fila;
}

shell::Fila Vacia(int columnas, int logicas)
{
    shell::Fila fila;
    // With the defaults, Vacia(17) gives two false values and then fifteen single blanks.
    for (int i = 1; i <= columnas; ++i)
        fila << (i <= logicas ? QVariant(false) : QVariant(QStringLiteral(" ")));
    return fila;
}

std::unique_ptr<kit::PrinterDevice> Renderiza(int nTipo, const QList<shell::Fila>* filas, tables::Table* tabla,
                                              const QString& cEstado)
{
    // The device is named after the report's document name and is given an empty printer name.
    auto device = kit::PrinterDevice::ForPrinter({}, reports::NombreDocumento(nTipo));
    auto informe = reports::DefineInforme(nTipo, cEstado, {filas, tabla});
    informe->Render(*device, nullptr);
    return device;
}

QString BibliotecaPreview()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Prev32.rcc");
}

std::unique_ptr<kit::PrinterDevice> PaginasPendientes(int filas)
{
    QList<shell::Fila> lista;
    for (int i = 0; i < filas; ++i)
        lista << Fila(17, {{3, QString::number(i + 1)}});
    return Renderiza(1, &lista);
}

std::unique_ptr<kit::PrinterDevice> PendientesCompletas(int filas)
{
    QList<shell::Fila> lista;
    for (int i = 1; i <= filas; ++i) {
        const QString n = QString::number(i);
        // The GTIN pads i to four digits: i = 7 gives "0779531200" + "0007".
        lista << Fila(17, {{3, "G" + n}, {4, "2026-12-10T10:30:00"}, {5, QStringLiteral("0779531200%1").arg(i, 4, 10, QLatin1Char('0'))},
                           {6, "SERIE" + n}, {7, "IBUPROFENO 400 MG"}, {8, "7790000000017"}, {9, "DROGUERIA SUR"},
                           {12, "DISPENSACION AL PACIENTE"}, {14, "F-" + n}, {16, "T" + n}, {17, "C" + n}});
    }
    return Renderiza(1, &lista);
}

std::unique_ptr<kit::PrinterDevice> VentasCompletas(int filas)
{
    // The table and its temporary folder are destroyed on return; the report has been rendered
    // from it by then.
    TablaVentas ventas(filas);
    return Renderiza(4, nullptr, &ventas.Tabla());
}

QString Salida(const QString& programa, const QStringList& argumentos)
{
    QProcess proceso;
    proceso.start(programa, argumentos);
    // Whatever standard output holds after the wait is returned, whether or not the program ended.
    proceso.waitForFinished(60000);
    return QString::fromUtf8(proceso.readAllStandardOutput());
}

QStringList Lineas(const kit::PrinterDevice& device, int pagina)
{
    // Pages count from 1; at() requires the page to exist.
    return prueba::ReadPageFile(device.aMeta.at(pagina - 1)).Lines();
}

TablaVentas::TablaVentas(int filas, const QList<int>& borradas)
{
    const QString ruta = dir_.filePath(QStringLiteral("mxtraza.dbf"));
    tables::Table::Create(ruta, mxtraza::MxTrazaFields(), tables::Format::FoxPro2);
    // The table is created first and then opened shared, so the report can read it while this
    // object holds it.
    tabla_ = tables::Table::Open(ruta, tables::OpenMode::Shared);
    namespace mx = mxtraza;
    for (int i = 1; i <= filas; ++i) {
        tabla_->Append();
        tabla_->Put(mx::kNroTran, QStringLiteral("T%1").arg(i));
        tabla_->Put(mx::kFechaOp, QDate(2026, 12, 10));
        tabla_->Put(mx::kHora, QStringLiteral("10:30"));
        tabla_->Put(mx::kGtin, QStringLiteral("07795312002103"));
        tabla_->Put(mx::kNroSerie, QStringLiteral("S%1").arg(i));
        tabla_->Put(mx::kProducto, QStringLiteral("IBUPROFENO 400 MG COMPRIMIDOS RECUBIERTOS X 20"));
        tabla_->Put(mx::kCodOs, QStringLiteral("OS1"));
        tabla_->Put(mx::kNroAf, QStringLiteral("AF%1").arg(i));
        tabla_->Put(mx::kNroTick, QStringLiteral("TK%1").arg(i));
        // Numbers in borradas match the serial numbers, so borradas {2} marks the row of "S2"
        // after it is filled like the rest.
        if (borradas.contains(i))
            tabla_->Delete();
        tabla_->UnlockAll();
    }
    // Leaves the cursor on the first record for the report.
    tabla_->GoTop();
}

QString ImpresoraPdf()
{
    const QStringList nombres = QPrinterInfo::availablePrinterNames();
    // Only a queue named exactly "PDF" counts.
    return nombres.contains(QStringLiteral("PDF")) ? QStringLiteral("PDF") : QString();
}

namespace {

// The output folder of the PDF printer ("Out" of its settings, ${HOME} expanded).
QString CarpetaPdf()
{
    // Default folder, kept when the settings file is absent or has no "Out " line.
    QString carpeta = QStringLiteral("${HOME}/PDF");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        for (const QString& linea : QString::fromUtf8(conf.readAll()).split(QLatin1Char('\n')))
            if (linea.startsWith(QStringLiteral("Out ")))
                carpeta = linea.mid(4).trimmed();
    }
    // "Out ${HOME}/PDF-out" becomes the home folder followed by "/PDF-out".
    return carpeta.replace(QStringLiteral("${HOME}"), QDir::homePath());
}

// True once the PDF writer has finished the file: its last line is the end-of-file marker.
bool PdfTerminado(const QString& ruta)
{
    QFile pdf(ruta);
    // A file under 16 bytes cannot hold a finished trailer yet.
    if (!pdf.open(QIODevice::ReadOnly) || pdf.size() < 16)
        return false;
    pdf.seek(pdf.size() - 16);
    // Trimming drops the trailing newline so the marker is found at the end.
    return pdf.read(16).trimmed().endsWith("%%EOF");
}

} // namespace

QString PdfNuevo(const QDateTime& desde, const QString& nombre)
{
    const QDir carpeta(CarpetaPdf());
    // 600 passes with a 100 ms sleep make the wait of about 60 seconds.
    for (int intento = 0; intento < 600; ++intento) {
        for (const QFileInfo& pdf : carpeta.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time)) {
            // The list is sorted newest first, so the first file older than `desde` means every
            // later one is older too.
            if (pdf.lastModified() < desde)
                break;
            if (!pdf.fileName().contains(nombre, Qt::CaseInsensitive))
                continue;
            if (PdfTerminado(pdf.filePath())) // the writer may still be finishing it
                return pdf.filePath();
        }
        QThread::msleep(100);
    }
    return {};
}

QList<PalabraPdf> PalabrasPdf(const QString& pdf, QSizeF* hoja)
{
    QProcess proceso;
    proceso.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                                 QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    proceso.waitForFinished(30000);
    const QString html = QString::fromUtf8(proceso.readAllStandardOutput());
    const QRegularExpression pagina(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    // `hoja` is written only when the page tag is found; otherwise the caller's value stays.
    if (const auto m = pagina.match(html); m.hasMatch() && hoja)
        *hoja = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    const QRegularExpression palabra(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<PalabraPdf> palabras;
    for (auto it = palabra.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // The box runs from (xMin, yMin) to (xMax, yMax), in points from the top-left corner.
        palabras.append({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return palabras;
}

QString TextoPdfNuevo(const QDateTime& desde)
{
    const QDir carpeta(CarpetaPdf());
    // Deadline of four minutes for the whole wait, extraction included.
    QDeadlineTimer limite(std::chrono::minutes(4));
    while (!limite.hasExpired()) {
        const QFileInfoList pdfs = carpeta.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
        // Only the newest file is considered; an unfinished one is retried on the next pass.
        if (!pdfs.isEmpty() && pdfs.first().lastModified() >= desde && PdfTerminado(pdfs.first().filePath())) {
            QProcess texto;
            texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfs.first().filePath(), QStringLiteral("-")});
            texto.waitForFinished(60000);
            const QString salida = QString::fromUtf8(texto.readAllStandardOutput());
            // A failing or blank extraction is retried until the deadline.
            if (texto.exitCode() == 0 && !salida.trimmed().isEmpty())
                return salida;
        }
        QThread::msleep(100);
    }
    return {};
}

} // namespace prueba
