// The mail message over SMTP, against the sink on loopback.
#include "platform/Clock.h"
#include "platform/MailMessage.h"
#include "support/CorreoRecibido.h"
#include "support/SmtpSink.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::MailMessage;

std::string WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& content)
{
    // Open errors are not checked here, so a caller that depends on the file checks that it
    // exists.
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return file.fileName().toStdString();
}

MailMessage Message(const SmtpSink& sink, bool ssl, const std::string& user, const std::string& password)
{
    MailMessage mail;
    // The server name carries trailing spaces that the sender must trim.
    mail.configuration.smtpServer = "127.0.0.1  ";
    mail.configuration.smtpServerPort = sink.Port();
    mail.configuration.smtpUseSsl = ssl;
    // A login is asked for only when a user name is given.
    mail.configuration.smtpAuthenticate = !user.empty();
    mail.configuration.sendUserName = user;
    mail.configuration.sendPassword = password;
    // The sink's own certificate is the only CA trusted.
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
    // STARTTLS upgrades a plain connection, so ssl is false; SMTPS is TLS from the first byte, so
    // ssl is true.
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
        // The blind copy travels only in the envelope, and no header of the stored message names
        // it.
        EXPECT_FALSE(message.contains("oculto")) << test.name;
        // The envelope recipients come in order, one per line, with display names dropped.
        EXPECT_EQ(sink.Recipients().front(), "uno@example.com\ndos@example.com\noculto@example.com\n") << test.name;
        // The sink must log one PLAIN login, made only after TLS was in place.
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
    // Each case must fail before any message is stored and without a login over plain text. The
    // cases are a wrong password, a server offering no TLS while a login is configured, and a CA
    // file that does not hold the sink's certificate.
    const Case cases[] = {
        {"login refused", SmtpSink::Tls::StartTls, "otra", SmtpSink::Certificate().toStdString()},
        {"no TLS offered", SmtpSink::Tls::None, "clave", ""},
        {"certificate not trusted", SmtpSink::Tls::StartTls, "clave", "/etc/ssl/certs/ca-certificates.crt"},
    };
    for (const Case& test : cases) {
        SmtpSink sink(test.tls, "usuario", "clave");
        // With ssl false, the cases that offer TLS go through STARTTLS.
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
    // A second Send on the same object also succeeds, giving two stored messages.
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
    // CR LF in the subject would start a Bcc header of its own, so Send must refuse the message.
    mail.subject = "x\r\nBcc: victima@example.com";
    EXPECT_FALSE(mail.Send());
}

// A control character in an attachment's file name would end the part's header line and start
// headers of its own: the attachment is refused, naming it, and the message goes without it.
TEST(MailMessage, RefusesAttachmentsNamedWithControlCharacters)
{
    // CR LF, LF, CR, tab, 0x01 and DEL (0x7F), placed at the start, the middle and the end of
    // names.
    const std::string names[] = {
        "inj\r\nX-Injected: yes\r\n\r\nHELLO.docx", "salto\nde linea.docx", "retorno\r.docx",
        "tab\tulador.docx", "\x01inicio.docx", "borrar\x7f.docx",
    };
    SmtpSink sink(SmtpSink::Tls::None);
    QTemporaryDir dir;
    for (const std::string& name : names) {
        const std::string path = WriteFile(dir, name.c_str(), "contenido");
        ASSERT_TRUE(QFile::exists(QString::fromStdString(path))) << path;
        MailMessage mail = Message(sink, false, "", "");
        EXPECT_FALSE(mail.AddAttachment(path)) << path;
        EXPECT_TRUE(mail.Attachments().empty()) << path;
        EXPECT_EQ(mail.LastError().rfind("a line break or control character in the name of the attachment ", 0), 0u)
            << mail.LastError();
        // The error must show each control character as \x followed by two upper-case hex digits,
        // so the name stays on one readable line.
        const std::string shown = QString::fromStdString(name)
                                      .replace("\r", "\\x0D")
                                      .replace("\n", "\\x0A")
                                      .replace("\t", "\\x09")
                                      .replace("\x01", "\\x01")
                                      .replace("\x7f", "\\x7F")
                                      .toStdString();
        EXPECT_NE(mail.LastError().find(shown), std::string::npos) << mail.LastError();
    }
    EXPECT_TRUE(sink.Messages().isEmpty());
}

// File names beyond ASCII, or with quotes, backslashes and semicolons, come back exactly as they are
// from a standard MIME reader; each attachment's content with them.
TEST(MailMessage, AttachmentNamesComeBackAsTheyAre)
{
    // Non-ASCII letters, quotes, a backslash, a semicolon, a name long enough to need folding,
    // text outside Latin script with a percent sign, and characters with a meaning in encoded
    // parameter values.
    const std::string names[] = {
        "Remisión Ñandú.docx",
        "informe \"final\" de c:\\ventas; copia.docx",
        "HISTORICO DE TRANSACCIONES_140316.docx",
        "Listado de transacciones pendientes de confirmación — Farmacia Güemes, sucursal Ñuñoa, año 2026 "
        "(€ ½).docx",
        "配送の記録 100%.pdf",
        "a'b*c%d=e.txt",
    };
    SmtpSink sink(SmtpSink::Tls::None);
    QTemporaryDir dir;
    MailMessage mail = Message(sink, false, "", "");
    QStringList expected;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        // Each attachment's content is its index as text, so contents can be matched back to
        // names.
        ASSERT_TRUE(mail.AddAttachment(WriteFile(dir, names[i].c_str(), QByteArray::number(qulonglong(i))))) << mail.LastError();
        expected << QString::fromStdString(names[i]);
    }
    ASSERT_TRUE(mail.Send()) << mail.LastError();

    QTemporaryDir received;
    // CorreoRecibido reads the stored file as a MIME reader would, saving the attachments into the
    // received folder.
    const CorreoRecibido read = CorreoRecibido::Lee(sink.MessageFiles().last(), received.path());
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    EXPECT_TRUE(read.defects.isEmpty()) << read.defects.join(", ").toStdString();
    EXPECT_EQ(read.fileNames, expected);
    ASSERT_EQ(read.attachments.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QFile file(read.attachments[i]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << read.attachments[i].toStdString();
        EXPECT_EQ(file.readAll(), QByteArray::number(i)) << expected[i].toStdString();
    }
    const QString message = sink.Messages().last();
    // A plain ASCII name stays a quoted filename parameter.
    EXPECT_TRUE(message.contains("filename=\"HISTORICO DE TRANSACCIONES_140316.docx\""));
    // A non-ASCII name goes as an extended parameter: UTF-8 percent-encoded, with each space as
    // %20.
    EXPECT_TRUE(message.contains("filename*=UTF-8''Remisi%C3%B3n%20%C3%91and%C3%BA.docx"));
    int fields = 0;
    bool inField = false;
    for (const QString& line : message.split("\r\n")) {
        // A line belongs to a Content-Disposition field if it starts one or continues one with a
        // leading space. Every such line, folded or not, must stay within 76 characters.
        inField = line.startsWith("Content-Disposition: ") || (inField && line.startsWith(' '));
        fields += line.startsWith("Content-Disposition: ");
        if (inField)
            EXPECT_LE(line.size(), 76) << line.toStdString();
    }
    // Exactly one Content-Disposition field per attachment, so the text part carries none.
    EXPECT_EQ(fields, expected.size());
}

TEST(MailMessage, AddressesOfAList)
{
    // Entries may be separated by semicolons or commas, with empty entries and spaces skipped. Of
    // an entry with a display name, only the address inside the angle brackets is kept.
    EXPECT_EQ(platform::MailAddresses(" a@x ; Be <b@y>,, c@z  "), (std::vector<std::string>{"a@x", "b@y", "c@z"}));
    EXPECT_TRUE(platform::MailAddresses("   ").empty());

    std::string why;
    // A comma inside a quoted name does not split the list, and the name keeps its quotes.
    const auto list = platform::ParseMailAddresses(
        "\"Pérez, Juan\" <jp@example.com>; ana.maria+ventas@farmacia-sur.com.ar,, <b@x>", why);
    ASSERT_TRUE(list) << why;
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0].address, "jp@example.com");
    EXPECT_EQ((*list)[0].name, "\"Pérez, Juan\"");
    EXPECT_EQ((*list)[1].address, "ana.maria+ventas@farmacia-sur.com.ar");
    EXPECT_EQ((*list)[1].name, "");
    EXPECT_EQ((*list)[2].address, "b@x");
}

