#pragma once
// A desk for tests: answers come from queues, everything shown is recorded.
//
//   kit::ScriptedDesk desk;
//   kit::DeskScope scope(desk);
//   desk.QueueAnswer(kit::kAnswerNo);              // next question box answers No
//   desk.QueueFile("/tmp/x/mxtraza.dbf");          // next file dialog picks this ("" = cancel)
//   desk.QueueDialog("datos", [](kit::Dialog& d) { d.Field(4001)->setText("123"); d.Button(4005)->click(); });
//   ... run the screen ...
//   QCOMPARE(desk.Boxes().at(0).title, "ERROR");
//
// Information, alert, stop and attention boxes need no answer (they have one button).
// A question box, a file dialog or a template dialog with nothing queued for it is a test bug:
// the desk stops the test with qFatal instead of hanging (see SetStrict).
#include "kit/Desk.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <deque>
#include <functional>
#include <optional>

namespace kit {

class ScriptedDesk : public Desk {
public:
    using DialogScript = std::function<void(Dialog&)>;

    struct ShownDialog {
        QString name;     // template name
        QPoint position;  // top-left of the frame when it opened
        QSize size;
    };

    // Queues the answer (button number) of the next question box (YesNo, NoYes, ErrorReport).
    void QueueAnswer(int button);
    // Queues the result of the next file dialog; an empty path means the user cancelled.
    void QueueFile(const QString& path);
    // Queues a script for the next opening of the template `name` (case-insensitive). The script runs
    // inside the dialog's modal loop; when it returns with the dialog still open, the desk closes it
    // (result 0). An empty script only lets the dialog open and closes it.
    void QueueDialog(const QString& name, DialogScript script);

    const QList<Box>& Boxes() const { return boxes_; }
    const QList<FileRequest>& FileRequests() const { return files_; }
    const QList<ShownDialog>& Dialogs() const { return dialogs_; }
    int Clicks() const { return clicks_; }
    int Beeps() const { return beeps_; }
    // The sounds played to their end, by name, in order.
    const QStringList& Sounds() const { return sounds_; }
    // Runs while each such sound plays (the screen as the user sees it then).
    void WhileSoundPlays(std::function<void(const QString&)> hook) { soundHook_ = std::move(hook); }
    // Runs while each box shows (the screens behind it as they are then).
    void WhileBoxShows(std::function<void(const Box&)> hook) { boxHook_ = std::move(hook); }
    // Every cursor change in order: "wait" or "arrow".
    const QStringList& CursorChanges() const { return cursors_; }
    // The exit code asked of EndProgram, when it was called (the program is not ended).
    std::optional<int> EndedWith() const { return endedWith_; }
    // Sounds, boxes, file requests, dialogs and cursor changes in the order they happened, as
    // "click", "beep", "sound:<name>", "box:<title>", "file:<title>", "dialog:<name>", "wait", "arrow", "end:<code>".
    const QStringList& Events() const { return events_; }

    // Unanswered questions / file dialogs / template dialogs: strict (default) calls qFatal;
    // not strict gives the default answer (No for NoYes, Yes for YesNo, Continue, cancel, close).
    void SetStrict(bool strict) { strict_ = strict; }
    bool PendingScripts() const; // something queued was never used
    void Clear();                // forget records and queues

    int ShowBox(const Box& box, QWidget* parent) override;
    QString AskFile(const FileRequest& request, QWidget* parent) override;
    void Click() override;
    void Beep() override;
    void PlaySound(const QString& name) override;
    void SetWaitCursor(bool on) override;
    void EndProgram(int exitCode) override;
    void DialogOpened(Dialog& dialog) override;

private:
    struct QueuedDialog {
        QString name;
        DialogScript script;
    };
    std::deque<int> answers_;
    std::deque<QString> fileAnswers_;
    std::deque<QueuedDialog> dialogScripts_;
    QList<Box> boxes_;
    QList<FileRequest> files_;
    QList<ShownDialog> dialogs_;
    QStringList cursors_;
    QStringList sounds_;
    std::function<void(const QString&)> soundHook_;
    std::function<void(const Box&)> boxHook_;
    QStringList events_;
    int clicks_ = 0;
    int beeps_ = 0;
    std::optional<int> endedWith_;
    bool strict_ = true;
};

} // namespace kit
