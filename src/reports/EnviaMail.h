#pragma once
// The e-mail form's send: one message through the chosen SMTP server.
#include <QString>

namespace reports {

inline constexpr int kPuertoSsl = 465;

// What one send takes, as the form holds it (texts may carry trailing blanks).
struct CorreoAEnviar {
    QString server;
    QString from;
    QString to;
    QString subject;
    QString body;
    QString attachments; // comma-separated; an empty piece ends the list
    QString bcc;
    QString user;
    QString password;
    int port = 25;
};

// Sends one message and says how it went in the open form's status text (App().oEstadoEnvio) and
// boxes. Sets App().lSSL: true for a server of the Gmail or Yahoo service, which is then reached on
// port 465 whatever port was chosen. Port 465 is spoken TLS from the first byte; any other port
// takes STARTTLS, which a login requires: a password never travels in the clear. Server
// certificates are verified; QUORVANE_MAIL_CAFILE may name certificates to trust besides the
// system's (a test server's own).
void EnviaMail(const CorreoAEnviar& correo);

} // namespace reports
