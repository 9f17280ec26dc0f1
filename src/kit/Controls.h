#pragma once
// Small helpers for the controls of a template and of the main window.
#include <QColor>
#include <QFont>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QWidget;

namespace kit {

// Colours used by every screen.
inline const QColor kFocusedFieldBackground{242, 245, 253}; // the entry field that has the focus
inline const QColor kListEvenRowBackground{245, 247, 248};
inline const QColor kHeaderBlue{3, 144, 203};

// A Windows-style RGB number (red in the low byte: 13340675 = RGB(3,144,203)) as a colour.
QColor ColorFromRgbNumber(unsigned number);

// A font by face and Windows height (positive: the character cell in pixels), as the font mapper
// of kit/Fonts.h chooses it.
QFont MakeFont(const QString& face, int height, bool bold = false);

// A window of fixed size: `size` (its current size when invalid), no maximise box, not resizable.
void SetFixedWindowSize(QWidget* window, const QSize& size = {});

// Text and background colours of any control; an invalid background leaves it as it is.
// `transparent` lets the parent show through (labels).
void SetColors(QWidget* control, const QColor& text, const QColor& background = {}, bool transparent = false);

// A combo box bound to a text: shows `items`, selects the entry equal to `value` (the first when
// none is), and keeps `value` equal to the chosen entry.
void BindChoice(QComboBox* box, QString& value, const QStringList& items);

// Radio buttons bound to a number: button i (from 1) chosen sets `value` to i; 0 shows none chosen.
// Refresh with RefreshRadios after the program changed the value.
void BindRadios(const QList<QAbstractButton*>& buttons, int& value);
void RefreshRadios(const QList<QAbstractButton*>& buttons, int value);

// A bitmap of the resource library on a button (icon scaled to the button) or a label.
void SetBitmap(QAbstractButton* button, const QString& bitmapName);
void SetBitmap(QLabel* label, const QString& bitmapName);

// A balloon tooltip; with a title it shows as a titled balloon.
void SetBalloonTip(QWidget* control, const QString& text, const QString& title = {});
struct BalloonTip {
    QString text;
    QString title;
};
BalloonTip BalloonTipOf(const QWidget* control);

// A pull-down menu item with an optional bitmap of the resource library. Menu items play no click.
// The action runs under the default error handler.
QAction* AddMenuItem(QMenu* menu, const QString& prompt, const QString& bitmapName,
                     std::function<void()> action);

} // namespace kit
