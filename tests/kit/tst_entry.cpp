// Entry fields: pictures, bound values, widths, focus-leave checks and the held-down exit button.
#include "common/QueuedInput.h"
#include "common/VentanaActiva.h"
#include "kit/Busy.h"
#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/MessageBoxes.h"
#include "kit/ResourceLibrary.h"
#include "kit/ScriptedDesk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QProgressBar>
#include <QTimer>
#include <QValidator>
#include <QtTest>

namespace {

// A shown, active "prueba" dialog (not modal), for focus tests.
struct OpenDialog {
    // The "prueba" template comes from the library loaded in initTestCase; without a loaded
    // library the kit::Dialog constructor throws kit::Error, as tst_library checks.
    kit::Dialog dialog{"prueba"};
    OpenDialog()
    {
        // Focus tests need an active window, because setFocus only makes a widget
        // QApplication::focusWidget() when its window is active, so activation is also forced
        // through QApplication below.
        dialog.Window()->show();
        dialog.Window()->activateWindow();
        QApplication::setActiveWindow(dialog.Window());
    }
    // Each focus test checks this first, so a window that never became active fails at once
    // instead of failing later with a confusing focus assertion.
    bool Ready() { return prueba::VentanaActiva(dialog.Window()); }
    // The tests use ids 4001 and 4002 as entry fields and 4003 and 4004 as buttons of the same
    // dialog.
    kit::EntryField* Field(int id) { return dialog.Field(id); }
    QAbstractButton* Button(int id) { return dialog.Button(id); }
};

// Presses the mouse on a button, lets pending work run (as between a real press and release),
// then releases it.
void PressAndRelease(QAbstractButton* button)
{
    QTest::mousePress(button, Qt::LeftButton);
    // Whatever the press queued, such as the focused field's leave check, runs here while the
    // button is still down; heldDownExitButton relies on kit::HeldDown being true at that moment.
    QCoreApplication::processEvents();
    QTest::mouseRelease(button, Qt::LeftButton);
    QCoreApplication::processEvents();
}

// Two rounds are run so that events posted while handling the first round, such as a focus move
// made by a handler, are also delivered before the test looks at the focus or the palette.
void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A check's wait that keeps the program's messages going, as the scan checks' half second does.
void WaitProcessing(int milliseconds)
{
    QEventLoop loop;
    // The timer is tied to the loop object, so quit reaches only this loop; exec returns after
    // about the given time, having delivered timers, paints and posted input meanwhile, unlike a
    // sleep.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// How the user leaves a field for a button.
enum class Leave { QueuedClick, Click, Accelerator };

} // namespace

// Needed so QTest::addColumn<Leave> and QFETCH can carry the enum through the test data table.
Q_DECLARE_METATYPE(Leave)

class EntryTest : public QObject {
    Q_OBJECT
    kit::ResourceLibrary library_{QStringLiteral(KIT_TEST_RCC)};

private slots:
    // Every dialog in these tests is built from this library, so a failed load stops the whole
    // case here.
    void initTestCase() { QVERIFY(library_.Load()); }

    void pictures_data()
    {
        // A width of 0 means SetWidth is not called; "shown" is the field's text and "value" the
        // bound string, which is padded with blanks to the width.
        QTest::addColumn<QString>("picture");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("value");
        // The width of 10 pads the bound value: "ABC1X" plus 5 blanks gives 10 characters, while
        // the field shows no padding.
        QTest::newRow("@! upper-cases") << "@!" << 10 << "abc1x" << "ABC1X" << "ABC1X     ";
        // Letters, '-' and the blank are refused; the picture's 13 positions give the width, so
        // the bound value is "12345" followed by 8 blanks.
        QTest::newRow("13 digits") << "9999999999999" << 0 << "12a34-5 " << "12345" << "12345        ";
        // Fourteen digits are typed and only the first 13 fit, so the final '1' is dropped.
        QTest::newRow("13 digits full") << "9999999999999" << 0 << "77912345678901" << "7791234567890"
                                        << "7791234567890";
        // The leading '!' position upper-cases the 'a', the 'x' is refused, and the 12 following
        // digits fill the picture: "A0001" then "00987654".
        QTest::newRow("letter and 12 digits") << "!999999999999" << 0 << "a0001x00987654" << "A000100987654"
                                              << "A000100987654";
        // Of 14 typed digits, the last three "999" do not fit the 11 positions.
        QTest::newRow("11 digits") << "99999999999" << 0 << "20123456789999" << "20123456789" << "20123456789";
        // Without a picture the typed trailing blank stays in the text, and the bound value is
        // padded to 15.
        QTest::newRow("no picture, width 15") << "" << 15 << "Clave " << "Clave " << "Clave          ";
        // With neither picture nor width, nothing is padded or cut.
        QTest::newRow("no picture, free") << "" << 0 << "libre" << "libre" << "libre";
    }

