// The mail message over SMTP, against the sink on loopback.
#include "platform/MailMessage.h"
#include "support/SmtpSink.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::MailMessage;

std::string WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& content)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return file.fileName().toStdString();
}

MailMessage Message(const SmtpSink& sink, bool ssl, const std::string& user, const std::string& password)
{
    MailMessage mail;
    mail.configuration.smtpServer = "127.0.0.1  ";
    mail.configuration.smtpServerPort = sink.Port();
    mail.configuration.smtpUseSsl = ssl;
    mail.configuration.smtpAuthenticate = !user.empty();
    mail.configuration.sendUserName = user;
    mail.configuration.sendPassword = password;
    mail.configuration.caFile = SmtpSink::Certificate().toStdString();
    mail.configuration.timeoutSeconds = 10;
    mail.from = "farmacia@example.com";
    mail.to = "uno@example.com, Dos <dos@example.com>";
    mail.subject = "Envío de Archivo";
    mail.textBody = "Adjunto el informe.";
    return mail;
}

TEST(MailMessage, SendsOverTlsWithLoginAttachmentsAndBlindCopies)
{
    struct Case {
        const char* name;
        SmtpSink::Tls tls;
        bool ssl;
    };
    for (const Case& test : {Case{"STARTTLS", SmtpSink::Tls::StartTls, false}, Case{"SMTPS", SmtpSink::Tls::Smtps, true}}) {
        SmtpSink sink(test.tls, "usuario", "clave");
        QTemporaryDir dir;
        MailMessage mail = Message(sink, test.ssl, "usuario", "clave");
        mail.bcc = "oculto@example.com";
        ASSERT_TRUE(mail.AddAttachment(WriteFile(dir, "informe.docx", QByteArray(5000, 'x'))));
        ASSERT_TRUE(mail.AddAttachment(WriteFile(dir, "otro.txt", "texto")));
        ASSERT_TRUE(mail.Send()) << test.name << ": " << mail.LastError();

        ASSERT_EQ(sink.Messages().size(), 1) << test.name;
        const QString message = sink.Messages().front();
        EXPECT_TRUE(message.contains("filename=\"informe.docx\"")) << test.name;
        EXPECT_TRUE(message.contains("filename=\"otro.txt\"")) << test.name;
        EXPECT_TRUE(message.contains("Subject: =?UTF-8?B?")) << test.name;
        EXPECT_FALSE(message.contains("oculto")) << test.name;
        EXPECT_EQ(sink.Recipients().front(), "uno@example.com\ndos@example.com\noculto@example.com\n") << test.name;
        EXPECT_EQ(sink.Logins(), "PLAIN tls=True ok=True\n") << test.name;
    }
}

TEST(MailMessage, RefusesWhatWouldExposeThePasswordOrTrustAStranger)
{
    struct Case {
        const char* name;
        SmtpSink::Tls tls;
        std::string password;
        std::string caFile;
    };
    const Case cases[] = {
        {"login refused", SmtpSink::Tls::StartTls, "otra", SmtpSink::Certificate().toStdString()},
        {"no TLS offered", SmtpSink::Tls::None, "clave", ""},
        {"certificate not trusted", SmtpSink::Tls::StartTls, "clave", "/etc/ssl/certs/ca-certificates.crt"},
    };
    for (const Case& test : cases) {
        SmtpSink sink(test.tls, "usuario", "clave");
        MailMessage mail = Message(sink, false, "usuario", test.password);
        mail.configuration.caFile = test.caFile;
        EXPECT_FALSE(mail.Send()) << test.name;
        EXPECT_FALSE(mail.LastError().empty()) << test.name;
        EXPECT_TRUE(sink.Messages().isEmpty()) << test.name;
        EXPECT_FALSE(sink.Logins().contains("tls=False")) << test.name;
    }
}

TEST(MailMessage, WithoutLoginSpeaksPlainToALocalRelay)
{
    SmtpSink sink(SmtpSink::Tls::None);
    MailMessage mail = Message(sink, false, "", "");
    ASSERT_TRUE(mail.Send()) << mail.LastError();
    ASSERT_TRUE(mail.Send()) << mail.LastError();
    EXPECT_EQ(sink.Messages().size(), 2);
}

TEST(MailMessage, RejectsMissingAttachmentsAndHeaderInjection)
{
    MailMessage mail;
    EXPECT_FALSE(mail.AddAttachment("/nonexistent/informe.docx"));
    EXPECT_TRUE(mail.Attachments().empty());
    mail.configuration.smtpServer = "127.0.0.1";
    mail.from = "a@example.com";
    mail.to = "b@example.com";
    mail.subject = "x\r\nBcc: victima@example.com";
    EXPECT_FALSE(mail.Send());
}

TEST(MailMessage, AddressesOfAList)
{
    EXPECT_EQ(platform::MailAddresses(" a@x ; Be <b@y>,, c@z  "), (std::vector<std::string>{"a@x", "b@y", "c@z"}));
    EXPECT_TRUE(platform::MailAddresses("   ").empty());
}

} // namespace
