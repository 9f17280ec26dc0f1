// The form of the preview's e-mail step.
#include "reports/FormularioEmail.h"

#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/MessageBoxes.h"
#include "kit/Report.h"
#include "kit/ResourceLibrary.h"
#include "platform/Settings.h"
#include "reports/EnviaMail.h"
#include "shell/AppState.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

namespace reports {

namespace {

// Control ids of the "email" form in the preview resource library. Each id must match a control of
// that form.
enum ControlEmail {
    kServidor = 4001,
    kUsuario = 4002,
    kPuerto = 4003,
    kClave = 4004,
    kRemitente = 4005,
    kDestinatarios = 4006,
    kCopiaOculta = 4007,
    kEnviar = 4011,
    kSalir = 4012,
    kDibujoAdjunto = 4014,
    kAdjuntos = 4019,
    kAsunto = 4020,
    kTexto = 4024,
    kEstado = 4026,
    kServicio = 4027,
    kSsl = 4029,
};

// Length that the recipient, BCC and attachment fields are padded or cut to by Relleno.
constexpr int kLargoLista = 180;
const QString kPuerto465 = QStringLiteral("465");
// The trailing blank keeps the text within the port validator's pattern of digits and one optional
// blank.
const QString kPuerto25 = QStringLiteral("25 ");

QString Relleno(const QString& texto, int largo)
{
    // Pads with blanks to `largo` and cuts longer text. "Envio de Archivo" (16 characters) becomes
    // 60 characters ending in 44 blanks, and a 200-character list keeps only its first 180.
    return texto.leftJustified(largo, QLatin1Char(' '), true);
}

class FormEmail {
public:
    FormEmail(const QString& adjunto, QWidget* owner);
    void Run() { dlg_.Run(kit::Placement::ScreenCentre); }

private:
    void ConstruyeCampos();
    void ConstruyeServicio();
    void ConstruyePuerto();
    void ConstruyeTexto();
    void ElegirServicio(int item);
    void Enviar();

    kit::Dialog dlg_;
    QFont negrita_ = kit::MakeFont(QStringLiteral("MS SANS SERIF"), 8, true);
    QString cServicio;
    QString cServer;
    // Starts on 465 to agree with nPuerto. Edits in the port combo update both, and only nPuerto
    // is sent.
    QString cPuerto = kPuerto465;
    int nPuerto = kPuertoSsl;
    QString cUser = QStringLiteral("Escriba aqui su direccion de E-mail");
    QString cPass = Relleno({}, 30);
    QString cFrom = Relleno({}, 60);
    QString cTo = Relleno({}, kLargoLista);
    QString cBCC = Relleno({}, kLargoLista);
    QString cAttach;
    QString cSubject = Relleno(QStringLiteral("Envio de Archivo"), 60);
    QString cBody = Relleno({}, 500);
};

FormEmail::FormEmail(const QString& adjunto, QWidget* owner)
    : dlg_(QStringLiteral("email"), owner, kit::kPreviewRoot)
    , cServer(Relleno(shell::App().oCorreo.cServidorYahoo, 60))
    , cAttach(Relleno(adjunto, kLargoLista))
{
    dlg_.Window()->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ConstruyeCampos();
    ConstruyeServicio();
    ConstruyePuerto();
    ConstruyeTexto();
    // Enviar does not close the dialog, so the form can send any number of times until Salir
    // closes it with 0.
    dlg_.OnClick(kEnviar, [this] { Enviar(); });
    dlg_.OnClick(kSalir, [this] { dlg_.Close(0); });
}

void FormEmail::ConstruyeCampos()
{
    QLabel* estado = dlg_.Label(kEstado);
    kit::SetColors(estado, QColor(192, 0, 0), QColor(), true);
    estado->setFont(negrita_);
    estado->clear();
    // Publishing the label in App() is how EnviaMail finds the status text of this form.
    shell::App().oEstadoEnvio = estado;
    dlg_.Label(kDibujoAdjunto)->setPixmap(kit::Bitmap(QStringLiteral("attach"), kit::kPreviewRoot));

    const struct {
        int id;
        QString* valor;
        int ancho;
    } campos[] = {
        {kServidor, &cServer, 60},       {kUsuario, &cUser, 60},        {kClave, &cPass, 30},
        {kRemitente, &cFrom, 60},        {kDestinatarios, &cTo, kLargoLista}, {kCopiaOculta, &cBCC, kLargoLista},
        {kAdjuntos, &cAttach, kLargoLista}, {kAsunto, &cSubject, 60},
    };
    // Each field is bound to its member, so edits land in the strings that Enviar passes on.
    // Widths agree with the Relleno lengths that the members start with.
    for (const auto& c : campos) {
        kit::EntryField* campo = dlg_.Field(c.id);
        campo->BindText(*c.valor);
        campo->SetWidth(c.ancho);
    }
    dlg_.Field(kServidor)->SetColors(QColor(255, 0, 0), QColor());
    dlg_.Field(kClave)->SetPassword(true);
    kit::EntryField* adjuntos = dlg_.Field(kAdjuntos);
    auto* elegir = dlg_.Window()->findChild<QAbstractButton*>(QStringLiteral("4019b"));
    // The button is looked up by object name beside the attachments field. FAddAttach rewrites
    // cAttach and redraws that field.
    kit::Wire(elegir, [this, adjuntos] { FAddAttach(cAttach, adjuntos); }, kit::Click::Sound,
              QStringLiteral("email: attachment button"));
    dlg_.Button(kEnviar)->setFont(negrita_);
}

void FormEmail::ConstruyeServicio()
{
    QComboBox* servicio = dlg_.Combo(kServicio);
    kit::BindChoice(servicio, cServicio,
                    {QStringLiteral("MAIL YAHOO  "), QStringLiteral("MAIL GMAIL  "), QStringLiteral("MAIL HOTMAIL"),
                     QStringLiteral("OTRO MAIL   ")});
    // Choosing a service refills the server and resets the user text through ElegirServicio.
    QObject::connect(servicio, &QComboBox::currentIndexChanged, servicio, [this](int item) { ElegirServicio(item); });
}

void FormEmail::ElegirServicio(int item)
{
    const shell::ServiciosCorreo& servicios = shell::App().oCorreo;
    const QString servidores[] = {servicios.cServidorYahoo, servicios.cServidorGmail, servicios.cServidorHotmail,
                                  QStringLiteral("Escriba aqui su Servidor SMTP de correo")};
    // An index of -1, which comes when the combo is cleared, and any index past the four listed
    // services are ignored.
    if (item < 0 || item > 3)
        return;
    cServer = Relleno(servidores[item], 60);
    cUser = QStringLiteral("Escriba aqui su direccion de e-mail");
    // Update redraws the dialog after cServer and cUser change.
    dlg_.Update();
}

// The port: one of the three offered or one typed; the SSL box picks 465 (ticked) or 25.
void FormEmail::ConstruyePuerto()
{
    QComboBox* puerto = dlg_.Combo(kPuerto);
    puerto->setEditable(true);
    puerto->setInsertPolicy(QComboBox::NoInsert);
    // Accepts up to five digits and one optional trailing blank, which allows "25 " among the
    // offered items.
    puerto->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5} ?")), puerto));
    kit::BindChoice(puerto, cPuerto, {kPuerto465, kPuerto25, QStringLiteral("587")});
    kit::SetColors(puerto, QColor(255, 0, 0), Qt::white);
    puerto->setFont(negrita_);
    // Both the text and the number follow each edit of the combo text; nPuerto is what Enviar
    // sends.
    QObject::connect(puerto, &QComboBox::editTextChanged, puerto, [this](const QString& texto) {
        cPuerto = texto;
        nPuerto = int(platform::Val(texto));
    });

