// Dialogs from templates: controls by id, placement, button actions, enable rules, busy screens.
#include "common/VentanaActiva.h"
#include "kit/Busy.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/Guarded.h"
#include "kit/MessageBoxes.h"
#include "kit/ResourceLibrary.h"
#include "kit/ScriptedDesk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QCloseEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Counts every paint event received by the widget it is installed on as an event filter.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets every event go on to the widget, so the counting never stops any
        // painting.
        return false;
    }
};

// Activates the window through both calls, then checks it with prueba::VentanaActiva, because the
// focus changes and key clicks that follow need an active window.
void Activate(QWidget* window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QVERIFY(prueba::VentanaActiva(window));
}

} // namespace

class DialogTest : public QObject {
    Q_OBJECT
    kit::ResourceLibrary library_{QStringLiteral(KIT_TEST_RCC)};

private slots:
    // If loading fails, the library's error text is shown, and a failure here skips every test in
    // the case.
    void initTestCase() { QVERIFY2(library_.Load(), qPrintable(library_.ErrorText())); }

    void controlsById()
    {
        kit::Dialog dialog("prueba");
        QCOMPARE(dialog.Name(), QStringLiteral("prueba"));
        QVERIFY(dialog.Has(4001));
        QVERIFY(!dialog.Has(4999));
        QVERIFY(dialog.Field(4001));
        // Each control's object name is its numeric id as text, which also lets findChildren find
        // a control by id (see 4011 below).
        QCOMPARE(dialog.Field(4001)->objectName(), QStringLiteral("4001"));
        QCOMPARE(dialog.Button(4003)->text(), QStringLiteral("Aceptar"));
        QVERIFY(dialog.Combo(4005));
        QVERIFY(dialog.Meter(4008));
        QCOMPARE(dialog.Label(4009)->text(), QStringLiteral("Etiqueta"));
        QVERIFY(dialog.ControlAs<QPushButton>(4010));
        // Control throws kit::Error for an id the template lacks, and Field throws for an id whose
        // control is not an entry field.
        QVERIFY_THROWS_EXCEPTION(kit::Error, dialog.Control(4999));
        QVERIFY_THROWS_EXCEPTION(kit::Error, dialog.Field(4003)); // a button is no entry field
        // Dialog::Of gives the dialog that owns a control, and null for a null control.
        QCOMPARE(kit::Dialog::Of(dialog.Field(4002)), &dialog);
        QCOMPARE(kit::Dialog::Of(nullptr), nullptr);
        // No push button is a default button: Enter in a field must not press one.
        for (QPushButton* button : dialog.Window()->findChildren<QPushButton*>())
            QVERIFY(!button->autoDefault() && !button->isDefault());
    }

