// Message boxes and file dialogs through the scripted desk.
#include "kit/Desk.h"
#include "kit/MessageBoxes.h"
#include "kit/RealDesk.h"
#include "kit/ScriptedDesk.h"
#include "kit/Translations.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Lets kit::BoxKind be stored in the QVariant-backed columns of the data-driven tests and read
// back with QFETCH.
Q_DECLARE_METATYPE(kit::BoxKind)

namespace {
// Shows a box of `kind` with `title` through the kit's functions; returns the answer as a number.
int ShowKind(kit::BoxKind kind, const QString& text, const QString& title)
{
    // One-button boxes count as 1 whatever they return. Questions give 1 for true and 2 for false,
    // the numbering the data tables use. ErrorReport has no kit function here, so it falls through
    // to -1, and the default-title table leaves it out.
    switch (kind) {
    case kit::BoxKind::Information: kit::ShowInformation(text, title); return 1;
    case kit::BoxKind::Alert: kit::ShowAlert(text, title); return 1;
    case kit::BoxKind::Stop: kit::ShowStop(text, title); return 1;
    case kit::BoxKind::YesNo: return kit::AskYesNo(text, title) ? 1 : 2;
    case kit::BoxKind::NoYes: return kit::AskNoYes(text, title) ? 1 : 2;
    case kit::BoxKind::Attention: return kit::ShowAttention(text, title);
    case kit::BoxKind::ErrorReport: break;
    }
    return -1;
}
} // namespace

class BoxesTest : public QObject {
    Q_OBJECT
private slots:
    void defaultTitles_data()
    {
        QTest::addColumn<kit::BoxKind>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("information") << kit::BoxKind::Information << "Information";
        QTest::newRow("alert") << kit::BoxKind::Alert << "Alert";
        QTest::newRow("stop") << kit::BoxKind::Stop << "Stop";
        QTest::newRow("yes/no") << kit::BoxKind::YesNo << "Select an option";
        QTest::newRow("no/yes") << kit::BoxKind::NoYes << "Select an option";
        QTest::newRow("attention") << kit::BoxKind::Attention << "Attention";
    }

    void defaultTitles()
    {
        QFETCH(kit::BoxKind, kind);
        QFETCH(QString, title);
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // A question on a strict scripted desk needs a queued answer, so one is queued only for
        // question kinds; the empty title asks the kit for its default.
        if (kit::IsQuestion(kind))
            desk.QueueAnswer(kit::kAnswerYes);
        ShowKind(kind, "texto", {});
        QCOMPARE(desk.Boxes().size(), 1);
        QCOMPARE(desk.Boxes().at(0).kind, kind);
        QCOMPARE(desk.Boxes().at(0).title, title);
        QCOMPARE(desk.Boxes().at(0).text, QStringLiteral("texto"));
    }