    void pictures()
    {
        QFETCH(QString, picture);
        QFETCH(int, width);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, value);
        kit::EntryField field;
        QString bound;
        // Binding comes before the picture and width here, so those calls must reshape an already
        // bound value.
        field.BindText(bound);
        if (!picture.isEmpty())
            field.SetPicture(picture);
        if (width > 0)
            field.SetWidth(width);
        QTest::keyClicks(&field, typed);
        QCOMPARE(field.text(), shown);
        QCOMPARE(bound, value);
        // Value() is expected to give the same padded string as the bound variable.
        QCOMPARE(field.Value(), value);
    }

    void pictureChangedKeepsOneValidator()
    {
        kit::EntryField field;
        QString bound;
        field.BindText(bound);
        field.SetPicture("@!");
        field.SetPicture("99999");
        field.SetPicture("9999999999999");
        // Setting a new picture replaces the previous validator instead of adding another child,
        // so three calls leave exactly one.
        QCOMPARE(field.findChildren<QValidator*>().size(), 1);
        QTest::keyClicks(&field, "12a3");
        QCOMPARE(field.text(), QStringLiteral("123")); // the last picture rules
    }

    void boundTextShownWithoutTrailingBlanks()
    {
        kit::EntryField field;
        QString bound = QStringLiteral("  12345        ");
        field.SetWidth(15);
        // SetWidth precedes BindText here, the reverse of the pictures test.
        field.BindText(bound);
        QCOMPARE(field.text(), QStringLiteral("  12345")); // leading blanks stay
        // Showing the value without its trailing blanks does not write back to the bound string.
        QCOMPARE(bound, QStringLiteral("  12345        "));
        bound = QString(15, QLatin1Char(' '));
        // Refresh re-reads the bound string after it was changed outside the field; an all-blank
        // value shows as empty text while the bound string keeps its 15 blanks.
        field.Refresh();
        QCOMPARE(field.text(), QString());
        QCOMPARE(bound.size(), 15);
    }

    void longValueCutToWidth()
    {
        kit::EntryField field;
        QString bound;
        field.BindText(bound);
        // The width is set after binding, and it still limits later text.
        field.SetWidth(4);
        field.setText("abcdef"); // the program's own text is cut too
        // "abcdef" cut to width 4 gives "abcd".
        QCOMPARE(bound, QStringLiteral("abcd"));
    }

    void replaceOnFirstKey()
    {
        OpenDialog open;
        QVERIFY(open.Ready());
        int first = 12;
        kit::EntryField* field = open.Field(4001);
        field->BindNumber(first);
        // With "@K", the first key typed after entering the field replaces the content, so "734"
        // replaces the shown "12" instead of giving "12734".
        field->SetPicture("@K 99999");
        QCOMPARE(field->text(), QStringLiteral("12"));
        field->setFocus();
        QTest::keyClicks(field, "734");
        QCOMPARE(field->text(), QStringLiteral("734"));
        QCOMPARE(first, 734);
        // Typing goes on appending: the 'x' is refused, "99" fills the five positions as 73499,
        // and the last '9' is dropped.
        QTest::keyClicks(field, "9x99"); // only five digits fit
        QCOMPARE(first, 73499);
        // A cursor key first keeps the content.
        open.Field(4002)->setFocus();
        // Leaving and re-entering the field arms the replace-on-first-key behaviour again, so the
        // End key is the first key of a fresh visit.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(first, 7349);
    }

    void passwordAndReadOnly()
    {
        kit::EntryField field;
        QString key;
        field.BindText(key);
        field.SetWidth(15);
        field.SetPassword(true);
        QCOMPARE(field.echoMode(), QLineEdit::Password);
        QTest::keyClicks(&field, "secreto");
        // Password mode hides the text but the bound value is still padded: "secreto" plus 8
        // blanks makes 15.
        QCOMPARE(key, QStringLiteral("secreto        "));

        kit::EntryField shown;
        QString gln = QStringLiteral("7790001000003");
        shown.BindText(gln);
        shown.setReadOnly(true);
        // A read-only field ignores typing, so the bound value keeps its content.
        QTest::keyClicks(&shown, "99");
        QCOMPARE(gln, QStringLiteral("7790001000003"));
    }

