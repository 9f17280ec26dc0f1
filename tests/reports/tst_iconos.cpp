// The icons of enabled buttons are drawn with full contrast: the pale grey look is the one Qt gives a
// disabled button. An icon passes when the darkest tenth of its drawn pixels is darker than mid grey.
#include "kit/Report.h"
#include "kit/ResourceLibrary.h"
#include "support/Informes.h"

#include <QApplication>
#include <QImage>
#include <QtTest>

#include <algorithm>
#include <vector>

using namespace prueba;

namespace {

// The grey level (0 black, 255 white) below which a tenth of the icon's drawn pixels lie.
int DecimoOscuro(const QImage& icono)
{
    const QImage im = icono.convertToFormat(QImage::Format_ARGB32);
    std::vector<int> grises;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if (qAlpha(im.pixel(x, y)) >= 128)
                grises.push_back(qGray(im.pixel(x, y)));
    if (grises.empty())
        return 255;
    std::sort(grises.begin(), grises.end());
    return grises.at(grises.size() / 10);
}

} // namespace

class IconosTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(preview_.Load(), qPrintable(preview_.ErrorText()));
        QVERIFY2(quorvane_.Load(), qPrintable(quorvane_.ErrorText()));
    }

    void fullContrast_data()
    {
        QTest::addColumn<QString>("raiz");
        QTest::addColumn<QString>("nombre");
        // The preview's bar, menu and e-mail form.
        for (const char* nombre : {"Top", "Top2", "Previous", "Previous2", "Next", "Next2", "Bottom", "Bottom2", "Zoom",
                                   "Zoom2", "Unzoom", "Unzoom2", "Two_Pages", "Two_Pages2", "One_Page", "One_Page2",
                                   "emailattach", "attach", "word", "acrobat", "Printer", "Printer2", "Exit2"})
            QTest::newRow(nombre) << kit::kPreviewRoot << QString::fromLatin1(nombre);
        // The page buttons of the pending screen, and the other buttons of the list screens.
        for (const char* nombre : {"b_xstart", "b_xatras", "b_xadelante", "b_xend", "b_xtop", "b_xbottom", "b_xprint",
                                   "b_xlupa", "b_marcablack"})
            QTest::newRow(nombre) << QStringLiteral("/") << QString::fromLatin1(nombre);
    }

    void fullContrast()
    {
        QFETCH(QString, raiz);
        QFETCH(QString, nombre);
        const QPixmap icono = kit::Bitmap(nombre, raiz);
        QVERIFY2(!icono.isNull(), qPrintable(nombre));
        const int gris = DecimoOscuro(icono.toImage());
        QVERIFY2(gris < 110, qPrintable(QStringLiteral("%1: darkest tenth at grey %2").arg(nombre).arg(gris)));
    }

private:
    kit::ResourceLibrary preview_{BibliotecaPreview()};
    kit::ResourceLibrary quorvane_{QStringLiteral(QV_BINARY_DIR "/quorvane.rcc")};
};

QTEST_MAIN(IconosTest)
#include "tst_iconos.moc"
