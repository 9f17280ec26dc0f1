// Combo boxes, radio pairs, bitmaps, balloon tips, the button bar, menus and the status bar.
#include "kit/Busy.h"
#include "kit/ButtonBar.h"
#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/Fonts.h"
#include "kit/Guarded.h"
#include "kit/ResourceLibrary.h"
#include "kit/ScriptedDesk.h"
#include "kit/StatusBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

namespace {

// Rows of ink of a capital H drawn black on white.
int CapitalHeight(const QFont& font)
{
    // The image is 80 by 80 with the baseline at row 60, so only ink that fits above row 60 is
    // counted; a taller capital is clipped and measures short.
    QImage image(80, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(8, 60, QStringLiteral("H"));
    }
    int top = -1;
    int bottom = -1;
    // Rows are scanned top to bottom. The first row with a pixel darker than mid grey (gray value
    // below 128) sets top, and each later such row moves bottom down.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                if (top < 0)
                    top = y;
                bottom = y;
                // One dark pixel is enough to mark a row, so the rest of that row is skipped.
                break;
            }
    // The span runs from the first inked row to the last and includes any blank rows between them,
    // so ink in rows 51 to 59 gives 9. A font that leaves no ink gives 0.
    return top < 0 ? 0 : bottom - top + 1;
}

} // namespace

class ControlsTest : public QObject {
    Q_OBJECT
    kit::ResourceLibrary library_{QStringLiteral(KIT_TEST_RCC)};

private slots:
    // Loads the resource file named by KIT_TEST_RCC before any test runs. If this check fails,
    // QtTest skips every test in the case.
    void initTestCase() { QVERIFY(library_.Load()); }

    // The rows fix the byte order of a colour number: the lowest byte is red, then green, then
    // blue. So 255 is pure red, and 13340675 = 203 × 65536 + 144 × 256 + 3 gives (3, 144, 203).
    void colourNumbers_data()
    {
        QTest::addColumn<uint>("number");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("header blue") << 13340675u << QColor(3, 144, 203);
        QTest::newRow("focused field") << 16643570u << QColor(242, 245, 253);
        QTest::newRow("white") << 16777215u << QColor(255, 255, 255);
        QTest::newRow("red") << 255u << QColor(255, 0, 0);
    }

    void colourNumbers()
    {
        QFETCH(uint, number);
        QFETCH(QColor, colour);
        QCOMPARE(kit::ColorFromRgbNumber(number), colour);
    }

