#pragma once
// The SMTP sink of tools/smtpsink on loopback, for the mail tests: started per test, stopped with the
// object; its messages and login attempts are read back from its folder.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>

class SmtpSink {
public:
    enum class Tls { None, StartTls, Smtps };

    // The certificate of "localhost" and 127.0.0.1, made once per test program.
    static QString CertificateFolder()
    {
        static QTemporaryDir folder;
        const QString cert = folder.filePath("cert.pem");
        if (!QFile::exists(cert)) {
            QProcess openssl;
            openssl.setStandardOutputFile(QProcess::nullDevice());
            openssl.setStandardErrorFile(QProcess::nullDevice());
            openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost",
                                          "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-days", "2",
                                          "-keyout", folder.filePath("key.pem"), "-out", cert});
            openssl.waitForFinished(60000);
        }
        return folder.path();
    }
    static QString Certificate() { return CertificateFolder() + "/cert.pem"; }

    explicit SmtpSink(Tls tls, const QString& user = {}, const QString& password = {})
    {
        QStringList arguments{QStringLiteral(QV_SOURCE_DIR "/tools/smtpsink/smtp_sink.py"), "--out", out_.path()};
        if (tls != Tls::None) {
            arguments << "--tls" << (tls == Tls::Smtps ? "smtps" : "starttls") << "--cert" << Certificate()
                      << "--key" << CertificateFolder() + "/key.pem";
        }
        if (!user.isEmpty())
            arguments << "--user" << user << "--password" << password;
        process_.start("/usr/bin/python3", arguments);
        if (!process_.waitForReadyRead(120000))
            throw std::runtime_error("the SMTP sink did not start: " + process_.readAllStandardError().toStdString());
        const QString ready = QString::fromUtf8(process_.readLine()).trimmed();
        port_ = ready.section(' ', 1).toInt();
        if (!ready.startsWith("READY") || port_ == 0)
            throw std::runtime_error("the SMTP sink said " + ready.toStdString());
    }
    ~SmtpSink()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000))
            process_.kill();
    }

    int Port() const { return port_; }
    // The messages received, each as received, and the envelope recipients of each.
    QStringList Messages() const { return Files("*.eml"); }
    QStringList Recipients() const { return Files("*.rcpt"); }
    // The files of the messages received, in order.
    QStringList MessageFiles() const
    {
        QStringList paths;
        const QDir dir(out_.path());
        for (const QString& name : dir.entryList({"*.eml"}, QDir::Files, QDir::Name))
            paths << dir.filePath(name);
        return paths;
    }
    // One line per login attempt: "<mechanism> tls=<True|False> ok=<True|False>".
    QString Logins() const { return Read(QDir(out_.path()).filePath("auth.log")); }

private:
    static QString Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QStringList Files(const char* pattern) const
    {
        QStringList texts;
        const QDir dir(out_.path());
        for (const QString& name : dir.entryList({pattern}, QDir::Files, QDir::Name))
            texts << Read(dir.filePath(name));
        return texts;
    }

    QTemporaryDir out_;
    QProcess process_;
    int port_ = 0;
};
