/*
 * Each box and file dialog here first calls gate::BeforeModal, then hands one request to
 * CurrentDesk() with a null parent, which leaves the choice of owner window to the desk. The box
 * functions share Show, which swaps an empty title for the kind's DefaultTitle. The two questions
 * are true only when the desk's number equals kAnswerYes. ShowAttention passes the number through
 * unchanged.
 */
#include "kit/MessageBoxes.h"

#include "kit/CheckGate.h"
#include "kit/Desk.h"

namespace kit {

namespace {
int Show(BoxKind kind, const QString& text, const QString& title)
{
    gate::BeforeModal();
    return CurrentDesk().ShowBox({kind, title.isEmpty() ? DefaultTitle(kind) : title, text}, nullptr);
}
} // namespace

void ShowInformation(const QString& text, const QString& title)
{
    Show(BoxKind::Information, text, title);
}

void ShowAlert(const QString& text, const QString& title)
{
    Show(BoxKind::Alert, text, title);
}

void ShowStop(const QString& text, const QString& title)
{
    Show(BoxKind::Stop, text, title);
}

bool AskYesNo(const QString& text, const QString& title)
{
    return Show(BoxKind::YesNo, text, title) == kAnswerYes;
}

bool AskNoYes(const QString& text, const QString& title)
{
    return Show(BoxKind::NoYes, text, title) == kAnswerYes;
}

int ShowAttention(const QString& text, const QString& title)
{
    return Show(BoxKind::Attention, text, title);
}

QString AskOpenFile(const QString& title, const QString& filter, const QString& folder)
{
    gate::BeforeModal();
    return CurrentDesk().AskFile({FileMode::Open, title, filter, folder, {}}, nullptr);
}

QString AskSaveFile(const QString& title, const QString& filter, const QString& folder, const QString& defaultName)
{
    gate::BeforeModal();
    return CurrentDesk().AskFile({FileMode::Save, title, filter, folder, defaultName}, nullptr);
}

} // namespace kit
