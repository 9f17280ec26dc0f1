// Entry fields: pictures, bound values, widths, focus-leave checks and the held-down exit button.
#include "kit/Busy.h"
#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/MessageBoxes.h"
#include "kit/ResourceLibrary.h"
#include "kit/ScriptedDesk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QValidator>
#include <QtTest>

namespace {

// A shown, active "prueba" dialog (not modal), for focus tests.
struct OpenDialog {
    kit::Dialog dialog{"prueba"};
    OpenDialog()
    {
        dialog.Window()->show();
        dialog.Window()->activateWindow();
        QApplication::setActiveWindow(dialog.Window());
    }
    bool Ready() { return QTest::qWaitForWindowActive(dialog.Window()); }
    kit::EntryField* Field(int id) { return dialog.Field(id); }
    QAbstractButton* Button(int id) { return dialog.Button(id); }
};

// Presses the mouse on a button, lets pending work run (as between a real press and release),
// then releases it.
void PressAndRelease(QAbstractButton* button)
{
    QTest::mousePress(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    QTest::mouseRelease(button, Qt::LeftButton);
    QCoreApplication::processEvents();
}

void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class EntryTest : public QObject {
    Q_OBJECT
    kit::ResourceLibrary library_{QStringLiteral(KIT_TEST_RCC)};

private slots:
    void initTestCase() { QVERIFY(library_.Load()); }

    void pictures_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("value");
        QTest::newRow("@! upper-cases") << "@!" << 10 << "abc1x" << "ABC1X" << "ABC1X     ";
        QTest::newRow("13 digits") << "9999999999999" << 0 << "12a34-5 " << "12345" << "12345        ";
        QTest::newRow("13 digits full") << "9999999999999" << 0 << "77912345678901" << "7791234567890"
                                        << "7791234567890";
        QTest::newRow("letter and 12 digits") << "!999999999999" << 0 << "a0001x00987654" << "A000100987654"
                                              << "A000100987654";
        QTest::newRow("11 digits") << "99999999999" << 0 << "20123456789999" << "20123456789" << "20123456789";
        QTest::newRow("no picture, width 15") << "" << 15 << "Clave " << "Clave " << "Clave          ";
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
        field.BindText(bound);
        if (!picture.isEmpty())
            field.SetPicture(picture);
        if (width > 0)
            field.SetWidth(width);
        QTest::keyClicks(&field, typed);
        QCOMPARE(field.text(), shown);
        QCOMPARE(bound, value);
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
        QCOMPARE(field.findChildren<QValidator*>().size(), 1);
        QTest::keyClicks(&field, "12a3");
        QCOMPARE(field.text(), QStringLiteral("123")); // the last picture rules
    }

    void boundTextShownWithoutTrailingBlanks()
    {
        kit::EntryField field;
        QString bound = QStringLiteral("  12345        ");
        field.SetWidth(15);
        field.BindText(bound);
        QCOMPARE(field.text(), QStringLiteral("  12345")); // leading blanks stay
        QCOMPARE(bound, QStringLiteral("  12345        "));
        bound = QString(15, QLatin1Char(' '));
        field.Refresh();
        QCOMPARE(field.text(), QString());
        QCOMPARE(bound.size(), 15);
    }

    void longValueCutToWidth()
    {
        kit::EntryField field;
        QString bound;
        field.BindText(bound);
        field.SetWidth(4);
        field.setText("abcdef"); // the program's own text is cut too
        QCOMPARE(bound, QStringLiteral("abcd"));
    }

    void replaceOnFirstKey()
    {
        OpenDialog open;
        QVERIFY(open.Ready());
        int first = 12;
        kit::EntryField* field = open.Field(4001);
        field->BindNumber(first);
        field->SetPicture("@K 99999");
        QCOMPARE(field->text(), QStringLiteral("12"));
        field->setFocus();
        QTest::keyClicks(field, "734");
        QCOMPARE(field->text(), QStringLiteral("734"));
        QCOMPARE(first, 734);
        QTest::keyClicks(field, "9x99"); // only five digits fit
        QCOMPARE(first, 73499);
        // A cursor key first keeps the content.
        open.Field(4002)->setFocus();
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
        QCOMPARE(key, QStringLiteral("secreto        "));

        kit::EntryField shown;
        QString gln = QStringLiteral("7790001000003");
        shown.BindText(gln);
        shown.setReadOnly(true);
        QTest::keyClicks(&shown, "99");
        QCOMPARE(gln, QStringLiteral("7790001000003"));
    }

    void colours()
    {
        OpenDialog open;
        QVERIFY(open.Ready());
        kit::EntryField* field = open.Field(4001);
        field->SetColors(QColor(255, 0, 0), QColor(255, 255, 224));
        open.Field(4002)->setFocus();
        Settle();
        QCOMPARE(field->palette().color(QPalette::Text), QColor(255, 0, 0));
        QCOMPARE(field->palette().color(QPalette::Base), QColor(255, 255, 224));
        field->setFocus();
        Settle();
        QCOMPARE(field->palette().color(QPalette::Base), kit::kFocusedFieldBackground);
        QCOMPARE(kit::kFocusedFieldBackground, QColor(242, 245, 253));
        QCOMPARE(field->palette().color(QPalette::Text), QColor(255, 0, 0));
    }

    // The check runs when the field is about to lose the focus: false keeps it, true lets it go.
    void checkOnLeaving_data()
    {
        QTest::addColumn<bool>("accept");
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
        open.Field(4001)->SetCheck([&] { return ++checks > 1; });
        open.Field(4001)->setFocus();
        PressAndRelease(open.Button(4003));
        QCOMPARE(checks, 1);
        QCOMPARE(actions, 0);
        QCOMPARE(QApplication::focusWidget(), open.Field(4001));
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
            heldAtCheck << kit::HeldDown(exit);
            if (kit::HeldDown(exit))
                return true;
            kit::ShowAlert("GTIN INVALIDO...", "ERROR");
            return false;
        });
        gtin->setFocus();
        PressAndRelease(open.Button(4003)); // another button: the check refuses, with its box
        QCOMPARE(others, 0);
        QCOMPARE(desk.Boxes().size(), 1);
        QCOMPARE(QApplication::focusWidget(), gtin);

        PressAndRelease(exit); // the exit button: held down, so the check lets it go
        QCOMPARE(heldAtCheck, (QList<bool>{false, true}));
        QCOMPARE(closes, 1);
        QCOMPARE(desk.Boxes().size(), 1);
        QVERIFY(!kit::HeldDown(exit)); // released
        QVERIFY(!kit::HeldDown(nullptr));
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
        QCOMPARE(secondChecks, 0);
        QCOMPARE(QApplication::focusWidget(), open.Field(4001));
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
            kit::BusyScreen busy(open.dialog.Window());
            open.Field(4002)->setFocus(); // the pass moves the focus itself
            Settle();
        }
        QCOMPARE(checks, 0);
        QCOMPARE(QApplication::focusWidget(), open.Field(4002));

        open.Field(4001)->setFocus();
        Settle();
        open.dialog.Close(0);
        Settle();
        QCOMPARE(checks, 0);
    }

    void runCheckDirectly()
    {
        kit::EntryField field;
        QVERIFY(field.RunCheck()); // no check: accepted
        field.SetCheck([] { return false; });
        QVERIFY(!field.RunCheck());
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    EntryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_entry.moc"