    QAbstractButton* ssl = dlg_.Button(kSsl);
    ssl->setChecked(shell::App().lSSL);
    // Ticking sets App().lSSL and selects item 0 ("465"); unticking selects item 1 ("25 ").
    dlg_.OnClick(kSsl, [this, ssl, puerto] {
        shell::App().lSSL = ssl->isChecked();
        puerto->setCurrentIndex(ssl->isChecked() ? 0 : 1);
    }, kit::Click::Silent);
}

// The body is a multi-line field: it shows its text without trailing blanks and keeps every edit.
void FormEmail::ConstruyeTexto()
{
    auto* texto = dlg_.ControlAs<QPlainTextEdit>(kTexto);
    QString visible = cBody;
    // Only trailing spaces are dropped for display. cBody starts as 500 blanks, so the box opens
    // empty, and after any edit cBody holds the box's own text.
    while (visible.endsWith(QLatin1Char(' ')))
        visible.chop(1);
    texto->setPlainText(visible);
    QObject::connect(texto, &QPlainTextEdit::textChanged, texto, [this, texto] { cBody = texto->toPlainText(); });
}

void FormEmail::Enviar()
{
    // The brace order must follow CorreoAEnviar's declaration: server, from, to, subject, body,
    // attachments, bcc, user, password, port.
    EnviaMail({cServer, cFrom, cTo, cSubject, cBody, cAttach, cBCC, cUser, cPass, nPuerto});
    // EnviaMail sets lSSL from the server's domain, so the SSL box is synced again after every
    // send.
    dlg_.Button(kSsl)->setChecked(shell::App().lSSL);
}

} // namespace

void FormularioEmail(const QString& adjunto, QWidget* owner)
{
    FormEmail form(adjunto, owner);
    form.Run();
}

void FAddAttach(QString& valor, kit::EntryField* campo)
{
    // The save-file dialog is used to pick the file; its filter lists every file.
    const QString elegido = kit::AskSaveFile(QStringLiteral("Seleccione un Archivo para enviar..."),
                                             QStringLiteral("Todos los Archivos (*.*)|*.*|"), QDir::currentPath(), {});
    // A cancelled dialog leaves the list as it was, but the field is still refreshed.
    if (!elegido.isEmpty()) {
        const QString actual = valor.trimmed();
        // Example: valor "a.txt" plus padding and the choice "b.pdf" give "a.txt,b.pdf" padded to
        // 180. A first file is added with no leading comma.
        valor = Relleno(actual + (actual.isEmpty() ? QString() : QStringLiteral(",")) + elegido.trimmed(), kLargoLista);
    }
    campo->Refresh();
}

} // namespace reports
