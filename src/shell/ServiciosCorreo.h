#pragma once
// The mail services the e-mail form offers, from the settings file, section [Correo]:
//   ServidorYahoo    SMTP host of the Yahoo service     (default smtp.mail.yahoo.com)
//   ServidorGmail    SMTP host of the Gmail service     (default smtp.gmail.com)
//   ServidorHotmail  SMTP host of the Hotmail service   (default smtp-mail.outlook.com)
//   DominioGmail     a server naming it is Gmail's      (default gmail.com)
//   DominioYahoo     a server naming it is Yahoo's      (default yahoo.com)
// A missing or blank value keeps the default. The two domains are matched without regard to case.
#include <QString>

namespace shell {

struct ServiciosCorreo {
    QString cServidorYahoo = QStringLiteral("smtp.mail.yahoo.com");
    QString cServidorGmail = QStringLiteral("smtp.gmail.com");
    QString cServidorHotmail = QStringLiteral("smtp-mail.outlook.com");
    QString cDominioGmail = QStringLiteral("gmail.com");
    QString cDominioYahoo = QStringLiteral("yahoo.com");
};

ServiciosCorreo LeeServiciosCorreo(const QString& iniFile);

} // namespace shell
