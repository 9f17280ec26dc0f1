/*
 * Builds a screen's modal dialog from a .ui template of the resource library and gives the screens
 * access by id to its controls, button wiring and enable rules. The constructor loads the template
 * with a loader that turns line edits into EntryFields, tags the QDialog with the address of its
 * Dialog, removes default buttons and installs an Enter-key filter. Run then places the dialog,
 * fixes its size and shows it. Enable rules are stored by id and looked up again on each refresh.
 * Wire and the focus hook reach the Dialog from any widget through Of.
 */
#include "kit/Dialog.h"

#include "kit/Busy.h"
#include "kit/CheckGate.h"
#include "kit/Controls.h"
#include "kit/Desk.h"
#include "kit/EntryField.h"
#include "kit/Guarded.h"
#include "kit/KeepOnScreen.h"
#include "kit/ResourceLibrary.h"
#include "kit/Sound.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QUiLoader>

namespace kit {

namespace {

// Set on the QDialog to the address of its Dialog, and read back by Dialog::Of.
const char* const kDialogProperty = "kitDialog";

// Builds templates with our entry fields in place of plain line edits.
class TemplateLoader : public QUiLoader {
public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        // Both plain line edits and templates naming the kit class get an EntryField, so Field
        // works for either.
        if (className == QLatin1String("QLineEdit") || className == QLatin1String("kit::EntryField")) {
            auto* field = new EntryField(parent);
            field->setObjectName(name);
            return field;
        }
        return QUiLoader::createWidget(className, parent, name);
    }
};

// Enter as the screens expect it: on a focused push button it presses the button; on a radio button,
// check box or closed combo box it moves on to the next control, as Tab does (entry fields do the
// same themselves).
class EnterKey : public QObject {
public:
    explicit EnterKey(QObject* parent) : QObject(parent) {}

    void Watch(QWidget* control)
    {
        if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control))
            control->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only plain Enter or keypad Enter is handled; with Shift, Ctrl or Alt held, the key
        // passes on untouched.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        auto* control = static_cast<QWidget*>(watched);
        // While the popup is open, Enter must still pick the highlighted item, so the event is
        // left to the combo box.
        if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->view()->isVisible())
            return false;
        auto* button = qobject_cast<QAbstractButton*>(control);
        if (button && !qobject_cast<QRadioButton*>(button) && !qobject_cast<QCheckBox*>(button)) {
            if (button->isEnabled())
                button->click();
            // A disabled push button still swallows Enter, so the focus does not move.
            return true;
        }
        // Radio buttons, check boxes and closed combo boxes get a synthetic Tab, and the Enter
        // itself is consumed.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(control, &tab);
        return true;
    }
};

const char* const kEnterKeyName = "kitEnterKey";

void WatchEnter(QDialog* dialog, QWidget* control)
{
    // The filter is found by name among the dialog's direct children, where the constructor put
    // it.
    if (auto* enter = dialog->findChild<EnterKey*>(QString::fromLatin1(kEnterKeyName), Qt::FindDirectChildrenOnly))
        enter->Watch(control);
}

} // namespace

