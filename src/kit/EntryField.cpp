/*
 * A line edit that mirrors a caller-owned QString or int: every text change is written back
 * through StoreValue, and Refresh redisplays the bound value without triggering that write-back.
 * SetPicture turns a picture into a PictureValidator, a maximum width and the replace-on-first-key
 * flag. A check set with SetCheck is registered with the gate as the field's leave check, and is
 * also run from focusOutEvent and focusNextPrevChild. checking_ and RefocusDepth keep a check from
 * starting while another one runs or while the focus is being put back. The bindings are raw
 * pointers, so the bound variable must outlive the field or be rebound.
 */
#include "kit/EntryField.h"

#include "kit/Busy.h"
#include "kit/CheckGate.h"
#include "kit/Controls.h"
#include "kit/Guarded.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QValidator>

namespace kit {

namespace {

// While the kit puts the focus back into a field whose check failed, the control that had taken
// the focus for a moment must not run its own check.
int& RefocusDepth()
{
    // One counter is shared by every field, because only one field at a time puts the focus back.
    // It is a counter rather than a flag so that increments and decrements pair up.
    static int depth = 0;
    return depth;
}

// Each position of the mask takes: '9' a digit, '!' any character (letters upper-cased), anything
// else any character. `upperAll` upper-cases every letter.
class PictureValidator : public QValidator {
public:
    PictureValidator(QString mask, bool upperAll, QObject* parent)
        : QValidator(parent), mask_(std::move(mask)), upperAll_(upperAll)
    {
    }

    // The cursor position is ignored, and input is rewritten in place (upper-cased), which
    // QLineEdit then shows. Intermediate is never returned: an entry shorter than the mask is
    // Acceptable, so the mask caps the length and checks digits but never demands a full entry.
    // Example: with mask "999", "12" is Acceptable, while "12a" and "1234" are Invalid.
    State validate(QString& input, int&) const override
    {
        if (upperAll_)
            input = input.toUpper();
        if (mask_.isEmpty())
            return Acceptable;
        // This applies only when the text is longer than the mask; the maximum length that
        // SetPicture sets from the mask normally stops such input first.
        if (input.size() > mask_.size())
            return Invalid;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar slot = mask_.at(i);
            if (slot == QLatin1Char('9') && !input.at(i).isDigit())
                return Invalid;
            // Any mask character other than '9' and '!' accepts the character as typed, unless
            // upperAll_ already upper-cased it.
            if (slot == QLatin1Char('!'))
                input[i] = input.at(i).toUpper();
        }
        return Acceptable;
    }

private:
    QString mask_;
    bool upperAll_;
};

// Only spaces are stripped, not tabs: "AB  " gives "AB", and "   " gives an empty text.
QString WithoutTrailingBlanks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

} // namespace

// This is also true while the gate reports the button as pressed during a check, so a check
// started by a click sees the button the mouse went down on before Qt has delivered the press to
// it.
bool HeldDown(const QAbstractButton* button)
{
    return button && (button->isDown() || gate::PressedDuringCheck(button));
}

// pressed_ is kept by the field's own mouse handlers, because QLineEdit has no isDown.
bool HeldDownField(const EntryField* field)
{
    return field && (field->pressed_ || gate::PressedDuringCheck(field));
}

EntryField::EntryField(QWidget* parent) : QLineEdit(parent)
{
    // Every change, whether typed or set by setText outside Refresh, goes straight to the bound
    // value. Refresh blocks signals so that its own setText does not write back the trimmed text.
    connect(this, &QLineEdit::textChanged, this, [this] { StoreValue(); });
}

EntryField::~EntryField()
{
    // Removes the leave check, so the gate no longer holds a lambda that captures this field.
    gate::SetLeaveCheck(this, {});
}

void EntryField::BindText(QString& value)
{
    // A field binds one value at a time; clearing the other pointer makes StoreValue and Value use
    // only the new binding.
    number_ = nullptr;
    text_ = &value;
    Refresh();
}

void EntryField::BindNumber(int& value)
{
    text_ = nullptr;
    number_ = &value;
    Refresh();
}

