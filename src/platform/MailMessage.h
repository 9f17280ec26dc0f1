#pragma once
#include "platform/AutomationObject.h"

#include <string>
#include <vector>

namespace platform {

// The fields of the mail configuration ("CDO.Configuration"), by their configuration names.
struct MailConfiguration {
    std::string smtpServer;
    int smtpServerPort = 25;
    int sendUsing = 2; // 2: through the SMTP server on the network (the only way supported)
    bool smtpAuthenticate = false;
    std::string sendUserName;
    std::string sendPassword;
    bool smtpUseSsl = false; // TLS from the first byte (SMTPS); otherwise STARTTLS where offered
    std::string caFile;      // certificates trusted besides the system's; empty: the system's only
    int timeoutSeconds = 60;
};

// One e-mail ("CDO.Message") sent over SMTP through libcurl. Server certificates and host names are
// verified. With authentication the connection must be TLS (SMTPS, or STARTTLS that the server
// offers): a password never goes over a plain connection. Without authentication a server that offers
// no STARTTLS is spoken to in the clear (a local relay).
//
//   MailMessage mail;
//   mail.configuration = {...};
//   mail.from = "a@x"; mail.to = "b@y, c@z"; mail.subject = "..."; mail.textBody = "...";
//   mail.AddAttachment("/path/file.docx");   // false: LastError() says why
//   mail.Send();                              // false: LastError() holds the transport's detail
class MailMessage : public AutomationObject {
public:
    MailConfiguration configuration;
    std::string from;
    std::string to;  // addresses separated by "," or ";"
    std::string bcc; // blind copies: recipients that no header names
    std::string subject;
    std::string textBody;

    // Adds a file as an attachment; false when it is not a readable file.
    bool AddAttachment(const std::string& path);
    const std::vector<std::string>& Attachments() const { return attachments_; }
    bool Send();
    const std::string& LastError() const { return error_; }

private:
    bool Fail(std::string text);

    std::vector<std::string> attachments_;
    std::string error_;
};

// The addresses of a list separated by "," or ";", each the part between "<" and ">" when it has one.
std::vector<std::string> MailAddresses(const std::string& list);

} // namespace platform
