/*
 * Implements the desk with Qt. ShowBox and AskFile build a QMessageBox or QFileDialog through
 * MakeMessageBox or MakeFileDialog, owned by the active window when no parent is given, run it
 * modally and turn the result into a number or path. Each box button carries its answer number in
 * a dynamic property that AnswerOf reads back after exec. The file dialog is Qt's widget dialog,
 * adjusted after creation: a DrivePaths object parented to it relabels folders as drive-letter
 * paths, and its detail columns are resized. Sounds, the cursor and exit go straight to Qt or
 * std::exit.
 */
#include "kit/RealDesk.h"

#include "kit/ClickPlayer.h"
#include "kit/KeepOnScreen.h"
#include "kit/Translations.h"
#include "platform/Drives.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <cstdlib>

namespace kit {

namespace {

QMessageBox::Icon IconOf(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Information: return QMessageBox::Information;
    case BoxKind::Alert:
    case BoxKind::Attention: return QMessageBox::Warning;
    case BoxKind::Stop:
    case BoxKind::ErrorReport: return QMessageBox::Critical;
    case BoxKind::YesNo:
    case BoxKind::NoYes: return QMessageBox::Question;
    }
    // Reached only when kind holds a value outside the listed enumerators.
    return QMessageBox::NoIcon;
}

// Name of the dynamic property that stores each button's answer number.
const char* const kAnswer = "kitAnswer";

// Room the frame of a box takes beside its text (icon, margins), and the window manager's buttons
// and icon beside a title.
constexpr int kBoxChrome = 90;
// Only the difference to kBoxChrome is used: a title needs its own width plus 30 pixels beyond the
// box's frame.
constexpr int kTitleChrome = 120;

// The text label at least as wide as the longest line of the text and as the title needs, never
// wider than the screen allows; Qt's box wraps only what is wider than its label.
void KeepLinesWhole(QMessageBox& message, const QWidget* parent)
{
    // Looks up Qt's label by its object name; when Qt has no such child, the box keeps its own
    // sizing.
    auto* label = message.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!label || !screen)
        return;
    const QFontMetrics textMetrics(label->font());
    int longest = 0;
    // For "Total\r\nA longer line", each line is measured plus 2 pixels. The label's minimum is
    // the larger of that and the title's need, capped at the screen's available width less 90, so
    // on a 1920-pixel screen any line wider than 1830 still wraps.
    for (const QString& line : message.text().split(QLatin1Char('\n')))
        longest = std::max(longest, textMetrics.horizontalAdvance(line) + 2);
    // The title is measured in the font QApplication gives MDI title bars, made bold.
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const int forTitle = QFontMetrics(titleFont).horizontalAdvance(message.windowTitle()) + kTitleChrome - kBoxChrome;
    const int widest = screen->availableGeometry().width() - kBoxChrome;
    label->setMinimumWidth(std::min(std::max(longest, forTitle), widest));
}

// The folders of a file dialog's "look in" list and side bar as the user knows them: drive-letter
// paths ("C:\\quorvane"), the drives themselves in the side bar.
class DrivePaths : public QObject {
public:
    // Parented to the dialog, so it is deleted together with it. The side bar gets one root URL
    // per drive letter that has a root.
    DrivePaths(QFileDialog& dialog) : QObject(&dialog), drives_(platform::Drives::FromEnvironment())
    {
        QList<QUrl> roots;
        // Steps from A to Z by code point.
        for (QChar letter = QLatin1Char('A'); letter <= QLatin1Char('Z'); letter = QChar(letter.unicode() + 1))
            if (const QString root = drives_.Root(letter); !root.isEmpty())
                roots << QUrl::fromLocalFile(root);
        dialog.setSidebarUrls(roots);
        if (auto* lookIn = dialog.findChild<QComboBox*>(QStringLiteral("lookInCombo")))
            Follow(lookIn->model());
        if (auto* sideBar = dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar")))
            Follow(sideBar->model());
    }

private:
    // Qt's list of folders keeps each folder's URL under this role.
    static constexpr int kUrlRole = Qt::UserRole + 1;

    void Follow(QAbstractItemModel* model)
    {
        if (!model)
            return;
        // Relabels again after each insertion, change or reset, since the dialog rebuilds these
        // lists as the user moves between folders.
        const auto relabel = [this, model] { Relabel(model); };
        connect(model, &QAbstractItemModel::rowsInserted, this, relabel);
        connect(model, &QAbstractItemModel::dataChanged, this, relabel);
        connect(model, &QAbstractItemModel::modelReset, this, relabel);
        Relabel(model);
    }

    void Relabel(QAbstractItemModel* model)
    {
        // setData below emits dataChanged, which calls Relabel again; the flag stops that
        // recursion.
        if (relabelling_)
            return;
        relabelling_ = true;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            const QUrl url = index.data(kUrlRole).toUrl();
            if (!url.isLocalFile())
                continue;
            const QString shown = drives_.Windows(url.toLocalFile());
            // Written only when different, so an already relabelled row emits no further
            // dataChanged.
            if (index.data(Qt::DisplayRole).toString() != shown)
                model->setData(index, shown, Qt::DisplayRole);
        }
        relabelling_ = false;
    }

    platform::Drives drives_;
    bool relabelling_ = false;
};

void ShowDrivePaths(QFileDialog& dialog)
{
    // Not leaked: the QObject parent set in the constructor deletes it with the dialog.
    new DrivePaths(dialog);
}