// Examples: "@K 99999" gives the function "K" and the mask "99999", sets the width to 5 and makes
// the first key replace the content. "@!" sets upper_ and has no mask, so the width is left alone.
// "!999" has no '@' part, so the whole text is the mask.
void EntryField::SetPicture(const QString& picture)
{
    picture_ = picture;
    upper_ = false;
    replaceOnFirstKey_ = false;
    mask_.clear();
    QString rest = picture;
    if (rest.startsWith(QLatin1Char('@'))) {
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        // The function letters run from after '@' to the first blank, or to the end when there is
        // none. They are upper-cased, so "@k" acts like "@K".
        const QString functions = rest.mid(1, blank < 0 ? -1 : blank - 1).toUpper();
        upper_ = functions.contains(QLatin1Char('!'));
        replaceOnFirstKey_ = functions.contains(QLatin1Char('K'));
        rest = blank < 0 ? QString() : rest.mid(blank + 1);
    }
    mask_ = rest;
    // The new validator is installed first; the old one is deleted only when this field is its
    // parent.
    const QValidator* previous = validator();
    setValidator(new PictureValidator(mask_, upper_, this));
    if (previous && previous->parent() == this)
        delete previous;
    // An empty mask keeps whatever width was set before.
    if (!mask_.isEmpty())
        SetWidth(static_cast<int>(mask_.size()));
    // When the field already has the focus, first-key replacement starts now instead of waiting
    // for the next focusInEvent.
    firstKey_ = replaceOnFirstKey_ && hasFocus();
    Refresh();
}

void EntryField::SetWidth(int characters)
{
    width_ = characters;
    // 32767 is QLineEdit's default maximum length, and it is used here to mean no limit.
    setMaxLength(characters > 0 ? characters : 32767);
}

void EntryField::SetPassword(bool hidden)
{
    setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
}

void EntryField::SetCheck(std::function<bool()> check)
{
    check_ = std::move(check);
    if (!check_) {
        gate::SetLeaveCheck(this, {});
        return;
    }
    // The gate calls this before another control acts. When a check may not run now (busy screen,
    // hidden window, a check already running), the leave is allowed.
    gate::SetLeaveCheck(this, [this](QWidget* pressed) { return !MayCheckNow() || RunCheckPressed(pressed); });
}

void EntryField::SetColors(const QColor& text, const QColor& background)
{
    textColor_ = text;
    backColor_ = background;
    ApplyPalette(hasFocus());
}

void EntryField::Refresh()
{
    if (!text_ && !number_)
        return;
    // The text is shown without the blank padding that StoreValue adds; a number is shown in plain
    // decimal.
    const QString shown = text_ ? WithoutTrailingBlanks(*text_) : QString::number(*number_);
    const QSignalBlocker block(this);
    setText(shown);
}

// Reads the bound variable, not the display, so a text binding includes its padding. With no
// binding, the shown text is returned.
QString EntryField::Value() const
{
    if (number_)
        return QString::number(*number_);
    if (text_)
        return *text_;
    return text();
}

// A number binding stores toInt of the trimmed text, which is 0 for empty or non-numeric text. A
// text binding with width 5 stores "AB" as "AB   " and "ABCDEFG" as "ABCDE".
void EntryField::StoreValue()
{
    if (number_) {
        *number_ = text().trimmed().toInt();
    } else if (text_) {
        QString value = text();
        if (width_ > 0)
            value = value.left(width_).leftJustified(width_, QLatin1Char(' '));
        *text_ = value;
    }
}

void EntryField::ApplyPalette(bool focused)
{
    // The palette is rebuilt from the application palette each time. When focused, the focus
    // background replaces both the default background and backColor_.
    QPalette colours = QApplication::palette(this);
    if (textColor_.isValid())
        colours.setColor(QPalette::Text, textColor_);
    if (focused)
        colours.setColor(QPalette::Base, kFocusedFieldBackground);
    else if (backColor_.isValid())
        colours.setColor(QPalette::Base, backColor_);
    setPalette(colours);
}

void EntryField::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
    QLineEdit::mousePressEvent(event);
}

