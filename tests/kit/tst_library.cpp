// Resource library registration, look-ups, and the click sound through it.
#include "kit/ClickPlayer.h"
#include "kit/Dialog.h"
#include "kit/Guarded.h"
#include "kit/ResourceLibrary.h"
#include "kit/ScriptedDesk.h"
#include "kit/Sound.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class LibraryTest : public QObject {
    Q_OBJECT
private slots:
    // Look-ups are empty before Load and after Release; while loaded, the template is found under
    // ":/dialogs/".
    void loadsAndReleasesByFileName()
    {
        kit::ResourceLibrary library(QStringLiteral(KIT_TEST_RCC));
        QVERIFY(kit::DialogTemplatePath("prueba").isEmpty());
        QVERIFY(library.Load());
        QVERIFY(library.IsLoaded());
        QCOMPARE(kit::DialogTemplatePath("prueba"), QStringLiteral(":/dialogs/prueba.ui"));
        library.Release();
        QVERIFY(!library.IsLoaded());
        QVERIFY(kit::DialogTemplatePath("prueba").isEmpty());
    }

    void destructorReleases()
    {
        {
            kit::ResourceLibrary library(QStringLiteral(KIT_TEST_RCC));
            QVERIFY(library.Load());
            // The destructor of the library releases what Load registered, so the sound is gone
            // after the scope ends.
            QVERIFY(!kit::SoundPath("click").isEmpty());
        }
        QVERIFY(kit::SoundPath("click").isEmpty());
    }

    void missingLibraryFails_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << QString() << false << "not found";
        // A missing file gives an error text saying "not found"; a file with plain text gives "Not
        // a resource library"; both texts also contain the path.
        QTest::newRow("not a library") << "just text" << true << "Not a resource library";
    }

    void missingLibraryFails()
    {
        QFETCH(QString, content);
        QFETCH(bool, create);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("quorvane.rcc");
        if (create) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content.toUtf8());
        }
        kit::ResourceLibrary library(path);
        QVERIFY(!library.Load());
        QVERIFY(!library.IsLoaded());
        QVERIFY2(library.ErrorText().contains(expected), qPrintable(library.ErrorText()));
        QVERIFY(library.ErrorText().contains(path));
        // Nothing of it can be found, and a dialog from it is a run-time error.
        QVERIFY(kit::DialogTemplatePath("prueba").isEmpty());
        // Without a loaded library, building a dialog from the template throws kit::Error.
        QVERIFY_THROWS_EXCEPTION(kit::Error, kit::Dialog("prueba"));
    }

    void namesMatchWithoutRegardToCase()
    {
        kit::ResourceLibrary library(QStringLiteral(KIT_TEST_RCC));
        QVERIFY(library.Load());
        // Names match without regard to case: "PRUEBA" finds prueba.ui and "logo" finds Logo.png.
        QCOMPARE(kit::DialogTemplatePath("PRUEBA"), QStringLiteral(":/dialogs/prueba.ui"));
        QCOMPARE(kit::BitmapPath("logo"), QStringLiteral(":/bitmaps/Logo.png"));
        QVERIFY(!kit::Bitmap("LOGO").isNull());
        QVERIFY(kit::Bitmap("nothere").isNull());
        // An empty name gives an empty path, and a missing name a null pixmap.
        QVERIFY(kit::BitmapPath("").isEmpty());
    }

    void otherRootKeepsLibrariesApart()
    {
        kit::ResourceLibrary preview(QStringLiteral(KIT_PREVIEW_RCC));
        QVERIFY(preview.Load());
        // The preview library lives under "/preview", so a look-up without that root finds
        // nothing.
        QVERIFY(kit::DialogTemplatePath("prueba").isEmpty());
        QCOMPARE(kit::DialogTemplatePath("prueba", "/preview"), QStringLiteral(":/preview/dialogs/prueba.ui"));
        // The third argument gives the root the dialog's template is looked up under.
        kit::Dialog dialog("prueba", nullptr, "/preview");
        QVERIFY(dialog.Has(4001));
    }

    void programLibraryHoldsItsSounds()
    {
        kit::ResourceLibrary library(QStringLiteral(QV_BINARY_DIR "/quorvane.rcc"));
        QVERIFY2(library.Load(), qPrintable(library.ErrorText()));
        // A default ClickPlayer finds its click sound in the program's own library, and "tada" is
        // found as well.
        QVERIFY(kit::ClickPlayer().HasSound());
        QVERIFY(kit::ClickPlayer(QStringLiteral("tada")).HasSound());
    }

    // A sound played to its end keeps the program's events going until it ends, heard or not.
    void playToEndWaitsForTheWave()
    {
        kit::ResourceLibrary library(QStringLiteral(QV_BINARY_DIR "/quorvane.rcc"));
        QVERIFY(library.Load());
        // A sound that does not exist returns false without waiting.
        QVERIFY(!kit::ClickPlayer(QStringLiteral("nonexistent")).PlayToEnd());
        bool timerRan = false;
        QTimer::singleShot(100, [&] { timerRan = true; });
        QVERIFY(kit::ClickPlayer(QStringLiteral("tada")).PlayToEnd());
        // The 100 ms timer having run shows that events were processed while the sound played to
        // its end.
        QVERIFY(timerRan);
    }

    void clickSilentWhenMissing()
    {
        kit::ResourceLibrary library(QStringLiteral(KIT_NOSOUND_RCC));
        QVERIFY(library.Load());
        // The player is made while the library without a click sound is loaded.
        kit::ClickPlayer player;
        QVERIFY(!player.HasSound());
        QVERIFY(!player.Play()); // silence, no failure
        QVERIFY(!player.Play());

        kit::ResourceLibrary withClick(QStringLiteral(KIT_TEST_RCC));
        library.Release();
        QVERIFY(withClick.Load());
        // The same player reports the sound once the other library is loaded, so HasSound answers
        // from what is registered now, not at construction.
        QVERIFY(player.HasSound());
        // With the wave there, it plays exactly when an audio output exists.
        QCOMPARE(player.Play(), !QMediaDevices::audioOutputs().isEmpty());
    }

    // On the program's own desk, a button whose click wave is missing still does its work.
    void actionsWorkInSilenceWithoutTheClick()
    {
        kit::ResourceLibrary library(QStringLiteral(KIT_NOSOUND_RCC));
        QVERIFY(library.Load());
        QVERIFY(kit::SoundPath("click").isEmpty());
        kit::Dialog dialog("prueba");
        int actions = 0;
        dialog.OnClick(4003, [&] { ++actions; });
        // The desk is the program's own here, no ScriptedDesk, so the missing click wave is met
        // for real and both clicks must still run the action.
        dialog.Button(4003)->click();
        dialog.Button(4003)->click();
        QCOMPARE(actions, 2);
    }

    void besideProgram()
    {
        // The name is joined to the executable's directory with a '/'.
        QCOMPARE(kit::ResourceLibrary::BesideProgram("quorvane.rcc"),
                 QCoreApplication::applicationDirPath() + "/quorvane.rcc");
    }

    void soundGoesThroughTheDesk()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        QString playing;
        // The callback receives the name of each sound played to its end.
        desk.WhileSoundPlays([&](const QString& name) { playing = name; });
        kit::Sound();
        kit::Beep();
        kit::PlaySoundToEnd(QStringLiteral("tada"));
        kit::Sound();
        QCOMPARE(desk.Clicks(), 2);
        QCOMPARE(desk.Beeps(), 1);
        QCOMPARE(desk.Sounds(), QStringList{"tada"});
        QCOMPARE(playing, QStringLiteral("tada"));
        // The desk keeps every sound request in order: Sound() as a click, Beep() as a beep, and a
        // named sound as "sound:" followed by its name.
        QCOMPARE(desk.Events(), (QStringList{"click", "beep", "sound:tada", "click"}));
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LibraryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_library.moc"