    void badTemplates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // Each row names a template and a phrase the error text must contain; the error text must
        // also name the template.
        QTest::newRow("missing") << "noexiste" << "not found";
        QTest::newRow("not a dialog") << "notadialog" << "not a dialog";
    }

    void badTemplates()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        try {
            // The constructor throws kit::Error for a missing template or one that is not a
            // dialog, so QFAIL is reached only when nothing is thrown.
            kit::Dialog dialog(name);
            QFAIL("no error");
        } catch (const kit::Error& error) {
            QVERIFY2(error.Text().contains(message), qPrintable(error.Text()));
            QVERIFY(error.Text().contains(name));
        }
    }

    void aTemplateFontIsLaidOutInWholePixels()
    {
        kit::Dialog conLetra("conletra");
        // The template's own font becomes the window font, with full hinting requested.
        const QFont letra = conLetra.Window()->font();
        QCOMPARE(letra.family(), QStringLiteral("DejaVu Sans Condensed"));
        QCOMPARE(letra.pointSize(), 8);
        QCOMPARE(letra.hintingPreference(), QFont::PreferFullHinting);
        // Controls take it from the dialog: fourteen digits, each a whole number of pixels wide.
        const QFontMetrics medidas(conLetra.Label(4001)->font());
        // Full hinting rounds each glyph advance to whole pixels, so fourteen digits measure
        // exactly fourteen times one digit. With fractional advances, the sum and the product
        // could differ after rounding.
        QCOMPARE(medidas.horizontalAdvance(QStringLiteral("07795312002103")),
                 14 * medidas.horizontalAdvance(QLatin1Char('0')));
        // A template without a font of its own keeps the application's.
        kit::Dialog sinLetra("prueba");
        QCOMPARE(sinLetra.Window()->font().hintingPreference(), QApplication::font().hintingPreference());
    }

    void buttonActionsClickAndClose_data()
    {
        QTest::addColumn<int>("click");
        QTest::addColumn<int>("clicks");
        // Click values are stored as int because the column is int, and the test casts them back
        // to kit::Click.
        QTest::newRow("sound") << int(kit::Click::Sound) << 1;
        QTest::newRow("silent") << int(kit::Click::Silent) << 0;
    }

    void buttonActionsClickAndClose()
    {
        QFETCH(int, click);
        QFETCH(int, clicks);
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        kit::Dialog dialog("prueba");
        QStringList order;
        // OnOpen runs once the dialog is shown, so IsOpen() already returns true inside it and
        // prints as 1.
        dialog.OnOpen([&] { order << QStringLiteral("open, shown %1").arg(dialog.IsOpen()); });
        dialog.OnClick(4003, [&] {
            order << QStringLiteral("action after %1 clicks").arg(desk.Clicks());
            dialog.Close(7);
        }, static_cast<kit::Click>(click));
        // Scripts are matched to dialogs by name whatever its case, so "PRUEBA" runs for the
        // dialog named "prueba".
        desk.QueueDialog("PRUEBA", [](kit::Dialog& d) { QTest::mouseClick(d.Button(4003), Qt::LeftButton); });
        // Run returns the code passed to Close, 7 here. With sound on, the action already sees 1
        // click counted; when silent, it sees 0.
        QCOMPARE(dialog.Run(), 7);
        QCOMPARE(order, (QStringList{"open, shown 1", QStringLiteral("action after %1 clicks").arg(clicks)}));
        QCOMPARE(desk.Clicks(), clicks);
        QCOMPARE(desk.Dialogs().size(), 1);
        // Run used up the queued script, so none is left pending.
        QVERIFY(!desk.PendingScripts());
    }

    void escapeClosesWithZero()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        kit::Dialog dialog("prueba");
        bool stillOpen = false;
        desk.QueueDialog("prueba", [&](kit::Dialog& d) {
            QTest::keyClick(d.Field(4001), Qt::Key_Return); // Enter moves on, it does not close
            stillOpen = d.IsOpen();
            QTest::keyClick(d.Window(), Qt::Key_Escape);
        });
        // Escape closes the dialog, and Run returns 0.
        QCOMPARE(dialog.Run(), 0);
        QVERIFY(stillOpen);
    }

    // Enter on a focused push button presses it; on a radio button or a combo box it moves on as
    // Tab does, like in an entry field.
    void enterPressesAFocusedButtonAndMovesOnElsewhere()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        kit::Dialog dialog("prueba");
        int pressed = 0;
        dialog.OnClick(4010, [&] { ++pressed; });
        dialog.OnClick(4003, [&] { dialog.Close(3); });
        QStringList focusAfterEnter;
        desk.QueueDialog("prueba", [&](kit::Dialog& d) {
            Activate(d.Window());
            const auto enterOn = [&](QWidget* control) {
                // Each probe focuses a control, presses Return and records the object name of the
                // control that holds focus afterwards.
                control->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(control, Qt::Key_Return);
                QWidget* now = QApplication::focusWidget();
                focusAfterEnter << (now ? now->objectName() : QString());
            };
            enterOn(d.Field(4001));
            // Focus moves from 4001 to 4002, from combo 4005 to 4006 and from radio 4006 to 4003.
            // On push button 4010 it stays put and the button is pressed.
            enterOn(d.Combo(4005));
            enterOn(d.Button(4006));
            enterOn(d.Button(4010));
            // The keypad Enter key presses the button just as Return does, giving the second
            // press. Once the button is disabled, Return presses nothing.
            QTest::keyClick(d.Button(4010), Qt::Key_Enter, Qt::KeypadModifier);
            d.Button(4010)->setEnabled(false);
            QTest::keyClick(d.Button(4010), Qt::Key_Return);
            enterOn(d.Button(4003)); // closes the dialog with 3
        });
        QCOMPARE(dialog.Run(), 3);
        QCOMPARE(pressed, 2);
        // The two presses of 4010 and the one of 4003 make three clicks.
        QCOMPARE(desk.Clicks(), 3);
        // Only the first four entries are compared, because the fifth is taken after 4003 has
        // closed the dialog.
        QCOMPARE(focusAfterEnter.mid(0, 4), (QStringList{"4002", "4006", "4003", "4010"}));
    }

    // A dialog laid out by coordinates opens at its template's size and keeps it: no maximise box.
    void templateDialogsHaveAFixedSize()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        kit::Dialog dialog("prueba");
        QSize shown;
        Qt::WindowFlags flags;
        desk.QueueDialog("prueba", [&](kit::Dialog& d) {
            // This resize is undone: the window keeps the template's 400 by 240, which its minimum
            // and maximum sizes both fix.
            d.Window()->resize(900, 700);
            QCoreApplication::processEvents();
            shown = d.Window()->size();
            flags = d.Window()->windowFlags();
        });
        dialog.Run();
        QCOMPARE(shown, QSize(400, 240));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QCOMPARE(dialog.Window()->minimumSize(), QSize(400, 240));
        QCOMPARE(dialog.Window()->maximumSize(), QSize(400, 240));
    }

    void scriptLeavingTheDialogOpenEndsIt()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        kit::Dialog dialog("prueba");
        // A script that does nothing still ends the run: Run returns 0 and the dialog is closed.
        desk.QueueDialog("prueba", [](kit::Dialog&) {});
        QCOMPARE(dialog.Run(), 0);
        QVERIFY(!dialog.IsOpen());
    }

    void placement()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        QWidget mainWindow;
        mainWindow.resize(753, 641);
        mainWindow.move(100, 80);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        // Dialog positions are measured from the top-left corner of the main window's frame.
        const QPoint first = mainWindow.frameGeometry().topLeft();

        // Three empty scripts let each run open and end straight away, while the desk records each
        // dialog's position and size.
        desk.QueueDialog("prueba", {});
        desk.QueueDialog("prueba", {});
        desk.QueueDialog("prueba", {});
        {
            kit::Dialog dialog("prueba", &mainWindow);
            // MainWindowOffset places the dialog 57 pixels right of and 50 pixels below the main
            // window's frame corner.
            dialog.Run(kit::Placement::MainWindowOffset);
        }
        mainWindow.move(300, 210); // a screen opened after the main window moved follows it
        // QTRY_COMPARE waits until the move has taken effect before the next dialog reads where
        // the main window is.
        QTRY_COMPARE(mainWindow.frameGeometry().topLeft(), first + QPoint(200, 130));
        {
            kit::Dialog dialog("prueba", &mainWindow);
            dialog.Run(kit::Placement::MainWindowOffset);
        }
        {
            kit::Dialog dialog("prueba", &mainWindow);
            dialog.Run(kit::Placement::ScreenCentre);
        }
        QCOMPARE(desk.Dialogs().size(), 3);
        QCOMPARE(desk.Dialogs().at(0).position, first + QPoint(57, 50));
        // The second dialog follows the moved window: the move's (200, 130) plus the same (57, 50)
        // offset.
        QCOMPARE(desk.Dialogs().at(1).position, first + QPoint(200 + 57, 130 + 50));
        QCOMPARE(desk.Dialogs().at(1).size, QSize(400, 240)); // the template's size is kept
        const QRect screen = mainWindow.screen()->geometry();
        // ScreenCentre puts the dialog's centre on the screen's centre: the centre minus half of
        // 400 by 240, with 2 pixels of slack for rounding.
        const QPoint centred = screen.center() - QPoint(200, 120);
        QVERIFY((desk.Dialogs().at(2).position - centred).manhattanLength() <= 2);
    }

    // Enable rules run when the dialog opens, after every button action and whenever the focus
    // leaves a control, and at no other moment.
    void enableRuleMoments()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        kit::Dialog dialog("prueba");
        bool allowed = false;
        int evaluations = 0;
        dialog.SetEnableRule(4010, [&] {
            ++evaluations;
            return allowed;
        });
        dialog.OnClick(4003, [&] { allowed = true; });
        QAbstractButton* target = dialog.Button(4010);
        QVERIFY(target->isEnabled()); // before the dialog opens the rule has not run

        desk.QueueDialog("prueba", [&](kit::Dialog& d) {
            // Opening ran the rule.
            QVERIFY(!target->isEnabled());
            QCOMPARE(evaluations, 1);

            // A change of state alone changes nothing.
            allowed = true;
            QCoreApplication::processEvents();
            QVERIFY(!target->isEnabled());

            // The focus leaving a control runs it.
            Activate(d.Window());
            d.Field(4001)->setFocus();
            QCoreApplication::processEvents();
            const int before = evaluations;
            // Moving focus from 4001 to 4002 runs the rule at least once and applies its new
            // result, true.
            d.Field(4002)->setFocus();
            QVERIFY(evaluations > before);
            QVERIFY(target->isEnabled());

            // A button action runs it.
            allowed = false;
            d.Button(4003)->click(); // the action sets allowed back to true
            QVERIFY(target->isEnabled());
            allowed = false;
            d.Button(4003)->click();
            QVERIFY(target->isEnabled());
            // A handler added while the dialog is open acts on the next click. The rule runs after
            // it, sees allowed false and disables the target.
            dialog.OnClick(4004, [&] { allowed = false; });
            d.Button(4004)->click();
            QVERIFY(!target->isEnabled());
        });
        dialog.Run();
        QVERIFY(!desk.PendingScripts());
    }

    void disablingKeepsTheBoundValue()
    {
        kit::Dialog dialog("prueba");
        QString value = "1234";
        // The field shows the bound value. A rule returning false then disables the field without
        // clearing either the text or the bound string.
        dialog.Field(4001)->BindText(value);
        dialog.SetEnableRule(4001, [] { return false; });
        // RefreshEnableRules runs the rules at once, without opening the dialog.
        dialog.RefreshEnableRules();
        QVERIFY(!dialog.Field(4001)->isEnabled());
        QCOMPARE(value, QStringLiteral("1234"));
        QCOMPARE(dialog.Field(4001)->text(), QStringLiteral("1234"));
    }

    void updateRedisplaysBoundValues()
    {
        kit::Dialog dialog("prueba");
        QString text = "uno";
        int number = 5;
        dialog.Field(4001)->BindText(text);
        dialog.Field(4002)->BindNumber(number);
        // Binding puts the value into the field once, so later changes to the variables appear
        // only after Update redisplays every binding, the number as "12".
        text = "dos";
        number = 12;
        QCOMPARE(dialog.Field(4001)->text(), QStringLiteral("uno"));
        dialog.Update();
        QCOMPARE(dialog.Field(4001)->text(), QStringLiteral("dos"));
        QCOMPARE(dialog.Field(4002)->text(), QStringLiteral("12"));
    }

    void replaceTakesThePlaceOfAControl()
    {
        kit::Dialog dialog("prueba");
        const QRect place = dialog.Control(4011)->geometry();
        auto* view = new QTableView;
        // The replacement takes over the old control's geometry, parent and id, and afterwards
        // exactly one child answers to 4011.
        QCOMPARE(dialog.Replace(4011, view), view);
        QCOMPARE(dialog.Control(4011), view);
        QCOMPARE(view->geometry(), place);
        QCOMPARE(view->parentWidget(), dialog.Window());
        QCOMPARE(dialog.Window()->findChildren<QWidget*>("4011").size(), 1);
    }

    // A busy screen acts on none of its own input, but repaints and lets the pass drive it.
    void busyScreenIgnoresInputButRepaints()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        kit::Dialog dialog("prueba");
        int actions = 0;
        dialog.OnClick(4003, [&] { ++actions; });
        QString value;
        dialog.Field(4001)->BindText(value);
        PaintCounter painter;
        dialog.Label(4009)->installEventFilter(&painter);

        desk.QueueDialog("prueba", [&](kit::Dialog& d) {
            Activate(d.Window());
            d.Field(4001)->setFocus();
            {
                // A busy screen started from a single field makes its whole window busy, so the
                // window and other buttons also report IsBusy.
                kit::BusyScreen busy(d.Field(4002));
                QVERIFY(kit::IsBusy(d.Window()));
                QVERIFY(kit::IsBusy(d.Button(4003)));
                // Mouse clicks, typing, Escape and even a call to click() are all dropped: no
                // action runs, the bound value stays empty, the dialog stays open and no click
                // sound plays.
                QTest::mouseClick(d.Button(4003), Qt::LeftButton);
                QTest::keyClicks(d.Field(4001), "abc");
                QTest::keyClick(d.Window(), Qt::Key_Escape);
                d.Button(4003)->click(); // even a programmatic press is not acted on
                QCOMPARE(actions, 0);
                QCOMPARE(value, QString());
                QVERIFY(d.IsOpen());
                QCOMPARE(desk.Clicks(), 0);

                // The pass: progress, repaint, its own boxes.
                const int paintsBefore = painter.paints;
                d.Meter(4008)->setRange(0, 10);
                d.Meter(4008)->setValue(4);
                d.Label(4009)->setText("paso 4");
                d.Label(4009)->repaint();
                // ProcessPendingMessages lets the repaint, the meter value and the new label text
                // through while the window is still busy.
                kit::ProcessPendingMessages();
                QVERIFY(painter.paints > paintsBefore);
                QCOMPARE(d.Meter(4008)->value(), 4);
                // A box shown during the pass still appears, and the desk records it as the test's
                // only box.
                kit::ShowInformation("fin del paso");
            }
            // Once the busy screen's scope ends, the same click and typing take effect: one action
            // runs and the value becomes "abc".
            QVERIFY(!kit::IsBusy(d.Window()));
            QTest::mouseClick(d.Button(4003), Qt::LeftButton);
            QTest::keyClicks(d.Field(4001), "abc");
        });
        dialog.Run();
        QCOMPARE(actions, 1);
        QCOMPARE(value, QStringLiteral("abc"));
        QCOMPARE(desk.Boxes().size(), 1);
    }

    // The window's close box (the window system's close request) is refused while a pass runs and
    // obeyed once it has ended.
    void closeBoxIgnoredWhileBusy()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        kit::Dialog dialog("prueba");
        bool openAfterClose = false;
        desk.QueueDialog("prueba", [&](kit::Dialog& d) {
            {
                kit::BusyScreen busy(d.Window());
                QCloseEvent request; // the window manager's request comes as a spontaneous event
                QSpontaneKeyEvent::setSpontaneous(&request); // sendEvent would clear the flag
                QCoreApplication::instance()->notify(d.Window(), &request);
                QVERIFY(!request.isAccepted());
                // Pending events are handled before checking, so a deferred close would have shown
                // up here.
                kit::ProcessPendingMessages();
                openAfterClose = d.IsOpen();
            }
            // Without the busy screen, the same request closes the dialog, and Run returns 0.
            QCloseEvent request;
            QSpontaneKeyEvent::setSpontaneous(&request);
            QCoreApplication::instance()->notify(d.Window(), &request);
            QVERIFY(!d.IsOpen());
        });
        QCOMPARE(dialog.Run(), 0);
        QVERIFY(openAfterClose);
    }

    // A modal screen has no minimise box, and neither it nor its owner leaves the screen while it runs.
    void modalScreenAndOwnerStayOnScreen()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        QWidget owner;
        owner.resize(400, 300);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        kit::Dialog dialog("prueba", &owner);
        bool restored = false;
        desk.QueueDialog("prueba", [&](kit::Dialog& d) {
            QVERIFY(!(d.Window()->windowFlags() & Qt::WindowMinimizeButtonHint));
            // Minimising the owner and the dialog is undone; QTRY_VERIFY waits until both are
            // restored.
            owner.setWindowState(Qt::WindowMinimized);
            d.Window()->setWindowState(Qt::WindowMinimized);
            QTRY_VERIFY(!d.Window()->isMinimized() && !owner.isMinimized());
            restored = d.IsOpen();
        });
        dialog.Run();
        QVERIFY(restored);
    }

    void busyScreensNestAndStayPerWindow()
    {
        kit::Dialog one("prueba");
        kit::Dialog two("prueba");
        {
            // Busy screens nest: when the inner one ends, the outer one still keeps the same
            // window busy.
            kit::BusyScreen outer(one.Window());
            {
                kit::BusyScreen inner(one.Button(4003));
                QVERIFY(kit::IsBusy(one.Field(4001)));
            }
            QVERIFY(kit::IsBusy(one.Field(4001)));
            // Being busy is per window, so the second dialog's controls stay free, and IsBusy on
            // null returns false.
            QVERIFY(!kit::IsBusy(two.Field(4001)));
        }
        QVERIFY(!kit::IsBusy(one.Field(4001)));
        QVERIFY(!kit::IsBusy(nullptr));
    }

    void waitCursorThroughTheDesk()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        {
            kit::WaitCursor wait;
            {
                // Only the outermost WaitCursor changes the cursor: the nested one adds no "wait",
                // and its end restores no "arrow".
                kit::WaitCursor nested;
            }
            QCOMPARE(desk.CursorChanges(), QStringList{"wait"});
        }
        QCOMPARE(desk.CursorChanges(), (QStringList{"wait", "arrow"}));
    }

    void actionErrorsReachTheDefaultHandler()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // The current directory moves to a temporary one, so the Error.log written by the default
        // handler lands there.
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        kit::Dialog dialog("prueba");
        bool after = false;
        dialog.OnClick(4003, [&] {
            throw kit::Error("falla del botón");
            after = true;
        });
        // The error report box takes this answer. Continuing means the program is not ended, which
        // EndedWith checks.
        desk.QueueAnswer(kit::kAnswerContinue);
        // click() runs the action. Its exception stops the action before after is set and reaches
        // the default handler.
        dialog.Button(4003)->click();
        QVERIFY(!after);
        QCOMPARE(desk.Boxes().size(), 1);
        QCOMPARE(desk.Boxes().at(0).kind, kit::BoxKind::ErrorReport);
        QVERIFY(desk.Boxes().at(0).text.contains("falla del botón"));
        // The report names the dialog and the control, as "prueba: button 4003".
        QVERIFY(desk.Boxes().at(0).text.contains("prueba: button 4003"));
        QVERIFY(QFile::exists(dir.filePath("Error.log")));
        QVERIFY(!desk.EndedWith());
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform is set before QApplication loads its platform plugin, so the dialogs
    // run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialog.moc"
