/*
 * Helpers the screens use to set up Qt controls: colours, fonts, fixed window sizes, resource
 * bitmaps, tooltips and menu items, plus two-way bindings of combo boxes and radio groups to
 * variables the caller owns. A binding keeps the address of the caller's variable inside a
 * connection owned by the control, so the variable must outlive the control. A balloon tip stores
 * its text and title as dynamic properties next to the rendered tooltip, which is how BalloonTipOf
 * reads them back. Menu actions run through RunHandled.
 */
#include "kit/Controls.h"

#include "kit/Fonts.h"
#include "kit/Guarded.h"
#include "kit/ResourceLibrary.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace kit {

namespace {
// Dynamic property names written by SetBalloonTip and read back by BalloonTipOf.
const char* const kTipText = "kitTipText";
const char* const kTipTitle = "kitTipTitle";
} // namespace

QColor ColorFromRgbNumber(unsigned number)
{
    // Red sits in the low byte, so 0x0000FF gives pure red and 0xFF0000 gives pure blue.
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

QFont MakeFont(const QString& face, int height, bool bold)
{
    return ChooseFont(face, height, bold).font;
}

void SetFixedWindowSize(QWidget* window, const QSize& size)
{
    // Changing window flags hides a shown window, so the flag is touched only when it is actually
    // set.
    if (window->windowFlags() & Qt::WindowMaximizeButtonHint)
        window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    window->setFixedSize(size.isValid() ? size : window->size());
}

void SetColors(QWidget* control, const QColor& text, const QColor& background, bool transparent)
{
    QPalette colours = control->palette();
    // The text colour goes to all three text roles, so labels, entry fields and buttons all pick
    // it up.
    if (text.isValid()) {
        colours.setColor(QPalette::WindowText, text);
        colours.setColor(QPalette::Text, text);
        colours.setColor(QPalette::ButtonText, text);
    }
    // A widget paints its Window role only with autoFillBackground, so without it the background
    // colour would not show.
    if (background.isValid() && !transparent) {
        colours.setColor(QPalette::Window, background);
        colours.setColor(QPalette::Base, background);
        colours.setColor(QPalette::Button, background);
        control->setAutoFillBackground(true);
    }
    // Transparency takes precedence over any background colour: the background roles are left
    // untouched and the parent paints through.
    if (transparent)
        control->setAutoFillBackground(false);
    control->setPalette(colours);
}

void BindChoice(QComboBox* box, QString& value, const QStringList& items)
{
    // Blocking signals keeps handlers already connected to the box from seeing the intermediate
    // texts produced by clear and addItems.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    const int index = static_cast<int>(items.indexOf(value));
    // With items A, B, C: the value B selects index 1; the value Z selects A, and the value
    // becomes A; with no items, the index is -1 and the value becomes empty.
    box->setCurrentIndex(index >= 0 ? index : (items.isEmpty() ? -1 : 0));
    value = box->currentText();
    QString* bound = &value;
    // The closure holds the address of `value`, so that variable must stay alive for as long as
    // the box does.
    QObject::connect(box, &QComboBox::currentTextChanged, box, [bound](const QString& text) { *bound = text; });
}

void BindRadios(const QList<QAbstractButton*>& buttons, int& value)
{
    RefreshRadios(buttons, value);
    int* bound = &value;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // Numbers count from 1 so that 0 can mean none chosen; unchecking a button leaves the
        // value alone, and the newly checked button sets it.
        const int number = static_cast<int>(i) + 1;
        QObject::connect(buttons.at(i), &QAbstractButton::toggled, buttons.at(i), [bound, number](bool on) {
            if (on)
                *bound = number;
        });
    }
}

void RefreshRadios(const QList<QAbstractButton*>& buttons, int value)
{
    // Auto-exclusive buttons cannot show "none chosen" while one of them is checked.
    for (QAbstractButton* button : buttons) {
        const bool exclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        // Blocking signals keeps the clearing from firing the toggled bindings, which would
        // otherwise change the bound value.
        const QSignalBlocker block(button);
        button->setChecked(false);
        button->setAutoExclusive(exclusive);
    }
    // A value outside 1..count, such as 0, leaves every button unchecked.
    if (value >= 1 && value <= buttons.size()) {
        const QSignalBlocker block(buttons.at(value - 1));
        buttons.at(value - 1)->setChecked(true);
    }
}

void SetBitmap(QAbstractButton* button, const QString& bitmapName)
{
    const QPixmap pixmap = Bitmap(bitmapName);
    button->setIcon(QIcon(pixmap));
    // A null pixmap leaves the icon size alone; otherwise each dimension of the icon is capped at
    // the button's own.
    if (!pixmap.isNull())
        button->setIconSize(pixmap.size().boundedTo(button->size()));
    button->setProperty("kitBitmap", bitmapName);
}

void SetBitmap(QLabel* label, const QString& bitmapName)
{
    label->setPixmap(Bitmap(bitmapName));
    label->setProperty("kitBitmap", bitmapName);
}

void SetBalloonTip(QWidget* control, const QString& text, const QString& title)
{
    control->setProperty(kTipText, text);
    control->setProperty(kTipTitle, title);
    // The text is escaped before CRLF becomes <br>, so the inserted tags survive; the <p> wrapping
    // makes Qt treat the tip as rich text.
    const QString body = text.toHtmlEscaped().replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    if (title.isEmpty())
        control->setToolTip(QStringLiteral("<p>%1</p>").arg(body));
    else
        control->setToolTip(QStringLiteral("<p><b>%1</b></p><p>%2</p>").arg(title.toHtmlEscaped(), body));
}

BalloonTip BalloonTipOf(const QWidget* control)
{
    // A control that never got a balloon tip returns two empty texts.
    return {control->property(kTipText).toString(), control->property(kTipTitle).toString()};
}

QAction* AddMenuItem(QMenu* menu, const QString& prompt, const QString& bitmapName, std::function<void()> action)
{
    QAction* item = menu->addAction(prompt);
    if (!bitmapName.isEmpty())
        item->setIcon(QIcon(Bitmap(bitmapName)));
    // The prompt is copied into the closure to name the item in error reports; an empty action
    // makes the item do nothing.
    QObject::connect(item, &QAction::triggered, item, [prompt, action = std::move(action)] {
        if (action)
            RunHandled(QStringLiteral("menu item ") + prompt, action);
    });
    return item;
}

} // namespace kit
