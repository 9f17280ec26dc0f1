/*
 * Shows the main window's message boxes over whichever window is active, turning each CR LF into a
 * plain line break first. CajaSiNo returns true only for Yes, which is also the default button.
 * Sonido does nothing, and Pitido gives the system beep.
 */
#include "shell/Avisos.h"

#include <QApplication>
#include <QMessageBox>

namespace shell {

namespace {

QString Visible(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

void CajaInformacion(const QString& text, const QString& title)
{
    QMessageBox::information(QApplication::activeWindow(), title, Visible(text));
}

void CajaStop(const QString& text, const QString& title)
{
    QMessageBox::critical(QApplication::activeWindow(), title, Visible(text));
}

void CajaAlerta(const QString& text, const QString& title)
{
    QMessageBox::warning(QApplication::activeWindow(), title, Visible(text));
}

bool CajaSiNo(const QString& text, const QString& title)
{
    return QMessageBox::question(QApplication::activeWindow(), title, Visible(text),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

void Sonido() {}

void Pitido()
{
    QApplication::beep();
}

} // namespace shell
