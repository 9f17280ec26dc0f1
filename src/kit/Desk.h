#pragma once
// The desk: the one seam through which the kit reaches the user for everything modal or audible
// (message boxes, file dialogs, the click, the beep and other sounds, the cursor, ending the program).
// Production runs on the real desk (Qt dialogs); tests install a ScriptedDesk (kit/ScriptedDesk.h).
// Screens never call the desk directly: they use kit/MessageBoxes.h, kit/Sound.h, kit/Busy.h.
#include <QString>
#include <QStringList>

class QWidget;
class QDialog;

namespace kit {

class Dialog;

// The kinds of message box. Each has its icon, buttons, default answer and default title:
//   Information  information icon, OK,                   "Information"
//   Alert        warning icon, OK,                       "Alert"
//   Stop         error icon, OK,                         "Stop"
//   YesNo        question icon, Yes/No, Yes default,     "Select an option"
//   NoYes        question icon, Yes/No, No default,      "Select an option"
//   Attention    warning icon, one button "&OK",         "Attention"
//   ErrorReport  the default error handler's box: Quit / Continue (kit/Guarded.h)
enum class BoxKind { Information, Alert, Stop, YesNo, NoYes, Attention, ErrorReport };

// Answers a box returns: the number of the button pressed, counted from 1.
// Yes/No boxes: 1 = Yes, 2 = No. Error report: 1 = Quit, 2 = Continue.
inline constexpr int kAnswerYes = 1;
inline constexpr int kAnswerNo = 2;
inline constexpr int kAnswerQuit = 1;
inline constexpr int kAnswerContinue = 2;

QString DefaultTitle(BoxKind kind);
bool IsQuestion(BoxKind kind); // the kinds whose answer a ScriptedDesk must have queued

struct Box {
    BoxKind kind;
    QString title; // as shown: the caller's title, or the kind's default when the caller gave none
    QString text;  // as given by the caller, "\r\n" line breaks included
};

enum class FileMode { Open, Save };

struct FileRequest {
    FileMode mode = FileMode::Open;
    QString title;
    QString filter;      // "Description (pattern)|pattern|..." pairs, as the screens write them
    QString folder;      // initial folder
    QString defaultName; // save form only
};

class Desk {
public:
    virtual ~Desk() = default;

    // Shows a modal box over `parent` (the active window when null) and returns the button number.
    virtual int ShowBox(const Box& box, QWidget* parent) = 0;
    // Asks for a file; returns the chosen path, or an empty text when the user cancelled.
    virtual QString AskFile(const FileRequest& request, QWidget* parent) = 0;
    // The click sound ("click" wave of the resource library), asynchronous, silent when missing.
    virtual void Click() = 0;
    // The system's default beep.
    virtual void Beep() = 0;
    // Plays the wave `name` of the resource library to its end (synchronously); the window repaints
    // meanwhile but takes no input. Without audio it waits the wave's length in silence.
    virtual void PlaySound(const QString& name) = 0;
    // Wait cursor on (true) or back to the arrow (false).
    virtual void SetWaitCursor(bool on) = 0;
    // Ends the program with this exit code (the default error handler's Quit).
    virtual void EndProgram(int exitCode) = 0;
    // Called by Dialog::Run once the modal dialog is on screen (its event loop is running).
    virtual void DialogOpened(Dialog& dialog) = 0;
};

// The desk in force: the one installed last by a DeskScope, else the real desk.
Desk& CurrentDesk();

// Installs a desk for the lifetime of the scope (tests), restoring the previous one afterwards.
class DeskScope {
public:
    explicit DeskScope(Desk& desk);
    ~DeskScope();
    DeskScope(const DeskScope&) = delete;
    DeskScope& operator=(const DeskScope&) = delete;

private:
    Desk* previous_;
};

} // namespace kit