    void colours()
    {
        OpenDialog open;
        QVERIFY(open.Ready());
        kit::EntryField* field = open.Field(4001);
        // The arguments are the text colour and the background used while the field does not have
        // the focus.
        field->SetColors(QColor(255, 0, 0), QColor(255, 255, 224));
        open.Field(4002)->setFocus();
        // The palette is read only after Settle, so the focus-in and focus-out handling has run.
        Settle();
        QCOMPARE(field->palette().color(QPalette::Text), QColor(255, 0, 0));
        QCOMPARE(field->palette().color(QPalette::Base), QColor(255, 255, 224));
        field->setFocus();
        Settle();
        // While focused, the background switches to the shared focus colour but the text keeps its
        // own colour.
        QCOMPARE(field->palette().color(QPalette::Base), kit::kFocusedFieldBackground);
        QCOMPARE(kit::kFocusedFieldBackground, QColor(242, 245, 253));
        QCOMPARE(field->palette().color(QPalette::Text), QColor(255, 0, 0));
    }

    // The check runs when the field is about to lose the focus: false keeps it, true lets it go.
    void checkOnLeaving_data()
    {
        QTest::addColumn<bool>("accept");
        // The expected results are the same for all three ways: in every accepted row the focus
        // must reach field 4002, so Enter is also expected to move on to it.
        QTest::addColumn<int>("leaveBy"); // 0 Tab, 1 Enter, 2 click on another field
        QTest::newRow("tab refused") << false << 0;
        QTest::newRow("tab accepted") << true << 0;
        QTest::newRow("enter refused") << false << 1;
        QTest::newRow("enter accepted") << true << 1;
        QTest::newRow("click refused") << false << 2;
        QTest::newRow("click accepted") << true << 2;
    }

    void checkOnLeaving()
    {
        QFETCH(bool, accept);
        QFETCH(int, leaveBy);
        OpenDialog open;
        QVERIFY(open.Ready());
        int checks = 0;
        QString seen;
        QString value;
        kit::EntryField* field = open.Field(4001);
        field->BindText(value);
        // The lambda reads accept and value by reference, so it returns this row's answer and sees
        // the bound string as it is when the check runs.
        field->SetCheck([&] {
            ++checks;
            seen = value;
            return accept;
        });
        field->setFocus();
        QTest::keyClicks(field, "779");
        if (leaveBy == 0)
            QTest::keyClick(field, Qt::Key_Tab);
        else if (leaveBy == 1)
            QTest::keyClick(field, Qt::Key_Return);
        else
            QTest::mouseClick(open.Field(4002), Qt::LeftButton);
        Settle();
        QCOMPARE(checks, 1);
        QCOMPARE(seen, QStringLiteral("779")); // the bound value is current when the check runs
        // A refused check keeps the focus on the field; an accepted one lets it leave.
        QCOMPARE(QApplication::focusWidget() == field, !accept);
        if (accept)
            QCOMPARE(QApplication::focusWidget(), open.Field(4002));
    }

    void refusedCheckDoesNotPressTheButton()
    {
        OpenDialog open;
        QVERIFY(open.Ready());
        int actions = 0;
        open.dialog.OnClick(4003, [&] { ++actions; });
        int checks = 0;
        // ++checks > 1 refuses the first call (1 > 1 is false) and accepts the second (2 > 1).
        open.Field(4001)->SetCheck([&] { return ++checks > 1; });
        open.Field(4001)->setFocus();
        PressAndRelease(open.Button(4003));
        QCOMPARE(checks, 1);
        // The refused check drops the click entirely, so the action never runs.
        QCOMPARE(actions, 0);
        QCOMPARE(QApplication::focusWidget(), open.Field(4001));
        // The button must not be left in its pressed state after the refused press.
        QVERIFY(!open.Button(4003)->isDown());
        // The next press passes the check and acts.
        PressAndRelease(open.Button(4003));
        QCOMPARE(checks, 2);
        QCOMPARE(actions, 1);
    }

