#pragma once
// The desk of the running program: Qt message boxes and file dialogs, the click wave, QApplication's
// beep and override cursor, std::exit.
#include "kit/Desk.h"

#include <memory>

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
    void SetWaitCursor(bool on) override;
    void EndProgram(int exitCode) override;
    void DialogOpened(Dialog& dialog) override;

private:
    std::unique_ptr<ClickPlayer> click_;
};

// "Text (*.txt)|*.txt|All (*.*)|*.*|" as Qt's name filters ("Text (*.txt);;All (*.*)").
QString QtFileFilter(const QString& pairs);

} // namespace kit
