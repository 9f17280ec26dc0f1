#pragma once
// The desk of the running program: Qt message boxes and file dialogs, the click wave, QApplication's
// beep and override cursor, std::exit.
#include "kit/Desk.h"

#include <memory>

class QFileDialog;
class QMessageBox;

namespace kit {

class ClickPlayer;

class RealDesk : public Desk {
public:
    RealDesk();
    ~RealDesk() override;

    int ShowBox(const Box& box, QWidget* parent) override;
    QString AskFile(const FileRequest& request, QWidget* parent) override;
    void Click() override;
    void Beep() override;
    void PlaySound(const QString& name) override;
    void SetWaitCursor(bool on) override;
    void EndProgram(int exitCode) override;
    void DialogOpened(Dialog& dialog) override;

private:
    std::unique_ptr<ClickPlayer> click_;
};

// The message box ShowBox runs for `box`: its icon, buttons, default and escape buttons, its text
// in plain lines. Each line of the text stays whole: the box widens for its longest line up to the
// width of the screen before it wraps, and for its title.
std::unique_ptr<QMessageBox> MakeMessageBox(const Box& box, QWidget* parent);
// The answer of a box made by MakeMessageBox after it closed (Desk::ShowBox's numbers).
int AnswerOf(const QMessageBox& message, BoxKind kind);

// The file dialog AskFile runs for `request`: Qt's own dialog in Spanish, its folders shown as
// drive-letter paths ("C:\\quorvane", platform/Drives.h); the chosen path is the local one.
std::unique_ptr<QFileDialog> MakeFileDialog(const FileRequest& request, QWidget* parent);

// "Text (*.txt)|*.txt|All (*.*)|*.*|" as Qt's name filters ("Text (*.txt);;All (*.*)").
QString QtFileFilter(const QString& pairs);

} // namespace kit