// A line break (CR, LF, CR LF) or anything not an address in the sender, the recipients or the
// blind copies: the message is refused before anything is sent.
TEST(MailMessage, AddressFieldsRefuseLineBreaksAndWhatIsNotAnAddress)
{
    // Line breaks of each kind, an injected RCPT command, a tab, two addresses separated only by a
    // space, malformed local parts and domains, and unbalanced or repeated angle brackets.
    const std::string notAddresses[] = {
        "uno@example.com\r\notro@example.com",
        "uno@example.com\notro@example.com",
        "uno@example.com\rotro@example.com",
        "uno@example.com>\r\nRCPT TO:<otro@example.com",
        "Uno <uno@example.com>\r\n",
        "uno@example.com\t",
        "uno@example.com otro@example.com",
        "uno",
        "uno@",
        "@example.com",
        "uno@@example.com",
        "uno@example..com",
        ".uno@example.com",
        "uno@-example.com",
        "Uno <uno@example.com",
        "uno@example.com>",
        "Uno <uno@example.com> <otro@example.com>",
        "<uno@example.com, otro@example.com>",
        "\"Uno <uno@example.com>",
    };
    struct Field {
        const char* name;
        // A pointer to the member lets one loop set each address field in turn, with the others
        // left valid.
        std::string MailMessage::*value;
        // The prefix that LastError must start with for this field.
        const char* error;
    };
    const Field fields[] = {
        {"sender", &MailMessage::from, "sender: "},
        {"recipients", &MailMessage::to, "recipients: "},
        {"blind copies", &MailMessage::bcc, "blind copies: "},
    };
    SmtpSink sink(SmtpSink::Tls::None);
    for (const Field& field : fields) {
        for (const std::string& value : notAddresses) {
            MailMessage mail = Message(sink, false, "", "");
            mail.*field.value = value;
            EXPECT_FALSE(mail.Send()) << field.name << ": " << value;
            EXPECT_EQ(mail.LastError().rfind(field.error, 0), 0u) << field.name << ": " << value << " -> " << mail.LastError();
        }
    }
    // Nothing reached the sink, since every refusal came before the SMTP envelope.
    EXPECT_TRUE(sink.Messages().isEmpty());
    EXPECT_TRUE(sink.Recipients().isEmpty());

    MailMessage mail = Message(sink, false, "", "");
    // A quoted name containing a comma is one address, so all four recipients reach the envelope
    // in order.
    mail.bcc = "oculto@example.com; \"Otro, Oculto\" <otro@example.com>";
    ASSERT_TRUE(mail.Send()) << mail.LastError();
    EXPECT_EQ(sink.Recipients(), QStringList({"uno@example.com\ndos@example.com\noculto@example.com\notro@example.com\n"}));
}