void EntryField::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed_ = false;
    QLineEdit::mouseReleaseEvent(event);
}

void EntryField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Each time the field gains the focus, first-key replacement is armed again for pictures with
    // "@K".
    firstKey_ = replaceOnFirstKey_;
    ApplyPalette(true);
}

void EntryField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    ApplyPalette(false);
    // No check runs when none is set, while one is running, while the kit is putting the focus
    // back, or when focusNextPrevChild has already checked this leave.
    if (!check_ || checking_ || RefocusDepth() > 0 || gate::LeaveChecked(this))
        return;
    // Switching to another window or opening a popup moves the focus without the user leaving the
    // field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    QWidget* now = QApplication::focusWidget();
    // The check is also skipped when there is no focus widget, when the focus went to another
    // window, when the window is hidden (closing), or when the screen is busy.
    if (!now || now->window() != window() || !window()->isVisible() || IsBusy(this))
        return;
    // A click gives the focus before the press reaches its control: the check runs now, and the
    // control the mouse went down on reads as held down meanwhile.
    const bool byClick = event->reason() == Qt::MouseFocusReason;
    const bool accepted = RunCheckPressed(byClick ? now : nullptr);
    // Tells the gate whether the click that moved the focus may go on to reach its control.
    if (byClick)
        gate::PressUnderWayChecked(window(), accepted);
    if (accepted)
        return;
    // Raising the depth makes the control that briefly had the focus skip its own check when it
    // loses the focus again at once.
    ++RefocusDepth();
    setFocus(Qt::OtherFocusReason);
    --RefocusDepth();
}

// Tab, Backtab, and Enter (through focusNextChild) arrive here before the focus moves, so the
// check runs before the next control gets the focus.
bool EntryField::focusNextPrevChild(bool next)
{
    if (!check_ || !hasFocus() || !MayCheckNow())
        return QLineEdit::focusNextPrevChild(next);
    // When the check refuses, the focus stays in the field and the key is consumed.
    if (!RunCheckPressed(nullptr))
        return true;
    if (!hasFocus())
        return true; // the check gave the focus to where the user goes on
    // The scope marks this leave as checked, so the focusOutEvent that follows does not run the
    // check a second time.
    gate::LeaveCheckedScope checked(this);
    return QLineEdit::focusNextPrevChild(next);
}

bool EntryField::MayCheckNow() const
{
    return check_ && !checking_ && RefocusDepth() == 0 && isVisible() && window()->isVisible() && !IsBusy(this);
}

bool EntryField::RunCheck()
{
    return RunCheckPressed(nullptr);
}

// pressed is the control the mouse went down on, or null for keyboard moves. Re-entry while
// checking_ is set returns true at once, so a focus move made by the check itself is not checked
// again.
bool EntryField::RunCheckPressed(QWidget* pressed)
{
    if (!check_ || checking_)
        return true;
    checking_ = true;
    // The check may close the window and delete this field; the QPointer keeps checking_ from
    // being written into a destroyed object.
    QPointer<EntryField> alive(this);
    bool accepted = true;
    gate::RunCheck(pressed, [&] {
        // An exception in the check goes to the default error handler, labelled with the object
        // name. accepted then stays true, so a check that throws lets the focus go.
        RunHandled(objectName().isEmpty() ? QStringLiteral("entry field check") : QStringLiteral("check of ") + objectName(),
                   [&] { accepted = check_(); });
        return accepted;
    });
    if (alive)
        checking_ = false;
    return accepted;
}

void EntryField::keyPressEvent(QKeyEvent* event)
{
    // Enter and Return move to the next control just as Tab does, going through focusNextPrevChild
    // and therefore through the check.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        firstKey_ = false;
        focusNextChild();
        return;
    }
    if (firstKey_) {
        firstKey_ = false;
        // Only a printable character clears the content; arrows, Backspace or modifiers just end
        // the first-key state. Example: with "@K 99999" showing "12345", focusing the field and
        // typing "7" leaves "7".
        if (!event->text().isEmpty() && event->text().at(0).isPrint() && !isReadOnly())
            clear();
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace kit
