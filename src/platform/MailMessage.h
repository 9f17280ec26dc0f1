#pragma once
#include "platform/AutomationObject.h"

#include <optional>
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
// verified. Every address field must hold addresses only ("a@b.c" or "Name <a@b.c>", separated by ","
// or ";"): a line break or anything else refuses the message before a connection is made, so the
// envelope holds exactly the addresses written. The message carries Date and Message-ID; a subject
// with characters beyond ASCII goes as RFC 2047 encoded words, folded; an attachment's file name as
// a quoted string, or beyond ASCII as an RFC 2231 value in UTF-8. With authentication the connection must be TLS (SMTPS, or STARTTLS that the server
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

    // Adds a file as an attachment; false when its name holds a control character (a line break
    // among them) or it is not a readable file.
    bool AddAttachment(const std::string& path);
    const std::vector<std::string>& Attachments() const { return attachments_; }
    bool Send();
    const std::string& LastError() const { return error_; }

private:
    bool Fail(std::string text);

    std::vector<std::string> attachments_;
    std::string error_;
};

// One piece of an address list: the address and the name shown with it ("" when none).
struct MailAddress {
    std::string address;
    std::string name;
};

// The addresses of a list separated by "," or ";" (outside quotes), each the part between "<" and ">"
// when it has one; empty pieces are skipped.
std::vector<std::string> MailAddresses(const std::string& list);
// The same list read strictly: nullopt, with the reason in `why`, when it holds a control character
// (a line break among them) or a piece that is not an address.
std::optional<std::vector<MailAddress>> ParseMailAddresses(const std::string& list, std::string& why);
// Whether `address` is an address: a dot-atom local part, "@", a domain of letters, digits and hyphens.
bool IsMailAddress(const std::string& address);

// The Subject header's value: the text itself when it is printable ASCII, else UTF-8 Base64 encoded
// words of at most 75 characters, none splitting a character, on lines of at most 76 characters
// ("Subject: " before the first) joined by CRLF and a blank.
std::string SubjectHeaderValue(const std::string& subject);

} // namespace platform
