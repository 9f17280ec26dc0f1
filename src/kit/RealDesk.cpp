#include "kit/RealDesk.h"

#include "kit/ClickPlayer.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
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
    return QMessageBox::NoIcon;
}

QString ShownText(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

QString QtFileFilter(const QString& pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        const QString pattern = parts.at(i + 1).trimmed();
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

RealDesk::RealDesk() = default;
RealDesk::~RealDesk() = default;

int RealDesk::ShowBox(const Box& box, QWidget* parent)
{
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox message(IconOf(box.kind), box.title, ShownText(box.text), QMessageBox::NoButton, parent);
    QAbstractButton* first = nullptr;
    QAbstractButton* second = nullptr;
    switch (box.kind) {
    case BoxKind::Information:
    case BoxKind::Alert:
    case BoxKind::Stop:
        first = message.addButton(QMessageBox::Ok);
        message.setDefaultButton(static_cast<QPushButton*>(first));
        break;
    case BoxKind::Attention:
        first = message.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
        message.setDefaultButton(static_cast<QPushButton*>(first));
        break;
    case BoxKind::YesNo:
    case BoxKind::NoYes:
        first = message.addButton(QMessageBox::Yes);
        second = message.addButton(QMessageBox::No);
        message.setDefaultButton(static_cast<QPushButton*>(box.kind == BoxKind::YesNo ? first : second));
        message.setEscapeButton(second);
        break;
    case BoxKind::ErrorReport:
        first = message.addButton(QStringLiteral("&Quit"), QMessageBox::RejectRole);
        second = message.addButton(QStringLiteral("&Continue"), QMessageBox::AcceptRole);
        message.setDefaultButton(static_cast<QPushButton*>(first));
        message.setEscapeButton(second);
        break;
    }
    message.exec();
    if (second && message.clickedButton() == second)
        return 2;
    if (!second && box.kind != BoxKind::Information && message.clickedButton() != first)
        return 0;
    return 1;
}

QString RealDesk::AskFile(const FileRequest& request, QWidget* parent)
{
    if (!parent)
        parent = QApplication::activeWindow();
    const QString filter = QtFileFilter(request.filter);
    if (request.mode == FileMode::Open)
        return QFileDialog::getOpenFileName(parent, request.title, request.folder, filter);
    QString start = request.folder;
    if (!request.defaultName.isEmpty())
        start = start.isEmpty() ? request.defaultName : start + QLatin1Char('/') + request.defaultName;
    return QFileDialog::getSaveFileName(parent, request.title, start, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

void RealDesk::Click()
{
    if (!click_)
        click_ = std::make_unique<ClickPlayer>();
    click_->Play();
}

void RealDesk::Beep()
{
    QApplication::beep();
}

void RealDesk::SetWaitCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void RealDesk::EndProgram(int exitCode)
{
    std::exit(exitCode);
}

void RealDesk::DialogOpened(Dialog&) {}

} // namespace kit
