/*
 * Test desk: every Desk call is recorded in its own list and in the shared event log, and question
 * boxes, file dialogs and template dialogs take their answer from queues. Answers and file paths
 * come first in, first out; dialog scripts are matched by template name. When nothing is queued,
 * strict mode stops the test with qFatal, otherwise a default answer is given.
 */
#include "kit/ScriptedDesk.h"

#include "kit/Dialog.h"

#include <QDialog>
#include <QtGlobal>
#include <algorithm>

namespace kit {

void ScriptedDesk::QueueAnswer(int button)
{
    answers_.push_back(button);
}

void ScriptedDesk::QueueFile(const QString& path)
{
    fileAnswers_.push_back(path);
}

void ScriptedDesk::QueueDialog(const QString& name, DialogScript script)
{
    dialogScripts_.push_back({name, std::move(script)});
}

bool ScriptedDesk::PendingScripts() const
{
    return !answers_.empty() || !fileAnswers_.empty() || !dialogScripts_.empty();
}

void ScriptedDesk::Clear()
{
    answers_.clear();
    fileAnswers_.clear();
    dialogScripts_.clear();
    boxes_.clear();
    files_.clear();
    dialogs_.clear();
    cursors_.clear();
    sounds_.clear();
    events_.clear();
    // Hooks and the strict flag survive Clear.
    clicks_ = 0;
    beeps_ = 0;
    endedWith_.reset();
}

int ScriptedDesk::ShowBox(const Box& box, QWidget*)
{
    boxes_.append(box);
    events_.append(QStringLiteral("box:") + box.title);
    // The box is already in Boxes and Events when the hook runs.
    if (boxHook_)
        boxHook_(box);
    // One-button boxes answer 1 and never take a queued answer.
    if (!IsQuestion(box.kind))
        return 1;
    // The queued number is returned as is, whatever the box kind.
    if (!answers_.empty()) {
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    if (strict_)
        qFatal("ScriptedDesk: question box with no queued answer: title \"%s\", text \"%s\"",
               qPrintable(box.title), qPrintable(box.text));
    // Non-strict defaults: No for NoYes, Continue for ErrorReport, Yes otherwise.
    switch (box.kind) {
    case BoxKind::NoYes: return kAnswerNo;
    case BoxKind::ErrorReport: return kAnswerContinue;
    default: return kAnswerYes;
    }
}

QString ScriptedDesk::AskFile(const FileRequest& request, QWidget*)
{
    files_.append(request);
    events_.append(QStringLiteral("file:") + request.title);
    if (!fileAnswers_.empty()) {
        const QString path = fileAnswers_.front();
        fileAnswers_.pop_front();
        return path;
    }
    // qFatal does not return, so the empty path is only the non-strict cancel.
    if (strict_)
        qFatal("ScriptedDesk: file dialog with no queued answer: \"%s\"", qPrintable(request.title));
    return {};
}

void ScriptedDesk::Click()
{
    ++clicks_;
    events_.append(QStringLiteral("click"));
}

void ScriptedDesk::Beep()
{
    ++beeps_;
    events_.append(QStringLiteral("beep"));
}

void ScriptedDesk::PlaySound(const QString& name)
{
    sounds_.append(name);
    events_.append(QStringLiteral("sound:") + name);
    if (soundHook_)
        soundHook_(name);
}

void ScriptedDesk::SetWaitCursor(bool on)
{
    const QString change = on ? QStringLiteral("wait") : QStringLiteral("arrow");
    cursors_.append(change);
    events_.append(change);
}

void ScriptedDesk::EndProgram(int exitCode)
{
    endedWith_ = exitCode;
    events_.append(QStringLiteral("end:%1").arg(exitCode));
}

void ScriptedDesk::DialogOpened(Dialog& dialog)
{
    QDialog* window = dialog.Window();
    // Position and size are taken at opening, before the script can move or resize the window.
    dialogs_.append({dialog.Name(), window->frameGeometry().topLeft(), window->size()});
    events_.append(QStringLiteral("dialog:") + dialog.Name());
    // The first script queued under this name is taken wherever it sits; scripts for other names
    // ahead of it stay queued.
    auto match = std::find_if(dialogScripts_.begin(), dialogScripts_.end(), [&](const QueuedDialog& queued) {
        return queued.name.compare(dialog.Name(), Qt::CaseInsensitive) == 0;
    });
    if (match == dialogScripts_.end()) {
        if (strict_)
            qFatal("ScriptedDesk: dialog \"%s\" opened with no queued script", qPrintable(dialog.Name()));
        dialog.Close(0);
        return;
    }
    // The script is moved out and its entry erased before it runs, because a dialog the script
    // opens calls DialogOpened again and changes the queue, which would leave `match` dangling.
    DialogScript script = std::move(match->script);
    dialogScripts_.erase(match);
    if (script)
        script(dialog);
    // A script that did not close the dialog leaves it to be closed with result 0.
    if (dialog.IsOpen())
        dialog.Close(0);
}

} // namespace kit