    // A check can let the focus go to the exit button while it is held down.
    void heldDownExitButton()
    {
        kit::ScriptedDesk desk;
        // Boxes shown while the scope lives go to the scripted desk, which the test counts through
        // Boxes().
        kit::DeskScope scope(desk);
        OpenDialog open;
        QVERIFY(open.Ready());
        QAbstractButton* exit = open.Button(4004);
        int closes = 0;
        int others = 0;
        open.dialog.OnClick(4004, [&] { ++closes; });
        open.dialog.OnClick(4003, [&] { ++others; });
        QList<bool> heldAtCheck;
        kit::EntryField* gtin = open.Field(4001);
        gtin->SetCheck([&] {
            // Records what HeldDown said at each check, so the order of the two presses can be
            // verified afterwards.
            heldAtCheck << kit::HeldDown(exit);
            if (kit::HeldDown(exit))
                return true;
            kit::ShowAlert("GTIN INVALIDO...", "ERROR");
            return false;
        });
        gtin->setFocus();
        PressAndRelease(open.Button(4003)); // another button: the check refuses, with its box
        QCOMPARE(others, 0);
        // One box from the refused check; the second press passes without a box, so the count
        // stays at 1.
        QCOMPARE(desk.Boxes().size(), 1);
        QCOMPARE(QApplication::focusWidget(), gtin);

        PressAndRelease(exit); // the exit button: held down, so the check lets it go
        // The first press was on the other button, so the exit button was not held; the second
        // press holds it down during the check.
        QCOMPARE(heldAtCheck, (QList<bool>{false, true}));
        QCOMPARE(closes, 1);
        QCOMPARE(desk.Boxes().size(), 1);
        QVERIFY(!kit::HeldDown(exit)); // released
        // Once released, the exit button no longer counts as held down, and a null button never
        // does.
        QVERIFY(!kit::HeldDown(nullptr));
    }

    // A check that takes its time ends before the button acts, and the button acts on the values it
    // left; a refused check drops the action and keeps the focus.
    void slowCheckEndsBeforeTheButtonActs_data()
    {
        QTest::addColumn<Leave>("leave");
        QTest::addColumn<bool>("accept");
        // Each of the three ways gets an accepted and a refused row, six rows in all.
        const QList<std::pair<const char*, Leave>> ways{
            {"queued click", Leave::QueuedClick}, {"click", Leave::Click}, {"accelerator", Leave::Accelerator}};
        for (const auto& [name, leave] : ways) {
            QTest::newRow(qPrintable(QStringLiteral("%1, accepted").arg(name))) << leave << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, refused").arg(name))) << leave << false;
        }
    }

    void slowCheckEndsBeforeTheButtonActs()
    {
        QFETCH(Leave, leave);
        QFETCH(bool, accept);
        OpenDialog open;
        QVERIFY(open.Ready());
        QString value;
        QString read; // what the check made of the text
        QStringList steps;
        kit::EntryField* field = open.Field(4001);
        field->BindText(value);
        field->SetCheck([&] {
            steps << "check";
            // The nested wait lets the event loop deliver the button's click during the check; the
            // steps list proves the action still waits until the check returns.
            WaitProcessing(300);
            // read is set only after the wait, so if the action ran during the wait, seen would
            // still be empty rather than "55554444".
            read = value.trimmed();
            steps << "checked";
            return accept;
        });
        QString seen;
        QAbstractButton* button = open.Button(4003);
        open.dialog.OnClick(4003, [&] {
            steps << "action";
            seen = read;
        }, kit::Click::Silent);
        if (leave == Leave::Accelerator)
            button->setText(QStringLiteral("&Aceptar"));
        field->setFocus();
        QTest::keyClicks(field, "55554444");
        switch (leave) {
        case Leave::QueuedClick:
            queued::Click(button);
            break;
        case Leave::Click:
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        case Leave::Accelerator:
            QTest::keyClick(field, Qt::Key_A, Qt::AltModifier);
            break;
        }
        // Polled, because with the queued click the check only starts once the event loop delivers
        // it.
        QTRY_VERIFY(steps.contains("checked"));
        if (accept) {
            QTRY_COMPARE(steps, (QStringList{"check", "checked", "action"}));
            QCOMPARE(seen, QStringLiteral("55554444"));
        } else {
            // The queue being settled with no action recorded shows the click was discarded, not
            // held back for later.
            QVERIFY(queued::Settled()); // the click was dropped, not kept for later
            QCOMPARE(steps, (QStringList{"check", "checked"}));
            QVERIFY(!button->isDown());
        }
        // Only the two click ways are expected to move the focus to the button when accepted; the
        // accelerator rows make no focus assertion.
        if (leave == Leave::QueuedClick || leave == Leave::Click)
            QCOMPARE(QApplication::focusWidget(), accept ? static_cast<QWidget*>(button) : field);
    }

