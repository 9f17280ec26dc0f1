#pragma once
// A screen's dialog, made from a template of the resource library by name, its controls attached
// by numeric id (the template's objectName "4001" is control 4001).
//
//   kit::Dialog dlg("datos", mainWindow);
//   dlg.Field(4001)->BindText(cGln); dlg.Field(4001)->SetPicture("9999999999999");
//   dlg.OnClick(4005, [&] { Save(); dlg.Close(1); });           // click sound, then the action
//   dlg.OnClick(4006, [&] { dlg.Close(0); });
//   dlg.SetEnableRule(4018, [&] { return lFiltro; });
//   int result = dlg.Run(kit::Placement::ScreenCentre);
//
// Every QLineEdit of a template is a kit::EntryField. Push buttons are never "default" buttons:
// Enter in an entry field, on a radio button, check box or combo box moves to the next control;
// Enter or Space on a focused push button presses it; Tab leaves a multi-line field as any other;
// Esc and the close box close the dialog with result 0.
//
// Enable rules are re-evaluated when the dialog opens, after every button action (OnClick, Wire)
// and whenever the focus leaves a control of the dialog. Actions run under the default error
// handler and are ignored while the screen is busy (kit/Busy.h).
#include <QPoint>
#include <QPointer>
#include <QDialog>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QProgressBar;
class QWidget;

namespace kit {

class EntryField;

enum class Placement {
    AsTemplate,       // where the template and the window system put it
    MainWindowOffset, // top-left 50 px below and 57 px right of the owner window's top-left corner
    ScreenCentre,     // centred on the screen
};

enum class Click { Sound, Silent }; // whether a button plays the click before its action

class Dialog {
public:
    // Loads the template ":/dialogs/<name>.ui" (under `root` for another library). Throws kit::Error
    // when the template is missing or is not a dialog. `owner` is the window it is modal over.
    explicit Dialog(const QString& templateName, QWidget* owner = nullptr,
                    const QString& root = QStringLiteral("/"));
    ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    QString Name() const { return name_; }
    QDialog* Window() const { return window_.data(); }
    QWidget* Owner() const { return owner_; }

    // Controls by id; each throws kit::Error when the id is missing or of another class.
    bool Has(int id) const;
    QWidget* Control(int id) const;
    template <class T> T* ControlAs(int id) const;
    EntryField* Field(int id) const;
    QAbstractButton* Button(int id) const; // push, tool, radio and check buttons
    QComboBox* Combo(int id) const;
    QProgressBar* Meter(int id) const;
    QLabel* Label(int id) const;

    // Puts `replacement` in the place of control `id` (same parent, geometry, id, tab order) and
    // deletes the template's control. Returns the replacement.
    QWidget* Replace(int id, QWidget* replacement);

    // The action of a button: when the screen is not busy, the click sound (unless Silent), then the
    // action under the default error handler, then the enable rules again.
    void OnClick(int id, std::function<void()> action, Click click = Click::Sound);
    // A button's enabled state as a rule (also allowed on any control).
    void SetEnableRule(int id, std::function<bool()> rule);
    void RefreshEnableRules();
    // Runs once, when the dialog is on screen (after the enable rules).
    void OnOpen(std::function<void()> action);
    // Redisplays every entry field from its bound value (the dialog's update).
    void Update();

    // Shows the dialog modally at `placement` and returns its result (Close's value, 0 for Esc).
    // A template laid out by coordinates (no layout, no size grip) shows at its size, fixed: no
    // maximise box, not resizable.
    int Run(Placement placement = Placement::AsTemplate);
    void Close(int result = 0);
    bool IsOpen() const;

    // Where Placement::MainWindowOffset puts the top-left of a dialog owned by `mainWindow`.
    static QPoint OffsetFrom(const QWidget* mainWindow);
    // The Dialog holding `widget`, or null.
    static Dialog* Of(const QWidget* widget);

private:
    struct Rule {
        int id;
        std::function<bool()> rule;
    };
    QString name_;
    QWidget* owner_;
    QPointer<QDialog> window_;
    // The same window seen as an object: while it is being destroyed (its children going, the focus
    // moving) it is no longer a QDialog, and only this pointer may be looked at without a downcast.
    QPointer<QObject> object_;
    std::vector<Rule> rules_;
    std::function<void()> onOpen_;
    [[noreturn]] void Missing(int id, const char* what) const;
};

template <class T> T* Dialog::ControlAs(int id) const
{
    auto* typed = qobject_cast<T*>(Control(id));
    if (!typed)
        Missing(id, T::staticMetaObject.className());
    return typed;
}

// A bitmap button of a template: the resource bitmap it shows and its tooltip (a titled balloon when
// it has a title).
struct BitmapButton {
    int id;
    const char* bitmap;
    QString tip;
    QString tipTitle;
};
void SetBitmapButtons(const Dialog& dialog, std::initializer_list<BitmapButton> buttons);

// Wires a button not made by a Dialog (bars, main window) like Dialog::OnClick: ignored while its
// window is busy, the click unless Silent, the action under the default error handler, then the
// enable rules of its dialog when it has one. `where` names it in error reports.
void Wire(QAbstractButton* button, std::function<void()> action, Click click, const QString& where);

} // namespace kit