Dialog::Dialog(const QString& templateName, QWidget* owner, const QString& root)
    : name_(templateName), owner_(owner)
{
    const QString path = DialogTemplatePath(templateName, root);
    if (path.isEmpty())
        throw Error(QStringLiteral("Dialog template not found in the resource library: %1").arg(templateName));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read dialog template %1: %2").arg(path, file.errorString()));
    TemplateLoader loader;
    // The template is loaded without a parent; window_ owns it from here, and it is deleted right
    // away when its root is not a dialog.
    QWidget* loaded = loader.load(&file, nullptr);
    auto* dialog = qobject_cast<QDialog*>(loaded);
    if (!dialog) {
        delete loaded;
        throw Error(QStringLiteral("Template %1 is not a dialog: %2").arg(templateName, loader.errorString()));
    }
    // Only a font the template sets itself is changed; an inherited font keeps its hinting.
    if (dialog->testAttribute(Qt::WA_SetFont)) {
        // A template's own font is laid out in whole pixels per character, so that its columns and
        // fields hold the texts they were sized for.
        QFont font = dialog->font();
        font.setHintingPreference(QFont::PreferFullHinting);
        dialog->setFont(font);
    }
    if (owner)
        dialog->setParent(owner, dialog->windowFlags() | Qt::Dialog);
    dialog->setProperty(kDialogProperty, QVariant::fromValue(static_cast<void*>(this)));
    // With no default or auto-default buttons, Enter never presses a button that lacks the focus;
    // EnterKey handles Enter instead.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    auto* enter = new EnterKey(dialog);
    enter->setObjectName(QString::fromLatin1(kEnterKeyName));
    for (QWidget* control : dialog->findChildren<QWidget*>())
        enter->Watch(control);
    // A multi-line field takes its line breaks but, like every other control, passes Tab on.
    for (QPlainTextEdit* text : dialog->findChildren<QPlainTextEdit*>())
        text->setTabChangesFocus(true);
    for (QTextEdit* text : dialog->findChildren<QTextEdit*>())
        text->setTabChangesFocus(true);
    window_ = dialog;
    object_ = dialog;
    // The connection belongs to the dialog, so it goes away with the dialog.
    QObject::connect(qApp, &QApplication::focusChanged, dialog, [this](QWidget* old, QWidget*) {
        if (old && Of(old) == this && IsOpen())
            RefreshEnableRules();
    });
}

Dialog::~Dialog()
{
    delete window_.data();
}

bool Dialog::Has(int id) const
{
    // The lookup is recursive and by object name, the decimal id: control 4001 is the child named
    // "4001".
    return window_ && window_->findChild<QWidget*>(QString::number(id)) != nullptr;
}

QWidget* Dialog::Control(int id) const
{
    QWidget* control = window_ ? window_->findChild<QWidget*>(QString::number(id)) : nullptr;
    if (!control)
        Missing(id, "control");
    return control;
}

void Dialog::Missing(int id, const char* what) const
{
    throw Error(QStringLiteral("Dialog %1 has no %2 with id %3").arg(name_, QString::fromLatin1(what)).arg(id));
}

EntryField* Dialog::Field(int id) const
{
    return ControlAs<EntryField>(id);
}

QAbstractButton* Dialog::Button(int id) const
{
    return ControlAs<QAbstractButton>(id);
}

QComboBox* Dialog::Combo(int id) const
{
    return ControlAs<QComboBox>(id);
}

QProgressBar* Dialog::Meter(int id) const
{
    return ControlAs<QProgressBar>(id);
}

QLabel* Dialog::Label(int id) const
{
    return ControlAs<QLabel>(id);
}

QWidget* Dialog::Replace(int id, QWidget* replacement)
{
    // Control throws first when the id is absent, so nothing has been reparented by then.
    QWidget* old = Control(id);
    QWidget* parent = old->parentWidget();
    replacement->setParent(parent);
    replacement->setGeometry(old->geometry());
    // Taking over the object name keeps the id, so later lookups find the replacement.
    replacement->setObjectName(old->objectName());
    if (parent && parent->layout())
        parent->layout()->replaceWidget(old, replacement);
    // Putting the replacement right after the old control before deleting it leaves the
    // replacement in the old control's place in the focus chain.
    QWidget::setTabOrder(old, replacement);
    // isHidden is used instead of isVisible, so a control of a dialog not yet shown keeps its
    // explicit visibility.
    replacement->setVisible(!old->isHidden());
    WatchEnter(window_, replacement);
    delete old;
    return replacement;
}

void Dialog::OnClick(int id, std::function<void()> action, Click click)
{
    Wire(Button(id), std::move(action), click, QStringLiteral("%1: button %2").arg(name_).arg(id));
}

void Dialog::SetEnableRule(int id, std::function<bool()> rule)
{
    // Called only so that an unknown id throws at setup time.
    Control(id);
    rules_.push_back({id, std::move(rule)});
}