    // A button that takes no focus (as the main window's bar) acts without the check.
    void buttonTakingNoFocusActsWithoutTheCheck()
    {
        OpenDialog open;
        QVERIFY(open.Ready());
        int checks = 0;
        int actions = 0;
        // ++checks < 0 is never true, so any call to the check would refuse and block the action;
        // zero checks and two actions prove it never ran.
        open.Field(4001)->SetCheck([&] { return ++checks < 0; });
        open.dialog.OnClick(4003, [&] { ++actions; }, kit::Click::Silent);
        open.Button(4003)->setFocusPolicy(Qt::NoFocus);
        open.Field(4001)->setFocus();
        // Both a direct mouse click and a queued one are tried, and each must act.
        QTest::mouseClick(open.Button(4003), Qt::LeftButton);
        queued::Click(open.Button(4003));
        QTRY_COMPARE(actions, 2);
        QCOMPARE(checks, 0);
        QCOMPARE(QApplication::focusWidget(), open.Field(4001));
    }

    // Keys and clicks that arrive while the check runs are handled after it, where the focus then is:
    // after an accepting check in the next field, after a refusing one in the field checked (the
    // click runs the check again, which refuses it). A box of the check drops what came before it.
    // The window keeps painting and its timers run meanwhile.
    void inputDuringTheCheckWaitsForIt_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("box");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<QString>("secondText");
        // Accepted: the queued "7" lands in the second field, where the Tab put the focus, and the
        // queued click acts after the check.
        QTest::newRow("accepted") << true << false << QStringList{"checked", "action"} << QString() << QStringLiteral("7");
        // Refused: the "7" lands in the first field, and the queued click runs the check again,
        // which refuses, hence two "checked" steps and no action.
        QTest::newRow("refused") << false << false << QStringList{"checked", "checked"} << QStringLiteral("7") << QString();
        // Refused with a box: the box drops the queued key and click, so only one check runs and
        // both fields stay empty.
        QTest::newRow("refused with a box") << false << true << QStringList{"checked"} << QString() << QString();
    }

    void inputDuringTheCheckWaitsForIt()
    {
        QFETCH(bool, accept);
        QFETCH(bool, box);
        QFETCH(QStringList, steps);
        QFETCH(QString, firstText);
        QFETCH(QString, secondText);
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        OpenDialog open;
        QVERIFY(open.Ready());
        QStringList done;
        open.dialog.OnClick(4003, [&] { done << "action"; }, kit::Click::Silent);
        QProgressBar* meter = open.dialog.Meter(4008);
        int paintsDuringCheck = 0;
        bool checking = false;
        // Counts paint events on the meter only while the check runs; returning false lets every
        // paint go through.
        struct PaintCounter : QObject {
            std::function<void()> onPaint;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    onPaint();
                return false;
            }
        } counter;
        counter.onPaint = [&] { paintsDuringCheck += checking ? 1 : 0; };
        meter->installEventFilter(&counter);
        kit::EntryField* first = open.Field(4001);
        kit::EntryField* second = open.Field(4002);
        first->SetCheck([&] {
            checking = true;
            // Input is queued only on the first run, so the second run, caused by the queued click
            // in the refused row, adds no more.
            if (done.isEmpty()) {
                queued::Type(QApplication::focusWidget(), QStringLiteral("7"));
                queued::Click(open.Button(4003));
                // Fires at 50 ms, inside the 300 ms wait, so meter->value() being 50 afterwards
                // shows timers run during the check.
                QTimer::singleShot(50, meter, [meter] { meter->setValue(50); });
            }
            WaitProcessing(300);
            if (box)
                kit::ShowStop("no");
            done << "checked";
            checking = false;
            return accept;
        });
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Tab);
        // The check ran synchronously inside the Tab key handling, so its first step is already
        // recorded when keyClick returns.
        QCOMPARE(done.first(), QStringLiteral("checked"));
        QCOMPARE(meter->value(), 50); // its timer ran during the check
        QVERIFY(paintsDuringCheck > 0);
        QVERIFY(queued::Settled());
        QTRY_COMPARE(done, steps);
        QCOMPARE(first->text(), firstText);
        QCOMPARE(second->text(), secondText);
        // When accepted, the queued click takes the focus to the button; when refused, it stays on
        // the first field.
        QCOMPARE(QApplication::focusWidget(), accept ? static_cast<QWidget*>(open.Button(4003)) : first);
        QVERIFY(!open.Button(4003)->isDown());
    }

    // Held down means down at the check: a click whose release came during the check's wait is not.
    void exitReleasedDuringTheWaitIsNotHeldDown()
    {
        OpenDialog open;
        QVERIFY(open.Ready());
        QAbstractButton* exit = open.Button(4004);
        int closes = 0;
        open.dialog.OnClick(4004, [&] { ++closes; }, kit::Click::Silent);
        // The middle of the button in its own coordinates; mapToGlobal gives the matching screen
        // position for the event.
        const QPointF at(exit->width() / 2.0, exit->height() / 2.0);
        const auto post = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            // postEvent takes ownership of the event, and it is only delivered by the event loop,
            // not at this call.
            QCoreApplication::postEvent(exit, new QMouseEvent(type, at, exit->mapToGlobal(at), Qt::LeftButton, buttons,
                                                              Qt::NoModifier));
        };
        bool letGo = true; // the user lets the mouse up while the check waits
        QList<bool> heldAtCheck;
        kit::EntryField* gtin = open.Field(4001);
        gtin->SetCheck([&] {
            if (letGo)
                post(QEvent::MouseButtonRelease, Qt::NoButton);
            WaitProcessing(200);
            heldAtCheck << kit::HeldDown(exit);
            return kit::HeldDown(exit);
        });
        gtin->setFocus();
        post(QEvent::MouseButtonPress, Qt::LeftButton);
        // Polled, since the posted press only reaches the button, and so triggers the check, once
        // the event loop runs.
        QTRY_COMPARE(heldAtCheck.size(), 1);
        QVERIFY(queued::Settled());
        QCOMPARE(heldAtCheck, QList<bool>{false});
        QCOMPARE(closes, 0);
        QCOMPARE(QApplication::focusWidget(), gtin);
        QVERIFY(!exit->isDown());

        // Held through the wait: the check lets the user out.
        letGo = false;
        QTest::mousePress(exit, Qt::LeftButton);
        // mousePress is delivered synchronously, so the check has already run and recorded true
        // before the release.
        QCOMPARE(heldAtCheck, (QList<bool>{false, true}));
        QTest::mouseRelease(exit, Qt::LeftButton);
        // Polled, since the action on release may be delivered through the event loop.
        QTRY_COMPARE(closes, 1);
    }

    void refocusRunsNoOtherCheck()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        OpenDialog open;
        QVERIFY(open.Ready());
        int firstChecks = 0;
        int secondChecks = 0;
        open.Field(4001)->SetCheck([&] {
            ++firstChecks;
            // The box comes from the first field's check; refusing sends the focus back to field
            // 4001.
            kit::ShowStop("no");
            return false;
        });
        open.Field(4002)->SetCheck([&] {
            ++secondChecks;
            return false;
        });
        open.Field(4001)->setFocus();
        QTest::keyClick(open.Field(4001), Qt::Key_Tab);
        Settle();
        QCOMPARE(firstChecks, 1);
        // Field 4002's check, which would also refuse, does not run while the focus returns to
        // 4001.
        QCOMPARE(secondChecks, 0);
        QCOMPARE(QApplication::focusWidget(), open.Field(4001));
        // Only the first check's box was shown, none from a second check.
        QCOMPARE(desk.Boxes().size(), 1);
    }

    void noCheckWhenBusyOrClosing()
    {
        OpenDialog open;
        QVERIFY(open.Ready());
        int checks = 0;
        open.Field(4001)->SetCheck([&] {
            ++checks;
            return false;
        });
        open.Field(4001)->setFocus();
        {
            // While the busy screen exists, focus moves run no leave check.
            kit::BusyScreen busy(open.dialog.Window());
            open.Field(4002)->setFocus(); // the pass moves the focus itself
            Settle();
        }
        QCOMPARE(checks, 0);
        // After the busy screen ends, the focus stays where it was moved, with no check run late.
        QCOMPARE(QApplication::focusWidget(), open.Field(4002));

        open.Field(4001)->setFocus();
        Settle();
        // Closing the dialog while field 4001 has the focus must not run its check either.
        open.dialog.Close(0);
        Settle();
        QCOMPARE(checks, 0);
    }

    void runCheckDirectly()
    {
        kit::EntryField field;
        // With no check set, RunCheck accepts.
        QVERIFY(field.RunCheck()); // no check: accepted
        field.SetCheck([] { return false; });
        QVERIFY(!field.RunCheck());
    }
};

int main(int argc, char** argv)
{
    // Set before the QApplication is built, because the platform plugin is chosen at construction;
    // offscreen lets the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    EntryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_entry.moc"
