#pragma once
// Guarded steps and the default error handler.
//
// A guarded step runs code that may fail at run time (opening a table, creating an object, a send):
// any error inside it, however deep (a C++ exception), abandons the step and runs its recovery
// branch; the user is not told the error itself, which goes to the program's log (stderr).
//
//   bool opened = kit::Guarded([&] { table.Open(path); },
//                              [&] { kit::ShowAlert("..."); });
//
// Errors outside a guarded step reach the default error handler: it shows the error with where it
// happened, rewrites "Error.log" in the current folder, and lets the user quit (exit code 1) or go
// on. Every kit action (button clicks, entry checks, enable rules, menu items) runs under it, and
// kit::Application catches what escapes any other event handler.
#include <QApplication>
#include <QString>
#include <functional>
#include <source_location>
#include <stdexcept>

namespace kit {

// A run-time error that knows where it was raised.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text, std::source_location where = std::source_location::current());
    QString Text() const { return text_; }
    QString Where() const { return where_; }

private:
    QString text_;
    QString where_;
};

// Runs `step`; on any exception logs its text, runs `recovery` (when given) and returns false. True
// when the step ended.
bool Guarded(const std::function<void()>& step, const std::function<void()>& recovery = {});

// The default error handler. `where` names the action that was running (e.g. "ventas: button 4012").
// Returns when the user chose to go on; on Quit the desk ends the program with exit code 1.
void HandleError(const std::exception& error, const QString& where);
void HandleError(const QString& text, const QString& where);

// Runs `action` and sends any exception to the default error handler. True when it ended normally.
bool RunHandled(const QString& where, const std::function<void()>& action);

// An error's text, with where it was raised for a kit::Error.
QString ErrorText(const std::exception& error);

// The text "Error.log" receives (also shown in the box).
QString ErrorReportText(const QString& text, const QString& where);

// The application object of the programs: any exception escaping an event handler goes to the
// default error handler instead of ending the process; Qt's own texts are in Spanish.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace kit
