#pragma once
// A message the SMTP sink received, read by Python's e-mail package (its own reading of the mail
// standards): headers decoded, defects listed, attachments written out.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

struct CorreoRecibido {
    QString date;         // as written
    double dateEpoch = 0; // the moment it names, 0 when it does not parse
    QString messageId;
    QString subject;      // decoded
    QStringList to;       // the addresses
    QStringList toNames;  // their display names, decoded
    QStringList defects;  // what the reader found wrong, in the message or a header
    QStringList attachments; // files written into the folder given
    QStringList fileNames;   // the file name of each part that names one (get_filename), in order
    QString error;        // set when the message could not be read

    // Reads the message file `eml`; attachments go into `folder` (none written when it is empty).
    static CorreoRecibido Lee(const QString& eml, const QString& folder = {})
    {
        static const char* script = R"(
import email, email.utils, json, os, sys
from email import policy
m = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=policy.default)
out = {'defects': [type(d).__name__ for d in m.defects]}
for name in ('Date', 'Message-ID', 'Subject', 'To', 'From'):
    h = m[name]
    if h is not None:
        out['defects'] += ['%s: %s' % (name, type(d).__name__) for d in h.defects]
date = m['Date']
out['date'] = str(date or '')
try:
    out['date_epoch'] = email.utils.parsedate_to_datetime(str(date)).timestamp() if date else 0
except Exception:
    out['date_epoch'] = 0
out['message_id'] = str(m['Message-ID'] or '')
out['subject'] = str(m['Subject'] or '')
to = m['To']
out['to'] = [a.addr_spec for a in to.addresses] if to else []
out['to_names'] = [a.display_name for a in to.addresses] if to else []
files = []
names = []
for part in m.walk():
    name = part.get_filename()
    if name:
        names.append(name)
        out['defects'] += ['Content-Disposition: %s' % type(d).__name__ for d in part['Content-Disposition'].defects]
    if name and len(sys.argv) > 2 and sys.argv[2]:
        path = os.path.join(sys.argv[2], name)
        with open(path, 'wb') as f:
            f.write(part.get_payload(decode=True))
        files.append(path)
out['attachments'] = files
out['file_names'] = names
print(json.dumps(out))
)";
        QProcess python;
        python.start("/usr/bin/python3", {"-c", script, eml, folder});
        CorreoRecibido correo;
        if (!python.waitForFinished(60000) || python.exitCode() != 0) {
            correo.error = QString::fromUtf8(python.readAllStandardError());
            return correo;
        }
        const QJsonObject o = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        const auto lista = [&](const char* key) {
            QStringList l;
            for (const QJsonValue& v : o.value(key).toArray())
                l << v.toString();
            return l;
        };
        correo.date = o.value("date").toString();
        correo.dateEpoch = o.value("date_epoch").toDouble();
        correo.messageId = o.value("message_id").toString();
        correo.subject = o.value("subject").toString();
        correo.to = lista("to");
        correo.toNames = lista("to_names");
        correo.defects = lista("defects");
        correo.attachments = lista("attachments");
        correo.fileNames = lista("file_names");
        return correo;
    }
};