QString ShownText(QString text)
{
    // Each "\r\n" becomes one line break; a lone "\r" is left as it is.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

// "Text (*.txt)|*.txt|All (*.*)|*.*|" splits into five parts; the pairs at 0 and 2 become "Text
// (*.txt)" and "All (*.*)", and the trailing empty part has no partner. "Docs|*.doc" becomes "Docs
// (*.doc)", and "Docs (*.x)|*.doc" becomes "Docs (*.doc)".
QString QtFileFilter(const QString& pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        const QString pattern = parts.at(i + 1).trimmed();
        // A fully empty pair, as "||" gives, adds no filter.
        if (description.isEmpty() && pattern.isEmpty())
            continue;
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (") + pattern + QLatin1Char(')');
        else if (!description.contains(pattern)) // the pattern Qt uses is the one in parentheses
            description = description.left(description.indexOf(QLatin1Char('('))) + QLatin1Char('(') +
                          pattern + QLatin1Char(')');
        filters << description;
    }
    return filters.join(QStringLiteral(";;"));
}

namespace {

// The detail view's size, type and date columns take the width of their Spanish titles and values;
// the name column takes the rest.
void ShowWholeColumnTitles(QFileDialog& dialog)
{
    // Found by Qt's object name; without the detail view the columns keep Qt's sizing.
    auto* detail = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!detail)
        return;
    QHeaderView* header = detail->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

} // namespace

RealDesk::RealDesk() = default;
RealDesk::~RealDesk() = default;

std::unique_ptr<QMessageBox> MakeMessageBox(const Box& box, QWidget* parent)
{
    // Translations go in before the box is built, so Qt's standard button texts appear translated.
    InstallQtTranslations();
    auto message = std::make_unique<QMessageBox>(IconOf(box.kind), box.title, ShownText(box.text),
                                                 QMessageBox::NoButton, parent);
    // Plain text, so text that looks like markup is shown literally.
    message->setTextFormat(Qt::PlainText);
    const auto numbered = [](QPushButton* button, int answer) {
        button->setProperty(kAnswer, answer);
        return button;
    };
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
    switch (box.kind) {
    case BoxKind::Information:
    case BoxKind::Alert:
    case BoxKind::Stop:
        // Answer numbers: 1 for the first button, 2 for the second.
        first = numbered(message->addButton(QMessageBox::Ok), 1);
        break;
    case BoxKind::Attention:
        first = numbered(message->addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole), 1);
        break;
    case BoxKind::YesNo:
    case BoxKind::NoYes:
        first = numbered(message->addButton(QMessageBox::Yes), 1);
        second = numbered(message->addButton(QMessageBox::No), 2);
        break;
    case BoxKind::ErrorReport:
        first = numbered(message->addButton(QStringLiteral("&Quit"), QMessageBox::RejectRole), 1);
        second = numbered(message->addButton(QStringLiteral("&Continue"), QMessageBox::AcceptRole), 2);
        break;
    }
    // NoYes makes its second button, No, the default. Only two-button boxes get an escape button,
    // which is always the second.
    message->setDefaultButton(box.kind == BoxKind::NoYes ? second : first);
    if (second)
        message->setEscapeButton(second);
    KeepLinesWhole(*message, parent);
    KeepOnScreen(message.get());
    return message;
}

int AnswerOf(const QMessageBox& message, BoxKind kind)
{
    const QAbstractButton* clicked = message.clickedButton();
    // A box closed without any button reports 0 here.
    const int answer = clicked ? clicked->property(kAnswer).toInt() : 0;
    if (answer == 2)
        return 2;
    // Answer 1 gives 1. Answer 0 also gives 1 for Information and for kinds IsQuestion accepts,
    // and 0 for the rest.
    if (answer == 1 || kind == BoxKind::Information || IsQuestion(kind))
        return 1;
    return 0; // a one-button box closed without its button
}

int RealDesk::ShowBox(const Box& box, QWidget* parent)
{
    if (!parent)
        parent = QApplication::activeWindow();
    const std::unique_ptr<QMessageBox> message = MakeMessageBox(box, parent);
    message->exec();
    return AnswerOf(*message, box.kind);
}

std::unique_ptr<QFileDialog> MakeFileDialog(const FileRequest& request, QWidget* parent)
{
    InstallQtTranslations();
    auto dialog = std::make_unique<QFileDialog>(parent, request.title, request.folder, QtFileFilter(request.filter));
    // Qt's own widget dialog is needed: the adjustments below find its children ("lookInCombo",
    // "sidebar", "treeView") by object name.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (request.mode == FileMode::Open) {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // Choosing an existing file to save over asks nothing.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        if (!request.defaultName.isEmpty())
            dialog->selectFile(request.defaultName);
    }
    ShowDrivePaths(*dialog);
    ShowWholeColumnTitles(*dialog);
    KeepOnScreen(dialog.get());
    return dialog;
}

QString RealDesk::AskFile(const FileRequest& request, QWidget* parent)
{
    if (!parent)
        parent = QApplication::activeWindow();
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(request, parent);
    // Cancelling, or accepting with nothing selected, gives an empty path.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

void RealDesk::Click()
{
    // The click player is made on the first click and reused for every later one.
    if (!click_)
        click_ = std::make_unique<ClickPlayer>();
    click_->Play();
}

void RealDesk::Beep()
{
    QApplication::beep();
}

void RealDesk::PlaySound(const QString& name)
{
    // A player made for this one sound and destroyed once PlayToEnd returns.
    ClickPlayer(name).PlayToEnd();
}

void RealDesk::SetWaitCursor(bool on)
{
    // Qt's override cursors stack, so each SetWaitCursor(true) needs its own SetWaitCursor(false).
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void RealDesk::EndProgram(int exitCode)
{
    // std::exit ends the process without unwinding the stack: local objects are not destroyed,
    // static ones are.
    std::exit(exitCode);
}

void RealDesk::DialogOpened(Dialog&) {}

} // namespace kit