    // The font mapper, for the faces and heights the screens use: a raster face at its nearest size
    // never below the smallest (MS Sans Serif's smallest cell is 13 px), an outline face at the cell
    // asked for; both drawn by installed faces whose capitals are measured here.
    void fontMapper_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("raster");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("em");
        QTest::addColumn<int>("minCapitals");
        QTest::addColumn<int>("maxCapitals");
        // The em of an outline face is the cell times units per em over its Windows ascent plus
        // descent: 2048 / 2288 for the Arial-compatible faces, 2048 / 2472 for Tahoma.
        QTest::newRow("bold font, height 8") << "Ms Sans Serif" << 8 << true << true << 13 << 12 << 8 << 9;
        QTest::newRow("e-mail form bold") << "MS SANS SERIF" << 8 << true << true << 13 << 12 << 8 << 9;
        QTest::newRow("raster, between sizes") << "MS Sans Serif" << 19 << false << true << 16 << 14 << 10 << 11;
        QTest::newRow("list font, height 11") << "Tahoma" << 11 << false << false << 11 << 9 << 6 << 7;
        QTest::newRow("outline face, metric-compatible") << "ARIAL" << 16 << false << false << 16 << 14 << 10 << 11;
    }

    void fontMapper()
    {
        QFETCH(QString, face);
        QFETCH(int, height);
        QFETCH(bool, bold);
        QFETCH(bool, raster);
        QFETCH(int, cell);
        QFETCH(int, em);
        QFETCH(int, minCapitals);
        QFETCH(int, maxCapitals);
        // ChooseFont reports whether the face is raster and which cell height it chose. MakeFont
        // must build the very same QFont for the same arguments.
        const kit::FontChoice choice = kit::ChooseFont(face, height, bold);
        QCOMPARE(choice.raster, raster);
        QCOMPARE(choice.cellHeight, cell);
        QCOMPARE(kit::MakeFont(face, height, bold), choice.font);
        // QFontInfo reports the family and pixel size the font engine actually resolved, not those
        // asked for, so these checks catch a fall back to another installed face.
        const QFontInfo drawn(choice.font);
        QCOMPARE(drawn.family(), choice.face);
        QCOMPARE(drawn.bold(), bold);
        QCOMPARE(drawn.pixelSize(), em);
        QVERIFY2(drawn.family() != QStringLiteral("DejaVu Sans"), "a metric-compatible or close face is installed");
        // Capitals are measured in drawn pixel rows, so each row allows one row of slack between
        // its minimum and maximum.
        const int capitals = CapitalHeight(choice.font);
        QVERIFY2(capitals >= minCapitals && capitals <= maxCapitals, qPrintable(QString::number(capitals)));
    }

    void labelColours()
    {
        QLabel label;
        // The first colour is for the text and the second for the background. Giving a background
        // turns on autoFillBackground so the label paints it.
        kit::SetColors(&label, QColor(255, 255, 255), QColor(3, 144, 203));
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(255, 255, 255));
        QCOMPARE(label.palette().color(QPalette::Window), QColor(3, 144, 203));
        QVERIFY(label.autoFillBackground());
        // With no background colour and true as the last argument, the label stops filling its
        // background and only its text colour changes.
        kit::SetColors(&label, QColor(192, 0, 0), {}, true);
        QVERIFY(!label.autoFillBackground());
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(192, 0, 0));
    }

    void choiceBoundToText()
    {
        kit::Dialog dialog("prueba");
        QComboBox* box = dialog.Combo(4005);
        QString chosen = "7790001000003 DROGUERIA";
        // BindChoice selects the entry equal to the bound text, index 1 here. After that, each
        // change of selection writes the chosen entry's text back into the bound string.
        kit::BindChoice(box, chosen, {"SELECCIONE GLN DE ORIGEN", "7790001000003 DROGUERIA", "7790002 OTRA"});
        QCOMPARE(box->currentIndex(), 1);
        box->setCurrentIndex(2);
        QCOMPARE(chosen, QStringLiteral("7790002 OTRA"));
        box->addItem("7790009 NUEVA"); // an entry appended later can be chosen too
        box->setCurrentIndex(3);
        QCOMPARE(chosen, QStringLiteral("7790009 NUEVA"));

        QString unknown = "no está";
        kit::Dialog other("prueba");
        // When the bound text matches no entry, the first entry is selected and its text
        // overwrites the bound value.
        kit::BindChoice(other.Combo(4005), unknown, {"primero", "segundo"});
        QCOMPARE(unknown, QStringLiteral("primero"));
    }

    void radioPairBoundToNumber()
    {
        kit::Dialog dialog("prueba");
        const QList<QAbstractButton*> pair{dialog.Button(4006), dialog.Button(4007)};
        int type = 0;
        // The bound number is 1 for the first button of the pair and 2 for the second; 0 leaves
        // both unchecked.
        kit::BindRadios(pair, type);
        QVERIFY(!pair.at(0)->isChecked() && !pair.at(1)->isChecked()); // 0 shows none chosen
        // Each click stores that button's number and unchecks the other button of the pair.
        pair.at(1)->click();
        QCOMPARE(type, 2);
        QVERIFY(!pair.at(0)->isChecked());
        pair.at(0)->click();
        QCOMPARE(type, 1);
        QVERIFY(!pair.at(1)->isChecked());
        // RefreshRadios checks the button for the number it is given, or unchecks both for 0. It
        // does not write to the bound number.
        kit::RefreshRadios(pair, 0);
        QVERIFY(!pair.at(0)->isChecked() && !pair.at(1)->isChecked());
        kit::RefreshRadios(pair, 2);
        QVERIFY(pair.at(1)->isChecked());
        QCOMPARE(type, 1); // a refresh shows the value, it does not change it
    }

    void bitmapsFromTheLibrary()
    {
        kit::Dialog dialog("prueba");
        // Bitmap names are matched whatever their case: "logo" and "LOGO" find the same image. An
        // unknown name leaves the control without an icon and raises no error.
        kit::SetBitmap(dialog.Button(4003), "logo");
        QVERIFY(!dialog.Button(4003)->icon().isNull());
        kit::SetBitmap(dialog.Button(4004), "missing");
        QVERIFY(dialog.Button(4004)->icon().isNull());
        kit::SetBitmap(dialog.Label(4009), "LOGO");
        // A label receives the bitmap as its pixmap, 16 by 16 here.
        QCOMPARE(dialog.Label(4009)->pixmap().size(), QSize(16, 16));
    }

    void balloonTips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // The titled row holds a CR LF line break, which must become an HTML <br> in the tooltip.
        QTest::newRow("titled") << "Una Letra + 4 dígitos (punto de venta) +\r\n8 dígitos" << "FORMATO DEL NRO. DE FACTURA";
        QTest::newRow("plain") << "Ir al principio" << "";
    }

    void balloonTips()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QLabel control;
        // SetBalloonTip keeps the plain text and title for BalloonTipOf to return, and also builds
        // the HTML tooltip that Qt shows.
        kit::SetBalloonTip(&control, text, title);
        const kit::BalloonTip tip = kit::BalloonTipOf(&control);
        QCOMPARE(tip.text, text);
        QCOMPARE(tip.title, title);
        // The title must appear HTML-escaped; for the untitled row this check holds trivially.
        QVERIFY(control.toolTip().contains(title.toHtmlEscaped()));
        // The tooltip contains a <br> exactly when the text contained a CR LF pair.
        QVERIFY(control.toolTip().contains(QStringLiteral("<br>")) == text.contains(QStringLiteral("\r\n")));
        QVERIFY(control.toolTip().contains("Ir al principio") || control.toolTip().contains("Una Letra"));
    }

    void buttonBar()
    {
        // The scripted desk is installed through a DeskScope, so desk.Clicks() counts the click
        // sounds the buttons play.
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        QWidget window;
        auto* bar = new kit::ButtonBar(&window);
        QStringList done;
        // The action records the click count at the moment it runs, which shows whether the sound
        // came before the action.
        QToolButton* first = bar->AddButton("logo", "Recepción de Productos", "RECEPCION", [&] {
            done << QStringLiteral("recepcion after %1 clicks").arg(desk.Clicks());
        });
        QToolButton* silent = bar->AddButton("logo", "Ingreso de Datos", "DATOS", [&] { done << "datos"; },
                                             kit::Click::Silent);
        // A missing bitmap with empty text and title still gives a working button, only without a
        // tooltip.
        QToolButton* bare = bar->AddButton("missing", {}, {}, [&] { done << "salir"; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(bar->Buttons(), (QList<QToolButton*>{first, silent, bare}));
        // Each bar button is 50 by 50 pixels, and buttons stack downward in the order they were
        // added.
        QCOMPARE(first->size(), QSize(50, 50));
        QVERIFY(first->y() < silent->y() && silent->y() < bare->y()); // top to bottom
        QCOMPARE(kit::BalloonTipOf(first).title, QStringLiteral("RECEPCION"));
        QVERIFY(bare->toolTip().isEmpty());

        QTest::mouseClick(first, Qt::LeftButton);
        QTest::mouseClick(silent, Qt::LeftButton);
        {
            // While a busy screen covers the window, the bare button neither runs its action nor
            // plays a click.
            kit::BusyScreen busy(&window);
            QTest::mouseClick(bare, Qt::LeftButton);
        }
        // A disabled button ignores the click. So done holds only the first two actions, and the
        // single click counted is first's, since silent plays none.
        first->setEnabled(false);
        QTest::mouseClick(first, Qt::LeftButton);
        QCOMPARE(done, (QStringList{"recepcion after 1 clicks", "datos"}));
        QCOMPARE(desk.Clicks(), 1);
    }

    void menuItems()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        QMenu menu("FUNCIONES DE TRAZABILIDAD");
        int opened = 0;
        // The trailing space in the item text is kept exactly as given.
        QAction* withBitmap = kit::AddMenuItem(&menu, "RECEPCION DE PRODUCTOS ", "logo", [&] { ++opened; });
        menu.addSeparator();
        QAction* plain = kit::AddMenuItem(&menu, "Prueba", {}, {});
        QCOMPARE(withBitmap->text(), QStringLiteral("RECEPCION DE PRODUCTOS "));
        QVERIFY(!withBitmap->icon().isNull());
        QVERIFY(plain->icon().isNull());
        QCOMPARE(menu.actions().size(), 3);
        QVERIFY(menu.actions().at(1)->isSeparator());
        withBitmap->trigger();
        // Triggering an item whose action is empty runs nothing and raises no error.
        plain->trigger(); // an item with no action does nothing
        QCOMPARE(opened, 1);
        // Unlike bar buttons, menu items play no click sound even when their action runs.
        QCOMPARE(desk.Clicks(), 0); // menu items play no click

        // The queued answer is taken by the error box the faulty item raises; kAnswerContinue lets
        // the test carry on.
        desk.QueueAnswer(kit::kAnswerContinue);
        QAction* faulty = kit::AddMenuItem(&menu, "falla", {}, [] { throw kit::Error("roto"); });
        QTemporaryDir dir;
        // The working directory moves to a temporary one during the trigger, so any file the error
        // handling writes, such as Error.log, lands there and is removed with it.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // The menu item catches the exception thrown by its action and shows one box that names
        // "menu item falla" as the place of the error.
        faulty->trigger();
        QDir::setCurrent(previous);
        QCOMPARE(desk.Boxes().size(), 1);
        QVERIFY(desk.Boxes().at(0).text.contains("menu item falla"));
    }

    void statusBar()
    {
        kit::StatusBar bar;
        bar.SetMessage("listo");
        QCOMPARE(bar.Message(), QStringLiteral("listo"));
        // AddItem puts the label inside a parent widget of the width given, 313 here, and sets the
        // label's text to the text passed in.
        QLabel* url = bar.AddItem("https://servicio/ws", 313, "logo");
        QCOMPARE(url->text(), QStringLiteral("https://servicio/ws"));
        QCOMPARE(url->parentWidget()->width(), 313);
        // The date and clock items do not exist until AddDateAndClock adds them.
        QVERIFY(bar.DateItem() == nullptr);
        bar.AddDateAndClock();
        // The date is read both before and after the refresh, so the test still passes if midnight
        // falls in between.
        const QDate before = QDate::currentDate();
        bar.RefreshDateAndClock();
        QVERIFY(QRegularExpression("^\\d\\d/\\d\\d/\\d\\d$").match(bar.DateItem()->text()).hasMatch());
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(bar.ClockItem()->text()).hasMatch());
        const QDate after = QDate::currentDate();
        QVERIFY(bar.DateItem()->text() == before.toString("dd/MM/yy") || bar.DateItem()->text() == after.toString("dd/MM/yy"));
        // The date is drawn in red.
        QCOMPARE(bar.DateItem()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        // Clicks on the date item or the clock item emit DateTimeClicked, but a click on another
        // item does not, so the count below is 2.
        QSignalSpy clicked(&bar, &kit::StatusBar::DateTimeClicked);
        bar.show();
        const QByteArray path = qgetenv("PATH");
        // With PATH pointing at a directory that does not exist, no outside date and time program
        // can be found when the items are clicked. PATH is restored straight after the clicks.
        qputenv("PATH", QByteArray("/nonexistent"));
        QTest::mouseClick(bar.ClockItem(), Qt::LeftButton);
        QTest::mouseClick(bar.DateItem(), Qt::LeftButton);
        QTest::mouseClick(url, Qt::LeftButton);
        qputenv("PATH", path);
        QCOMPARE(clicked.count(), 2);
        // No date tool installed: the message area says so.
        QVERIFY2(bar.Message().startsWith("No hay instalado ningún programa de fecha y hora"), qPrintable(bar.Message()));
        url->setText("otra");
        QCOMPARE(url->text(), QStringLiteral("otra"));

        // A text too long for its item keeps the item's width and ends in "…", not mid-word.
        const QString longUrl = "https://trazabilidad.servicio-nacional.example.gob.ar/trazamed/ws/"
                                "IWebServiceService/produccion";
        url->setText(longUrl);
        // Lets any relayout caused by the new text happen before the width is checked.
        QCoreApplication::processEvents();
        QCOMPARE(url->parentWidget()->width(), 313);
        QCOMPARE(url->text(), longUrl);
        // The label keeps the full text but must draw it elided. Grabbing it once with the full
        // text and once with the elided text set by hand must give identical images.
        const QImage drawn = url->grab().toImage();
        // The elided text is computed for contentsRect, the space inside the label's frame and
        // margins.
        const QString ended = url->fontMetrics().elidedText(longUrl, Qt::ElideRight, url->contentsRect().width());
        QVERIFY(ended.endsWith(QChar(0x2026)));
        url->setText(ended);
        QCOMPARE(url->grab().toImage(), drawn);
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform must be chosen before QApplication is built, because the platform
    // plugin is loaded in its constructor. Windows then show and take input without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ControlsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_controls.moc"
