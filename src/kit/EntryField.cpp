#include "kit/EntryField.h"

#include "kit/Busy.h"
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

    State validate(QString& input, int&) const override
    {
        if (upperAll_)
            input = input.toUpper();
        if (mask_.isEmpty())
            return Acceptable;
        if (input.size() > mask_.size())
            return Invalid;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar slot = mask_.at(i);
            if (slot == QLatin1Char('9') && !input.at(i).isDigit())
                return Invalid;
            if (slot == QLatin1Char('!'))
                input[i] = input.at(i).toUpper();
        }
        return Acceptable;
    }

private:
    QString mask_;
    bool upperAll_;
};

// Swallows the mouse release (and the moves before it) of a button whose press must not click.
class ReleaseEater : public QObject {
public:
    explicit ReleaseEater(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove)
            return true;
        if (event->type() == QEvent::MouseButtonRelease) {
            watched->removeEventFilter(this);
            deleteLater();
            return true;
        }
        return false;
    }
};

QString WithoutTrailingBlanks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

} // namespace

bool HeldDown(const QAbstractButton* button)
{
    return button && button->isDown();
}

bool HeldDownField(const EntryField* field)
{
    return field && field->pressed_;
}

EntryField::EntryField(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { StoreValue(); });
}

EntryField::~EntryField() = default;

void EntryField::BindText(QString& value)
{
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

void EntryField::SetPicture(const QString& picture)
{
    picture_ = picture;
    upper_ = false;
    replaceOnFirstKey_ = false;
    mask_.clear();
    QString rest = picture;
    if (rest.startsWith(QLatin1Char('@'))) {
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        const QString functions = rest.mid(1, blank < 0 ? -1 : blank - 1).toUpper();
        upper_ = functions.contains(QLatin1Char('!'));
        replaceOnFirstKey_ = functions.contains(QLatin1Char('K'));
        rest = blank < 0 ? QString() : rest.mid(blank + 1);
    }
    mask_ = rest;
    const QValidator* previous = validator();
    setValidator(new PictureValidator(mask_, upper_, this));
    if (previous && previous->parent() == this)
        delete previous;
    if (!mask_.isEmpty())
        SetWidth(static_cast<int>(mask_.size()));
    firstKey_ = replaceOnFirstKey_ && hasFocus();
    Refresh();
}

void EntryField::SetWidth(int characters)
{
    width_ = characters;
    setMaxLength(characters > 0 ? characters : 32767);
}

void EntryField::SetPassword(bool hidden)
{
    setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
}

void EntryField::SetCheck(std::function<bool()> check)
{
    check_ = std::move(check);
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
    const QString shown = text_ ? WithoutTrailingBlanks(*text_) : QString::number(*number_);
    const QSignalBlocker block(this);
    setText(shown);
}

QString EntryField::Value() const
{
    if (number_)
        return QString::number(*number_);
    if (text_)
        return *text_;
    return text();
}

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
    firstKey_ = replaceOnFirstKey_;
    ApplyPalette(true);
}

void EntryField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    ApplyPalette(false);
    if (!check_ || checking_ || RefocusDepth() > 0)
        return;
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    // The button the mouse went down on gets its press first, so that the check sees it held down.
    QMetaObject::invokeMethod(this, &EntryField::CheckAfterFocusLeft, Qt::QueuedConnection);
}

void EntryField::CheckAfterFocusLeft()
{
    QWidget* now = QApplication::focusWidget();
    if (now == this || !now || now->window() != window() || !window()->isVisible() || IsBusy(this))
        return;
    if (RunCheck())
        return;
    if (auto* button = qobject_cast<QAbstractButton*>(now); button && button->isDown()) {
        button->setDown(false);
        button->installEventFilter(new ReleaseEater(button));
    }
    ++RefocusDepth();
    setFocus(Qt::OtherFocusReason);
    --RefocusDepth();
}

bool EntryField::RunCheck()
{
    if (!check_ || checking_)
        return true;
    checking_ = true;
    QPointer<EntryField> alive(this);
    bool accepted = true;
    RunHandled(objectName().isEmpty() ? QStringLiteral("entry field check") : QStringLiteral("check of ") + objectName(),
               [&] { accepted = check_(); });
    if (alive)
        checking_ = false;
    return accepted;
}

void EntryField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        firstKey_ = false;
        focusNextChild();
        return;
    }
    if (firstKey_) {
        firstKey_ = false;
        if (!event->text().isEmpty() && event->text().at(0).isPrint() && !isReadOnly())
            clear();
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace kit
