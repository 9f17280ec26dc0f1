#pragma once
// Message boxes and file dialogs, modal over the active window, all through the desk.
// An empty title (or one left out) gives the kind's default title: "Information", "Alert", "Stop",
// "Select an option", "Attention". Texts and titles are shown as given; "\r\n" breaks a line.
#include <QString>

class QWidget;

namespace kit {

void ShowInformation(const QString& text, const QString& title = {});
void ShowAlert(const QString& text, const QString& title = {});   // warning icon
void ShowStop(const QString& text, const QString& title = {});    // error icon
bool AskYesNo(const QString& text, const QString& title = {});    // Yes is the default; true on Yes
bool AskNoYes(const QString& text, const QString& title = {});    // No is the default; true on Yes
int ShowAttention(const QString& text, const QString& title = {}); // one "&OK" button; its number (1)

// The common file dialog. `filter` is written as the screens give it: "Text (*.txt)|*.txt|".
// Returns the chosen path, or an empty text when cancelled. Save does not ask before replacing.
QString AskOpenFile(const QString& title, const QString& filter, const QString& folder);
QString AskSaveFile(const QString& title, const QString& filter, const QString& folder,
                    const QString& defaultName);

} // namespace kit