    void ownTitleAndTextKeptAsGiven()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        kit::ShowStop("Clave de ingreso incorrecta...\r\nIngreso cancelado.", " ERROR");
        QCOMPARE(desk.Boxes().at(0).title, QStringLiteral(" ERROR"));
        QCOMPARE(desk.Boxes().at(0).text, QStringLiteral("Clave de ingreso incorrecta...\r\nIngreso cancelado."));
        // The title keeps its leading blank and the text keeps its CRLF; the event log is expected
        // to read "box:" directly followed by that title.
        QCOMPARE(desk.Events(), QStringList{"box: ERROR"});
    }

    void answers_data()
    {
        QTest::addColumn<kit::BoxKind>("kind");
        QTest::addColumn<int>("queued");
        QTest::addColumn<int>("result");
        QTest::newRow("yes/no yes") << kit::BoxKind::YesNo << kit::kAnswerYes << 1;
        QTest::newRow("yes/no no") << kit::BoxKind::YesNo << kit::kAnswerNo << 2;
        QTest::newRow("no/yes yes") << kit::BoxKind::NoYes << kit::kAnswerYes << 1;
        QTest::newRow("no/yes no") << kit::BoxKind::NoYes << kit::kAnswerNo << 2;
    }

    void answers()
    {
        QFETCH(kit::BoxKind, kind);
        QFETCH(int, queued);
        QFETCH(int, result);
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.QueueAnswer(queued);
        QCOMPARE(ShowKind(kind, "¿Seguro?", "Por favor responda..."), result);
        // No pending script left means the box took exactly the one queued answer.
        QVERIFY(!desk.PendingScripts());
    }

    void oneButtonBoxesTakeNoQueuedAnswer()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // The queued No survives the three one-button boxes and is taken only by the first
        // question, which therefore answers false.
        desk.QueueAnswer(kit::kAnswerNo);
        kit::ShowInformation("a");
        kit::ShowAlert("b");
        QCOMPARE(kit::ShowAttention("c"), 1);
        QVERIFY(desk.PendingScripts()); // still there for the next question
        QVERIFY(!kit::AskYesNo("d"));
        QVERIFY(!desk.PendingScripts());
    }

    void unscriptedQuestionsTakeTheDefaultWhenNotStrict()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // With strict off, an unscripted question takes its default button, and an unscripted file
        // dialog gives an empty path instead of stopping the program.
        desk.SetStrict(false);
        QVERIFY(kit::AskYesNo("x"));  // Yes is the default
        QVERIFY(!kit::AskNoYes("y")); // No is the default
        QVERIFY(kit::AskOpenFile("t", "f", "/").isEmpty());
    }

    void fileDialogs()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.QueueFile("/tmp/mxtraza.dbf");
        // An empty queued file plays a cancelled dialog, so the save request returns an empty
        // path; both requests are logged in call order with the arguments given.
        desk.QueueFile({});
        QCOMPARE(kit::AskOpenFile("Importar", "Archivo (mxtraza.dbf)|mxtraza.dbf|", "/srv"),
                 QStringLiteral("/tmp/mxtraza.dbf"));
        QVERIFY(kit::AskSaveFile("Exportar", "Archivos PDF (*.pdf) | *.pdf |", "/tmp", "File141226.pdf").isEmpty());
        QCOMPARE(desk.FileRequests().size(), 2);
        const kit::FileRequest open = desk.FileRequests().at(0);
        QCOMPARE(open.mode, kit::FileMode::Open);
        QCOMPARE(open.title, QStringLiteral("Importar"));
        QCOMPARE(open.filter, QStringLiteral("Archivo (mxtraza.dbf)|mxtraza.dbf|"));
        QCOMPARE(open.folder, QStringLiteral("/srv"));
        const kit::FileRequest save = desk.FileRequests().at(1);
        QCOMPARE(save.mode, kit::FileMode::Save);
        QCOMPARE(save.defaultName, QStringLiteral("File141226.pdf"));
    }

    void filterPairsBecomeQtFilters_data()
    {
        // Each pair is text|pattern|. Blanks around the parts are trimmed, and a pattern absent
        // from the text is appended in parentheses, so "Texto|*.txt|" gives "Texto (*.txt)". A
        // parenthesised part that differs from the pattern is replaced by it, and several pairs
        // are joined with Qt's ";;".
        QTest::addColumn<QString>("pairs");
        QTest::addColumn<QString>("filter");
        QTest::newRow("one") << "Archivo de Productos Dispensados (mxtraza.dbf)|mxtraza.dbf|"
                             << "Archivo de Productos Dispensados (mxtraza.dbf)";
        QTest::newRow("blanks") << "Archivos PDF (*.pdf) | *.pdf |" << "Archivos PDF (*.pdf)";
        QTest::newRow("no pattern in text") << "Texto|*.txt|" << "Texto (*.txt)";
        QTest::newRow("two") << "A (*.a)|*.a|B (*.b)|*.b|" << "A (*.a);;B (*.b)";
        QTest::newRow("pattern differs") << "Datos (x.txt)|*.txt|" << "Datos (*.txt)";
    }

    void filterPairsBecomeQtFilters()
    {
        QFETCH(QString, pairs);
        QFETCH(QString, filter);
        QCOMPARE(kit::QtFileFilter(pairs), filter);
    }

    // The real desk: icon, buttons and the answer Enter gives (the default button).
    void realDeskBoxes_data()
    {
        QTest::addColumn<kit::BoxKind>("kind");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("enterAnswer");
        QTest::newRow("information") << kit::BoxKind::Information << int(QMessageBox::Information) << QStringList{"Aceptar"} << 1;
        QTest::newRow("alert") << kit::BoxKind::Alert << int(QMessageBox::Warning) << QStringList{"Aceptar"} << 1;
        QTest::newRow("stop") << kit::BoxKind::Stop << int(QMessageBox::Critical) << QStringList{"Aceptar"} << 1;
        QTest::newRow("yes/no") << kit::BoxKind::YesNo << int(QMessageBox::Question) << QStringList{"Sí", "No"} << 1;
        QTest::newRow("no/yes") << kit::BoxKind::NoYes << int(QMessageBox::Question) << QStringList{"Sí", "No"} << 2;
        QTest::newRow("attention") << kit::BoxKind::Attention << int(QMessageBox::Warning) << QStringList{"OK"} << 1;
        QTest::newRow("error") << kit::BoxKind::ErrorReport << int(QMessageBox::Critical) << QStringList{"Quit", "Continue"} << 1;
    }

    void realDeskBoxes()
    {
        QFETCH(kit::BoxKind, kind);
        QFETCH(int, icon);
        QFETCH(QStringList, buttons);
        QFETCH(int, enterAnswer);
        kit::RealDesk desk;
        int seenIcon = -1;
        QStringList seenButtons;
        QString seenTitle;
        QString seenText;
        // ShowBox blocks in the box's own event loop. This zero-delay timer fires inside that
        // loop, once the box is the active modal widget; it reads the box, then presses Return to
        // close it.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            seenIcon = box->icon();
            seenTitle = box->windowTitle();
            seenText = box->text();
            for (QAbstractButton* button : box->buttons())
                seenButtons << button->text().remove(QLatin1Char('&'));
            QTest::keyClick(box, Qt::Key_Return);
        });
        const int answer = desk.ShowBox({kind, "Título", "uno\r\ndos"}, nullptr);
        QCOMPARE(seenIcon, icon);
        // Both lists are sorted, so the check does not depend on the order in which the style lays
        // out the buttons.
        seenButtons.sort();
        buttons.sort();
        QCOMPARE(seenButtons, buttons);
        QCOMPARE(seenTitle, QStringLiteral("Título"));
        // The CRLF given is shown as a single line break.
        QCOMPARE(seenText, QStringLiteral("uno\ndos"));
        // Return presses the default button: Yes for yes/no (1), No for no/yes (2), and Quit for
        // the error report (1).
        QCOMPARE(answer, enterAnswer);
    }

    // Enter on the focused button of a box presses that button, whichever is the default.
    void enterPressesTheFocusedButtonOfABox_data()
    {
        QTest::addColumn<kit::BoxKind>("kind");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("answer");
        QTest::newRow("information") << kit::BoxKind::Information << "Aceptar" << 1;
        QTest::newRow("alert") << kit::BoxKind::Alert << "Aceptar" << 1;
        QTest::newRow("stop") << kit::BoxKind::Stop << "Aceptar" << 1;
        QTest::newRow("attention") << kit::BoxKind::Attention << "OK" << 1;
        QTest::newRow("yes/no on No") << kit::BoxKind::YesNo << "No" << 2;
        QTest::newRow("no/yes on Yes") << kit::BoxKind::NoYes << "Sí" << 1;
        QTest::newRow("error report on Continue") << kit::BoxKind::ErrorReport << "Continue" << 2;
    }

    void enterPressesTheFocusedButtonOfABox()
    {
        QFETCH(kit::BoxKind, kind);
        QFETCH(QString, focused);
        QFETCH(int, answer);
        // MakeMessageBox builds the box without running it, so the test can show it, set the focus
        // and read clickedButton itself.
        const std::unique_ptr<QMessageBox> box = kit::MakeMessageBox({kind, "Título", "texto"}, nullptr);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QAbstractButton* target = nullptr;
        for (QAbstractButton* button : box->buttons())
            if (button->text().remove(QLatin1Char('&')) == focused)
                target = button;
        QVERIFY(target);
        // Where there are two buttons, the rows focus the one that is not the default (No on
        // yes/no, Yes on no/yes, Continue on the error report), so the answer shows that focus
        // wins over the default.
        target->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(box->clickedButton(), target);
        QCOMPARE(kit::AnswerOf(*box, kind), answer);
    }

    // The fixed lines of a box stay whole (no line is wrapped), and the box is wide enough for its title.
    void boxesKeepTheirLinesWhole_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("table not found") << " SELECCION DE ARCHIVO MXTRAZA.DBF"
            << "COMO NO SE HA ENCONTRADO EL ARCHIVO \\MELDORIX\\MXTRAZA.DBF NECESARIO PARA   \r\n"
               "REALIZAR ESTE PROCESO, UD. DEBERA UBICARLO MANUALMENTE EN SU DISCO PARA\r\nPODER CONTINUAR...";
        QTest::newRow("acceptance filter") << "ACEPTACION"
            << "Al presionar este botón se mostrarán en pantalla sólo los Productos   \r\n"
               "que necesiten ser ACEPTADOS antes de poder ser Trazados como dispensados.   \r\n"
               "Una vez Filtrado el archivo, Seleccione los productos a trazar y Presione   \r\n"
               "Nuevamente el botón para efectuar el Proceso de Aceptación.\r\n\r\n"
               "El botón de la derecha permite Deshacer el Filtro y Terminar el Proceso.";
        QTest::newRow("missing data") << " MUCHA ATENCION..."
            << "Antes de comenzar a usar el Sistema Quorvane debe ingresar   \r\n"
               "Su GLN, NRO DE USUARIO y CONTRASEÑA en la pantalla de DATOS  \r\n\r\n"
               "SI ESTOS DATOS SON INCORRECTOS NO PODRA EFECTUAR OPERACIONES DE TRAZA  ";
        QTest::newRow("short text, long title") << "CONFIRMACION DE LA RECEPCION DE TODOS LOS PRODUCTOS" << "OK";
    }

    void boxesKeepTheirLinesWhole()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        const std::unique_ptr<QMessageBox> box = kit::MakeMessageBox({kit::BoxKind::Alert, title, text}, nullptr);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        // qt_msgbox_label is the object name Qt gives the label that holds a QMessageBox's text.
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        QVERIFY(label);
        const QFontMetrics metrics(label->font());
        // Split on CRLF as the kit receives the text; an empty line between two CRLFs counts as a
        // line too, so three lines must stay under four line spacings in height.
        const QStringList lines = text.split("\r\n");
        for (const QString& line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= label->width(), qPrintable(line));
        // As many lines as the text has: none was wrapped.
        QVERIFY2(label->height() < (lines.size() + 1) * metrics.lineSpacing(),
                 qPrintable(QStringLiteral("%1 px for %2 lines").arg(label->height()).arg(lines.size())));
        // The title is measured in the bold sub-window title bar font and must fit with a 100 px
        // margin, yet the box may not be wider than the screen's available width.
        QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
        titleFont.setBold(true);
        QVERIFY(box->width() >= QFontMetrics(titleFont).horizontalAdvance(title) + 100);
        QVERIFY(box->width() <= box->screen()->availableGeometry().width());
    }

    // Qt's own texts are in Spanish: the standard buttons and the file dialogs.
    void standardButtonsInSpanish()
    {
        // Must succeed first; the button box below is built only after the translations are
        // installed.
        QVERIFY(kit::InstallQtTranslations());
        QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Ok |
                                 QDialogButtonBox::Cancel);
        QStringList texts;
        for (QAbstractButton* button : buttons.buttons())
            texts << button->text().remove(QLatin1Char('&'));
        texts.sort();
        QCOMPARE(texts, (QStringList{"Aceptar", "Cancelar", "No", "Sí"}));

        const std::unique_ptr<QFileDialog> dialog =
            kit::MakeFileDialog({kit::FileMode::Open, "Importar", "Texto (*.txt)|*.txt|", "/", {}}, nullptr);
        // The file dialog's own button box is searched for among its child widgets.
        auto* box = dialog->findChild<QDialogButtonBox*>();
        QVERIFY(box);
        QCOMPARE(box->button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
        QCOMPARE(box->button(QDialogButtonBox::Open)->text().remove(QLatin1Char('&')), QStringLiteral("Abrir"));
    }

    // Boxes and file dialogs have no minimise box; a minimise the window manager makes all the same
    // (taking the owner with it) is undone while they are shown.
    void modalWindowsStayOnScreen_data()
    {
        QTest::addColumn<bool>("fileDialog");
        QTest::newRow("message box") << false;
        QTest::newRow("file dialog") << true;
    }
    void modalWindowsStayOnScreen()
    {
        QFETCH(bool, fileDialog);
        QWidget owner;
        owner.resize(300, 200);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        std::unique_ptr<QDialog> modal;
        if (fileDialog)
            modal = kit::MakeFileDialog({kit::FileMode::Open, "Importar", "Texto (*.txt)|*.txt|", "/", {}}, &owner);
        else
            modal = kit::MakeMessageBox({kit::BoxKind::Alert, "Aviso", "texto"}, &owner);
        // Checked before the dialog is shown, so the hint comes from how the kit builds the
        // dialog.
        QVERIFY(!(modal->windowFlags() & Qt::WindowMinimizeButtonHint));
        modal->show();
        QVERIFY(QTest::qWaitForWindowExposed(modal.get()));
        owner.setWindowState(Qt::WindowMinimized); // the window manager minimises the whole group
        modal->setWindowState(Qt::WindowMinimized);
        // QTRY_VERIFY keeps processing events until both windows are restored, or fails the test
        // when it times out.
        QTRY_VERIFY(!modal->isMinimized() && !owner.isMinimized());
        QVERIFY(modal->isVisible());
        modal->hide();
        owner.setWindowState(Qt::WindowMinimized); // with nothing modal over it, the owner may go
        // One pass of events is enough for the minimise to take effect, since nothing modal undoes
        // it now.
        QCoreApplication::processEvents();
        QVERIFY(owner.isMinimized());
    }

    // The file dialog shows its folders as drive-letter paths.
    void fileDialogsShowDriveLetters()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("quorvane"));
        QFile file(root.path() + "/quorvane/mxtraza.dbf");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The previous value is kept and put back by the scope guard, which also runs when a
        // QVERIFY returns early.
        const QByteArray previous = qgetenv("QUORVANE_DRIVES");
        // C=<root> maps drive C to the temporary root, so its quorvane folder should show as
        // C:\quorvane.
        qputenv("QUORVANE_DRIVES", ("C=" + root.path()).toUtf8());
        const auto restore = qScopeGuard([&] { qputenv("QUORVANE_DRIVES", previous); });
        const std::unique_ptr<QFileDialog> dialog = kit::MakeFileDialog(
            {kit::FileMode::Open, "Importar", "Ventas (mxtraza.dbf)|mxtraza.dbf|", root.path() + "/quorvane", {}}, nullptr);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* lookIn = dialog->findChild<QComboBox*>("lookInCombo");
        QVERIFY(lookIn);
        QTRY_COMPARE(lookIn->currentText(), QStringLiteral("C:\\quorvane"));
        // No entry of the look-in list may show the real path behind the drive.
        for (int i = 0; i < lookIn->count(); ++i)
            QVERIFY2(!lookIn->itemText(i).contains(root.path()), qPrintable(lookIn->itemText(i)));
        auto* sideBar = dialog->findChild<QAbstractItemView*>("sidebar");
        QVERIFY(sideBar);
        // The sidebar's first place is the drive root.
        QCOMPARE(sideBar->model()->index(0, 0).data().toString(), QStringLiteral("C:\\"));
    }

    // A question nobody queued an answer for stops the test program instead of hanging it.
    void unexpectedQuestionFailsLoudly_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("box") << "box" << "question box with no queued answer";
        QTest::newRow("file") << "file" << "file dialog with no queued answer";
    }

    void unexpectedQuestionFailsLoudly()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        // Runs this same executable again with KIT_UNEXPECTED set, so main shows one unscripted
        // question in a child process; a hang would show up as waitForFinished timing out after 20
        // s.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KIT_UNEXPECTED", what);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(20000));
        // Either a crash or a non-zero exit counts, and stderr must name the kind of request that
        // had no answer.
        QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
        QVERIFY2(child.readAllStandardError().contains(message.toUtf8()), qPrintable(what));
    }

    void deskScopesNest()
    {
        kit::ScriptedDesk outer;
        kit::ScriptedDesk inner;
        kit::DeskScope a(outer);
        {
            kit::DeskScope b(inner);
            kit::ShowInformation("inner");
        }
        kit::ShowInformation("outer");
        QCOMPARE(inner.Boxes().size(), 1);
        QCOMPARE(outer.Boxes().size(), 1);
        QCOMPARE(outer.Boxes().at(0).text, QStringLiteral("outer"));
        // Leaving the inner scope puts the outer desk back as current, so the second box lands in
        // outer.
        QCOMPARE(&kit::CurrentDesk(), static_cast<kit::Desk*>(&outer));
    }
};

int main(int argc, char** argv)
{
    // Set before QApplication is built, since the platform plugin is chosen at construction; the
    // child run inherits the setting through systemEnvironment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Only the child started by unexpectedQuestionFailsLoudly takes this branch; it runs no tests,
    // only the unscripted request named by the variable, on a desk left strict.
    if (const QByteArray unexpected = qgetenv("KIT_UNEXPECTED"); !unexpected.isEmpty()) {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // Any value other than box shows a file dialog instead.
        if (unexpected == "box")
            kit::AskYesNo("¿Sale?", "Por favor responda...");
        else
            kit::AskOpenFile("Importar", "*.txt|*.txt|", "/");
        return 0; // not reached
    }
    BoxesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_boxes.moc"