// The header lines of a message file, each physical line on its own.
QStringList HeaderLines(const QString& eml)
{
    QFile file(eml);
    file.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(file.readAll());
    // Only the text before the first blank line is kept. Without a blank line indexOf gives -1,
    // and left(-1) keeps the whole text.
    return text.left(text.indexOf("\r\n\r\n")).split("\r\n");
}

// The lines of header `name`: its first line and the folded ones after it.
QStringList HeaderField(const QStringList& lines, const QString& name)
{
    QStringList field;
    for (const QString& line : lines) {
        // Collection stops at the first line after the field that is not a continuation.
        if (!field.isEmpty() && !line.startsWith(' '))
            break;
        // Only a line starting with the name, a colon and a space opens the field. Once it is
        // open, each continuation line is added.
        if (!field.isEmpty() || line.startsWith(name + ": "))
            field << line;
    }
    return field;
}

TEST(MailMessage, CarriesDateMessageIdAndFoldedEncodedSubject)
{
    // A fixed moment at UTC-03:00 lets the Date header be compared exactly; the clock is released
    // at the end of the test.
    const QDateTime moment(QDate(2026, 12, 15), QTime(9, 30, 5), Qt::OffsetFromUTC, -3 * 3600);
    platform::Clock::Set(moment);
    SmtpSink sink(SmtpSink::Tls::None);
    const std::string subjects[] = {
        "Envío del listado de transacciones pendientes de confirmación — Farmacia Güemes, sucursal Ñuñoa, "
        "año 2026: ¿está todo en orden? Atención: €€€ ½",
        "Envío de Archivo",
        "Envio de Archivo",
        std::string(38, 'a') + "é" + std::string(40, 'b'), // "é" across the first word's end
        "x€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€",                     // so is a "€"
    };
    QStringList ids;
    for (const std::string& subject : subjects) {
        MailMessage mail = Message(sink, false, "", "");
        mail.to = "\"Pérez, Juan\" <jp@example.com>, dos@example.com";
        mail.subject = subject;
        ASSERT_TRUE(mail.Send()) << mail.LastError();
        const QString eml = sink.MessageFiles().last();
        const CorreoRecibido read = CorreoRecibido::Lee(eml);
        ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
        EXPECT_TRUE(read.defects.isEmpty()) << subject << ": " << read.defects.join(", ").toStdString();
        EXPECT_EQ(read.subject.toStdString(), subject);
        EXPECT_EQ(read.date, "Tue, 15 Dec 2026 09:30:05 -0300");
        EXPECT_EQ(qint64(read.dateEpoch), moment.toSecsSinceEpoch());
        // The Message-Id must be printable ASCII other than < and >, inside angle brackets, at the
        // sender's domain.
        EXPECT_TRUE(QRegularExpression("^<[!-;=?-~]+@example\\.com>$").match(read.messageId).hasMatch())
            << read.messageId.toStdString();
        ids << read.messageId;
        EXPECT_EQ(read.to, QStringList({"jp@example.com", "dos@example.com"}));
        EXPECT_EQ(read.toNames.value(0), "Pérez, Juan");

        const QStringList lines = HeaderField(HeaderLines(eml), "Subject");
        ASSERT_FALSE(lines.isEmpty());
        // A subject of printable ASCII only must go unencoded on a single line.
        const bool ascii = std::all_of(subject.begin(), subject.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
        if (ascii) {
            EXPECT_EQ(lines, QStringList({"Subject: " + QString::fromStdString(subject)}));
            continue;
        }
        // Encoded words of at most 75 characters on lines of at most 76, each word whole UTF-8.
        for (const QString& line : lines) {
            EXPECT_LE(line.size(), 76) << line.toStdString();
            // A continuation line starts with one space, which is dropped before the line is split
            // into words.
            const QString words = line.startsWith("Subject: ") ? line.mid(9) : line.mid(1);
            for (const QString& word : words.split(' ')) {
                EXPECT_LE(word.size(), 75) << word.toStdString();
                const auto parts = QRegularExpression("^=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]+)\\?=$").match(word);
                ASSERT_TRUE(parts.hasMatch()) << word.toStdString();
                // Each word is decoded alone and without state, so a character split across two
                // encoded words shows up as an error.
                QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                const QString text = utf8(QByteArray::fromBase64(parts.captured(1).toLatin1()));
                EXPECT_FALSE(utf8.hasError()) << word.toStdString() << " splits a character";
                EXPECT_FALSE(text.contains(QChar::ReplacementCharacter)) << word.toStdString();
            }
        }
        // Subjects over 60 bytes must be folded over more than one line.
        if (subject.size() > 60)
            EXPECT_GT(lines.size(), 1) << subject;
    }
    // Every message got a distinct Message-Id, though all were sent at the same clock moment.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
    platform::Clock::Set(QDateTime());
}

} // namespace