void Dialog::RefreshEnableRules()
{
    for (const Rule& rule : rules_) {
        // Looked up again each time because Replace may have swapped the control; a missing
        // control is skipped.
        QWidget* control = window_ ? window_->findChild<QWidget*>(QString::number(rule.id)) : nullptr;
        if (!control)
            continue;
        // Starting from the current state means a rule that throws leaves its control as it was.
        bool enabled = control->isEnabled();
        RunHandled(QStringLiteral("%1: enable rule of %2").arg(name_).arg(rule.id), [&] { enabled = rule.rule(); });
        control->setEnabled(enabled);
    }
}

void Dialog::OnOpen(std::function<void()> action)
{
    onOpen_ = std::move(action);
}

void Dialog::Update()
{
    if (!window_)
        return;
    for (EntryField* field : window_->findChildren<EntryField*>())
        field->Refresh();
}

QPoint Dialog::OffsetFrom(const QWidget* mainWindow)
{
    return mainWindow->frameGeometry().topLeft() + QPoint(57, 50);
}

int Dialog::Run(Placement placement)
{
    switch (placement) {
    case Placement::AsTemplate:
        break;
    case Placement::MainWindowOffset:
        // Example: an owner window whose frame is at (100,80) puts the dialog at (157,130).
        if (owner_)
            window_->move(OffsetFrom(owner_->window()));
        break;
    case Placement::ScreenCentre: {
        QScreen* screen = owner_ ? owner_->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->geometry();
            // Example: a 1920x1080 screen and a 400x300 dialog give a top-left corner of
            // (760,390).
            window_->move(area.center() - QPoint(window_->width() / 2, window_->height() / 2));
        }
        break;
    }
    }
    // A template laid out by coordinates is a dialog of fixed size.
    if (!window_->layout() && !window_->isSizeGripEnabled())
        SetFixedWindowSize(window_);
    KeepOnScreen(window_);
    RefreshEnableRules();
    gate::BeforeModal();
    // A zero-delay timer fires only once exec's event loop is running, so OnOpen and DialogOpened
    // find the dialog already on screen.
    QTimer::singleShot(0, window_, [this] {
        if (onOpen_)
            RunHandled(name_ + QStringLiteral(": opening"), onOpen_);
        CurrentDesk().DialogOpened(*this);
    });
    return window_->exec();
}

void Dialog::Close(int result)
{
    if (window_)
        window_->done(result);
}

bool Dialog::IsOpen() const
{
    const auto* dialog = qobject_cast<const QDialog*>(object_.data());
    return dialog && dialog->isVisible();
}

Dialog* Dialog::Of(const QWidget* widget)
{
    // The climb stops at the first window, so a dialog owned by another dialog never reports its
    // owner's Dialog.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kDialogProperty);
        if (value.isValid())
            return static_cast<Dialog*>(value.value<void*>());
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void Wire(QAbstractButton* button, std::function<void()> action, Click click, const QString& where)
{
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [button, action = std::move(action), click, where] {
                         // A busy window swallows the click entirely: no sound, no action and no
                         // refresh of the rules.
                         if (IsBusy(button))
                             return;
                         // The action may destroy the button together with its dialog, so the
                         // guarded pointer decides whether the rules can still be refreshed.
                         QPointer<QAbstractButton> alive(button);
                         if (click == Click::Sound)
                             Sound();
                         RunHandled(where, action);
                         if (alive)
                             if (Dialog* dialog = Dialog::Of(alive))
                                 dialog->RefreshEnableRules();
                     });
}

void SetBitmapButtons(const Dialog& dialog, std::initializer_list<BitmapButton> buttons)
{
    for (const BitmapButton& b : buttons) {
        QAbstractButton* button = dialog.Button(b.id);
        SetBitmap(button, QString::fromLatin1(b.bitmap));
        SetBalloonTip(button, b.tip, b.tipTitle);
    }
}

} // namespace kit
