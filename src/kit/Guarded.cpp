/*
 * Routes run-time errors either to a silent log and recovery branch or to a report box. kit::Error
 * records its source location as text when it is thrown. Guarded swallows any exception into
 * qWarning and runs the recovery. RunHandled and Application::notify send exceptions to
 * HandleError, which builds a CRLF report, rewrites Error.log, shows the box and may end the
 * program. notify first drops input that the busy filter or the check gate holds, before any
 * dispatch.
 */
#include "kit/Guarded.h"

#include "kit/BusyInput.h"
#include "kit/CheckGate.h"
#include "kit/Desk.h"
#include "kit/Translations.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>

namespace kit {

namespace {

QString WhereText(const std::source_location& where)
{
    return QStringLiteral("%1(%2) %3")
        .arg(QString::fromUtf8(where.file_name()))
        .arg(where.line())
        .arg(QString::fromUtf8(where.function_name()));
}

// Rewrites "Error.log" in the current folder; returns why it could not, or an empty text.
QString WriteErrorLog(const QString& report)
{
    // QSaveFile writes to a temporary file and replaces Error.log only on commit, so a failed
    // write leaves the previous log whole. The log holds only the latest report.
    QSaveFile log(QDir::current().filePath(QStringLiteral("Error.log")));
    if (!log.open(QIODevice::WriteOnly) || log.write(report.toUtf8()) < 0 || !log.commit())
        return log.errorString();
    return {};
}

} // namespace

Error::Error(const QString& text, std::source_location where)
    : std::runtime_error(text.toStdString()), text_(text), where_(WhereText(where))
{
}

QString ErrorText(const std::exception& error)
{
    if (const auto* raised = dynamic_cast<const Error*>(&error))
        return raised->Text() + QStringLiteral(" (") + raised->Where() + QLatin1Char(')');
    return QString::fromLocal8Bit(error.what());
}

bool Guarded(const std::function<void()>& step, const std::function<void()>& recovery)
{
    // failed starts true and is cleared only after step returns, so both catch branches leave it
    // set.
    bool failed = true;
    try {
        step();
        failed = false;
    } catch (const std::exception& error) {
        qWarning("Guarded step abandoned: %s", qPrintable(ErrorText(error)));
    } catch (...) {
        qWarning("Guarded step abandoned: unknown error");
    }
    if (failed && recovery)
        recovery();
    return !failed;
}

QString ErrorReportText(const QString& text, const QString& where)
{
    // Uses CRLF line ends. Each newline in where becomes CRLF plus three spaces, so a multi-line
    // location stays indented under "Called from:".
    return QStringLiteral("Application\r\n===========\r\n   Time: %1\r\n   Error: %2\r\n\r\nCalled from:\r\n   %3\r\n")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")), text,
             QString(where).replace(QStringLiteral("\n"), QStringLiteral("\r\n   ")));
}

void HandleError(const QString& text, const QString& where)
{
    QString report = ErrorReportText(text, where);
    const QString logError = WriteErrorLog(report);
    if (!logError.isEmpty())
        report += QStringLiteral("\r\nError.log could not be written: ") + logError + QStringLiteral("\r\n");
    gate::BeforeModal();
    const int answer = CurrentDesk().ShowBox({BoxKind::ErrorReport, DefaultTitle(BoxKind::ErrorReport), report}, nullptr);
    // Any answer other than kAnswerQuit returns to the caller.
    if (answer == kAnswerQuit)
        CurrentDesk().EndProgram(1);
}

void HandleError(const std::exception& error, const QString& where)
{
    // For a kit::Error, the place where it was raised goes on the line above the action's name.
    if (const auto* raised = dynamic_cast<const Error*>(&error))
        HandleError(raised->Text(), raised->Where() + QLatin1Char('\n') + where);
    else
        HandleError(QString::fromLocal8Bit(error.what()), where);
}

bool RunHandled(const QString& where, const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        HandleError(error, where);
    } catch (...) {
        HandleError(QStringLiteral("Unknown error"), where);
    }
    return false;
}

// UseProgramLocale is evaluated as the base constructor's argument, so it runs before the
// QApplication is built.
Application::Application(int& argc, char** argv) : QApplication(UseProgramLocale(argc), argv)
{
    InstallQtTranslations();
}

// Held input is swallowed first, so it never reaches its receiver or moves the focus. Returning
// true marks it as handled.
bool Application::notify(QObject* receiver, QEvent* event)
{
    // Input held by a running field check is taken before Qt moves the focus for a click.
    if (IsBusyInput(receiver, event) || gate::HoldsInput(receiver, event))
        return true;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        HandleError(error, QString::fromLatin1(receiver->metaObject()->className()) + QLatin1Char(' ') +
                               receiver->objectName());
    } catch (...) {
        HandleError(QStringLiteral("Unknown error"), QString::fromLatin1(receiver->metaObject()->className()));
    }
    // An event whose handler threw counts as not handled.
    return false;
}

} // namespace kit
