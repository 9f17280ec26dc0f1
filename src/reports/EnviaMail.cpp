// The e-mail form's send button.
#include "reports/EnviaMail.h"

#include "kit/Busy.h"
#include "kit/Guarded.h"
#include "kit/MessageBoxes.h"
#include "kit/Sound.h"
#include "platform/MailMessage.h"
#include "platform/Texto.h"
#include "shell/AppState.h"

#include <QDebug>
#include <QLabel>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace reports {

namespace {

bool Vacio(const QString& texto)
{
    // An empty text also counts as blank, since all_of over an empty range is true.
    return std::all_of(texto.begin(), texto.end(), [](QChar c) { return QStringLiteral(" \t\r\n").contains(c); });
}

void Estado(const QString& texto)
{
    // When oEstadoEnvio does not hold a QLabel, qobject_cast yields null and no status is shown.
    // repaint draws the text at once, before the blocking send that follows.
    if (auto* estado = qobject_cast<QLabel*>(shell::App().oEstadoEnvio.data())) {
        estado->setText(texto);
        estado->repaint();
    }
}

bool EsServidorSsl(const QString& servidor, const shell::ServiciosCorreo& servicios)
{
    const QString nombre = servidor.toUpper();
    // Matches by substring of the upper-cased server name. An empty domain is skipped because it
    // would match every server. Example: a configured domain " gmail.com " matches server
    // "smtp.gmail.com".
    for (const QString& dominio : {servicios.cDominioGmail, servicios.cDominioYahoo})
        if (!Vacio(dominio) && nombre.contains(dominio.trimmed().toUpper()))
            return true;
    return false;
}

// The files of the list up to its first empty piece, trimmed.
QStringList Adjuntos(const QString& lista)
{
    QStringList archivos;
    // The form pads the list with blanks, so "a.txt,b.pdf" followed by padding ends after b.pdf.
    // "a.txt,,c.doc" gives only "a.txt". A blank list gives no files.
    for (const QString& pieza : lista.split(QLatin1Char(','))) {
        if (Vacio(pieza))
            break;
        archivos << pieza.trimmed();
    }
    return archivos;
}

// Makes and sends the message; false when any part of it fails, `falla` saying why.
bool Envia(const CorreoAEnviar& correo, int puerto, bool autenticar, QString& falla)
{
    std::uint32_t error = 0;
    // If the message object cannot be created, the error code becomes the failure text and nothing
    // is sent.
    auto mail = platform::ObjectFactory::CreateAs<platform::MailMessage>("CDO.Message", error);
    if (!mail) {
        falla = QString::fromStdString("CDO.Message: " + platform::AutomationErrorText(error));
        return false;
    }
    platform::MailConfiguration& config = mail->configuration;
    config.smtpServer = platform::SinBlancosFinalesUtf8(correo.server);
    config.smtpServerPort = puerto;
    config.sendUsing = 2;
    config.smtpAuthenticate = autenticar;
    if (autenticar) {
        config.sendUserName = platform::SinBlancosFinalesUtf8(correo.user);
        config.sendPassword = platform::SinBlancosFinalesUtf8(correo.password);
    }
    config.smtpUseSsl = puerto == kPuertoSsl;
    if (const QString ca = qEnvironmentVariable("QUORVANE_MAIL_CAFILE"); !ca.isEmpty())
        config.caFile = ca.toStdString();
    mail->from = platform::SinBlancosFinalesUtf8(correo.from);
    mail->to = platform::SinBlancosFinalesUtf8(correo.to);
    mail->subject = platform::SinBlancosFinalesUtf8(correo.subject);
    mail->textBody = platform::SinBlancosFinalesUtf8(correo.body);
    bool hecho = true;
    // The && short-circuits, so after one attachment fails the rest are not added and Send below
    // is not called. falla still takes LastError.
    for (const QString& archivo : Adjuntos(correo.attachments))
        hecho = hecho && mail->AddAttachment(archivo.toStdString());
    if (!Vacio(correo.bcc))
        mail->bcc = platform::SinBlancosFinalesUtf8(correo.bcc);
    hecho = hecho && mail->Send();
    falla = QString::fromStdString(mail->LastError());
    return hecho;
}

} // namespace

void EnviaMail(const CorreoAEnviar& correo)
{
    shell::AppState& app = shell::App();
    const bool autenticar = !Vacio(correo.user) && !Vacio(correo.password);
    // lSSL is set before the check below, so even a send stopped for missing data updates it. The
    // form's Enviar copies it back into its SSL box.
    app.lSSL = EsServidorSsl(correo.server, app.oCorreo);
    const int puerto = app.lSSL ? kPuertoSsl : correo.port;
    if (Vacio(correo.user) || Vacio(correo.password) || Vacio(correo.to)) {
        kit::ShowStop(QStringLiteral("Para enviar el e-mail Son Requeridos:\r\nNombre de Usuario,Contraseña y Destinatario   "),
                      QStringLiteral("Atención"));
        return;
    }
    // Held in an optional so the wait cursor can be dropped before the error box. On success it
    // lasts until return, through the sound.
    std::optional<kit::WaitCursor> espera(std::in_place);
    Estado(QStringLiteral("Enviando el e-mail..."));
    bool enviado = false;
    // This default stays as the logged cause when Envia never gets to assign falla.
    QString falla = QStringLiteral("an unexpected error");
    kit::Guarded([&] { enviado = Envia(correo, puerto, autenticar, falla); });
    if (!enviado) {
        // The cause goes only to the log; the box shows a fixed text asking the user to check the
        // form.
        qWarning().noquote() << "e-mail not sent:" << falla;
        espera.reset();
        kit::ShowStop(QStringLiteral("No se pudo enviar el e-mail\r\nVerifique los datos ingresados en el formulario...    "),
                      QStringLiteral(" ERROR DE ENVIO"));
        Estado({});
        return;
    }
    Estado(QStringLiteral("E-mail enviado..."));
    kit::PlaySoundToEnd(QStringLiteral("tada"));
    Estado({});
}

} // namespace reports
