// What the linker puts into bristane: no GUI library, so the customer never waits for one to load;
// its boxes come from the module beside it, which alone links Qt Widgets.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString kBristane = QStringLiteral(QV_BINARY_DIR "/src/bristane");
const QString kModulo = QStringLiteral(QV_BINARY_DIR "/src/libbristane_boxes.so");

// The shared libraries an ELF file names as needed (its dynamic section's NEEDED entries).
QStringList Necesarias(const QString& archivo, QString* error)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral("-W"), archivo});
    if (!readelf.waitForFinished(30000) || readelf.exitCode() != 0) {
        *error = readelf.errorString() + QString::fromLocal8Bit(readelf.readAllStandardError());
        return {};
    }
    QStringList bibliotecas;
    static const QRegularExpression needed(QStringLiteral(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])"));
    for (auto m = needed.globalMatch(QString::fromLocal8Bit(readelf.readAllStandardOutput())); m.hasNext();)
        bibliotecas << m.next().captured(1);
    return bibliotecas;
}

QStringList Graficas(const QStringList& bibliotecas)
{
    static const QRegularExpression gui(
        QStringLiteral(R"(^lib(Qt6(Widgets|Gui|Multimedia|PrintSupport|UiTools|Pdf|PdfWidgets|OpenGL)|bristane_boxes)\.so)"));
    return bibliotecas.filter(gui);
}

} // namespace

TEST(ReporterEnlace, BristaneNeedsNoGuiLibrary)
{
    QString error;
    const QStringList bibliotecas = Necesarias(kBristane, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(bibliotecas.filter(QRegularExpression(QStringLiteral("^libQt6Core\\.so"))).size() == 1)
        << bibliotecas.join(' ').toStdString();
    EXPECT_TRUE(Graficas(bibliotecas).isEmpty()) << bibliotecas.join(' ').toStdString();
}

TEST(ReporterEnlace, TheBoxModuleLinksQtWidgets)
{
    QString error;
    const QStringList bibliotecas = Necesarias(kModulo, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(bibliotecas.contains(QStringLiteral("libQt6Widgets.so.6"))) << bibliotecas.join(' ').toStdString();
}
