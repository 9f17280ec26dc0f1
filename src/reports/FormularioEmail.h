#pragma once
// The e-mail step's form "email" of the preview library: mail service, server, port, account,
// addresses, attachments, subject and text. It sends any number of times until it is closed.
#include <QString>

class QWidget;

namespace kit {
class EntryField;
}

namespace reports {

// Opens the form centred over `owner` with the attachment list starting as `adjunto`; returns
// when it has closed.
void FormularioEmail(const QString& adjunto, QWidget* owner);

// The attachment field's button: one file chosen with the file dialog is added to the
// comma-separated list `valor` (cut at 180 characters) and the field shows it again.
void FAddAttach(QString& valor, kit::EntryField* campo);

} // namespace reports
