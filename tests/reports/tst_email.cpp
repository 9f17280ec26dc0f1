// The preview's e-mail: the conversion of the report, the "email" form and its sends against the
// SMTP sink on loopback, through the scripted desk.
#include "common/VentanaActiva.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/ResourceLibrary.h"
#include "kit/ScriptedDesk.h"
#include "platform/MailMessage.h"
#include "platform/support/CorreoRecibido.h"
#include "platform/support/SmtpSink.h"
#include "reports/FormularioEmail.h"
#include "reports/Preview.h"
#include "shell/AppState.h"
#include "support/Informes.h"
#include "support/PaginasLeidas.h"
#include "support/WriterDePrueba.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>
#include <optional>

using namespace prueba;

namespace {

// What each message object was given, kept when it is released after its send.
struct Enviado {
    // The configuration the message held when it was released; the tests read smtpServerPort,
    // smtpUseSsl and smtpAuthenticate from it to see what the form decided, not what was typed.
    platform::MailConfiguration config;
    std::string bcc;
    std::vector<std::string> adjuntos;
    // LastError() at release: empty after a send that worked, otherwise matched by text to tell a
    // refused login, a missing file, a missing SSL or a bad address apart.
    std::string falla;
};

// One list for the whole process, held in a function-local static; init() and each round of
// sslAndPortFollowTheServer clear it, so a test sees only its own sends.
QList<Enviado>& Enviados()
{
    static QList<Enviado> enviados;
    return enviados;
}

// Registered as CDO.Message in initTestCase, so every message object the form asks for is one of
// these, and its state survives the form releasing it.
class MensajeObservado : public platform::MailMessage {
public:
    // Appends in release order, so Enviados()[i] is the i-th message released; the tests pair each
    // click of the send button with its entry this way.
    ~MensajeObservado() override { Enviados().append({configuration, bcc, Attachments(), LastError()}); }
};

// The send-failure box's text, trailing spaces included, compared verbatim, so any change to the
// form's wording fails these tests.
const QString kSinEnviar = QStringLiteral("No se pudo enviar el e-mail\r\nVerifique los datos ingresados en el formulario...    ");

// The form filled in for a server of our own ("OTRO MAIL") on `puerto`.
struct Datos {
    // Rellena sets it from its own argument before the change function runs, so a change may still
    // override it.
    int puerto = 0;
    QString servidor = QStringLiteral("127.0.0.1");
    QString usuario = QStringLiteral("usuario");
    QString clave = QStringLiteral("clave");
    QString remitente = QStringLiteral("farmacia@example.com");
    QString para = QStringLiteral("uno@example.com, dos@example.com");
    QString oculta;
    std::optional<QString> adjuntos; // the list as it opened when not given
};

// Builds Datos from its defaults, lets the change function edit them, then writes every field; the
// attachment field is written only when adjuntos is set, so otherwise it keeps what it held from
// the opening or from an earlier fill.
void Rellena(kit::Dialog& d, int puerto, const std::function<void(Datos&)>& cambio = {})
{
    Datos x;
    x.puerto = puerto;
    if (cambio)
        cambio(x);
    // The service goes first: choosing a service rewrites the server, user and port fields
    // (formOpensWithItsValuesAndFollowsTheServiceAndSslBox shows it), so setting it last would
    // undo the values below.
    d.Combo(4027)->setCurrentIndex(3);
    d.Field(4001)->setText(x.servidor);
    // The port is typed as edit text rather than picked by index, so any number fits, the sink's
    // own port included.
    d.Combo(4003)->setEditText(QString::number(x.puerto));
    d.Field(4002)->setText(x.usuario);
    d.Field(4004)->setText(x.clave);
    d.Field(4005)->setText(x.remitente);
    d.Field(4006)->setText(x.para);
    d.Field(4007)->setText(x.oculta);
    if (x.adjuntos)
        d.Field(4019)->setText(*x.adjuntos);
    // The body is always replaced, so a fill never depends on what a previous send or script left
    // in it.
    d.ControlAs<QPlainTextEdit>(4024)->setPlainText(QStringLiteral("Adjunto el listado."));
}

// Text of the form's status label; the tests expect it empty after each send, whether the send
// worked or failed.
QString Estado(kit::Dialog& d)
{
    return d.Label(4026)->text();
}

// Writes contenido to a file of that name inside dir and returns its full path; the file lasts
// only as long as dir.
QString Archivo(const QTemporaryDir& dir, const QString& nombre, const QByteArray& contenido)
{
    QFile archivo(dir.filePath(nombre));
    archivo.open(QIODevice::WriteOnly);
    archivo.write(contenido);
    return archivo.fileName();
}

} // namespace

// Each slot queues a script that runs when the form named email opens, calls the form, then checks
// what the scripted desk recorded (boxes, sounds, cursors, file requests) and what the sinks
// received.
class EmailTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // From here on every Word.Application made in this process is a headless Writer named for
        // email, which convertsTheReportAndSendsIt needs.
        UsaWriterDePrueba("email");
        // Hands the sink's certificate to the mail code through QUORVANE_MAIL_CAFILE before any
        // sink starts or any message is sent.
        qputenv("QUORVANE_MAIL_CAFILE", SmtpSink::Certificate().toLocal8Bit());
        // Every CDO.Message requested after this is a MensajeObservado, which is what fills
        // Enviados().
        platform::ObjectFactory::Register("CDO.Message", [] { return std::make_unique<MensajeObservado>(); });
        // The preview's resource library must load before any form opens; if it does not, the
        // whole run stops here.
        QVERIFY(preview_.Load());
    }

    void init()
    {
        // Resets the shared application state, such as lSSL and oCorreo, so a service or SSL
        // choice made by one test cannot leak into the next.
        shell::ResetApp();
        Enviados().clear();
    }

    void servicePresetsAndDomainsComeFromTheSettings()
    {
        QTemporaryDir dir;
        const QString ini = Archivo(dir, "Quorvane.ini",
                                    "[Correo]\r\nServidorGmail=smtp.correo.example\r\nServidorHotmail=   \r\nDominioYahoo=YAHOO.COM.AR\r\n");
        // Given values win; a missing key or one holding only spaces falls back to its built-in
        // value, e.g. ServidorHotmail of three spaces yields smtp-mail.outlook.com.
        const shell::ServiciosCorreo servicios = shell::LeeServiciosCorreo(ini);
        QCOMPARE(servicios.cServidorGmail, QStringLiteral("smtp.correo.example"));
        QCOMPARE(servicios.cServidorHotmail, QStringLiteral("smtp-mail.outlook.com"));
        QCOMPARE(servicios.cServidorYahoo, QStringLiteral("smtp.mail.yahoo.com"));
        // The domain keeps the case it was written in.
        QCOMPARE(servicios.cDominioYahoo, QStringLiteral("YAHOO.COM.AR"));
        QCOMPARE(servicios.cDominioGmail, QStringLiteral("gmail.com"));
    }

    // Tab in the body moves on to the next control, as in every form; the body keeps its text.
    void tabLeavesTheBody()
    {
        kit::ScriptedDesk desk;
        // While the scope lives, this desk answers the form's boxes, sounds and dialogs; the
        // queued script runs when the form named email opens.
        kit::DeskScope scope(desk);
        QString cuerpo;
        bool enElCuerpo = true;
        bool enLaPantalla = false;
        desk.QueueDialog("email", [&](kit::Dialog& d) {
            auto* texto = d.ControlAs<QPlainTextEdit>(4024);
            // The form is made the active window first, since focus and Tab only behave as in real
            // use when it is active.
            d.Window()->activateWindow();
            QVERIFY(prueba::VentanaActiva(d.Window()));
            texto->setFocus();
            // Selecting all makes the typed text replace whatever the body held on opening, so the
            // expected body is exactly hola.
            texto->selectAll();
            QTest::keyClicks(texto, "hola");
            // Tab must move focus rather than insert a tab character; had it been inserted, cuerpo
            // would read hola followed by a tab.
            QTest::keyClick(texto, Qt::Key_Tab);
            cuerpo = texto->toPlainText();
            enElCuerpo = texto->hasFocus();
            // Focus must still be inside the form's window, so Tab moved to another control
            // instead of leaving the form.
            enLaPantalla = QApplication::focusWidget() && QApplication::focusWidget()->window() == d.Window();
        });
        // The values are captured inside the script and compared only after FormularioEmail
        // returns.
        reports::FormularioEmail(QStringLiteral("/tmp/informe.docx"), nullptr);
        QCOMPARE(cuerpo, QStringLiteral("hola"));
        QVERIFY(!enElCuerpo);
        QVERIFY(enLaPantalla);
    }

    // The form as it opens, the service choice and the SSL box's port choice.
    void formOpensWithItsValuesAndFollowsTheServiceAndSslBox()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // Set before the form opens, so choosing the Gmail service below shows this server rather
        // than the default.
        shell::App().oCorreo.cServidorGmail = QStringLiteral("smtp.correo.example");
        desk.QueueDialog("email", [](kit::Dialog& d) {
            // The form opens on the Yahoo service, port 465 and SSL ticked; the service text
            // carries trailing spaces and is compared as it stands.
            QCOMPARE(d.Combo(4027)->currentText(), QStringLiteral("MAIL YAHOO  "));
            QCOMPARE(d.Field(4001)->text(), QStringLiteral("smtp.mail.yahoo.com"));
            QCOMPARE(d.Combo(4003)->currentText(), QStringLiteral("465"));
            QCOMPARE(d.Field(4002)->text(), QStringLiteral("Escriba aqui su direccion de E-mail"));
            QCOMPARE(d.Field(4019)->text(), QStringLiteral("/tmp/informe.docx"));
            QCOMPARE(d.Field(4020)->text(), QStringLiteral("Envio de Archivo"));
            QVERIFY(d.Button(4029)->isChecked());
            QVERIFY(Estado(d).isEmpty());
            QVERIFY(d.Field(4004)->echoMode() == QLineEdit::Password);

            // Port index 2, then the Gmail service: the service change puts the port back to 587,
            // so a service choice overrides a port picked before it.
            d.Combo(4003)->setCurrentIndex(2);
            d.Combo(4027)->setCurrentIndex(1);
            QCOMPARE(d.Field(4001)->text(), QStringLiteral("smtp.correo.example"));
            // The user hint differs in case from the Yahoo one (e-mail against E-mail); both are
            // compared exactly.
            QCOMPARE(d.Field(4002)->text(), QStringLiteral("Escriba aqui su direccion de e-mail"));
            QCOMPARE(d.Combo(4003)->currentText(), QStringLiteral("587"));
            d.Combo(4027)->setCurrentIndex(3);
            // Value() returns the field padded with spaces to 60 characters, hence the
            // leftJustified(60).
            QCOMPARE(d.Field(4001)->Value(), QStringLiteral("Escriba aqui su Servidor SMTP de correo").leftJustified(60));

            // Clearing the SSL box clears lSSL in the shared state and puts the port to 25, whose
            // combo text carries a trailing space; ticking it again restores 465.
            d.Button(4029)->click();
            QVERIFY(!shell::App().lSSL);
            QCOMPARE(d.Combo(4003)->currentText(), QStringLiteral("25 "));
            d.Button(4029)->click();
            QVERIFY(shell::App().lSSL);
            QCOMPARE(d.Combo(4003)->currentText(), QStringLiteral("465"));
        });
        reports::FormularioEmail(QStringLiteral("/tmp/informe.docx"), nullptr);
        // No queued script is left, so the form opened and its script ran.
        QVERIFY(!desk.PendingScripts());
    }

    // The servers of the Gmail and Yahoo services go with SSL to port 465 whatever was chosen; any
    // other server to the chosen port, even with the box ticked. No sender: nothing leaves the machine.
    void sslAndPortFollowTheServer()
    {
        // puerto is what is typed, tildado the box before sending, ssl the box and lSSL expected
        // after it, puertoEnviado the port the message is configured with.
        struct Caso {
            const char* nombre;
            QString servidor;
            bool tildado;
            int puerto;
            bool ssl;
            int puertoEnviado;
        };
        // Server names are matched regardless of case: smtp.GMAIL.com and SMTP.mail.yahoo.com
        // still count as Gmail and Yahoo.
        const Caso casos[] = {
            {"gmail, box cleared, port 587", QStringLiteral("smtp.GMAIL.com"), false, 587, true, 465},
            {"yahoo, port 25", QStringLiteral("SMTP.mail.yahoo.com"), true, 25, true, 465},
            {"other, box ticked, port 587", QStringLiteral("smtp.example.org"), true, 587, false, 587},
            {"other, port 465", QStringLiteral("smtp.example.org"), false, 465, false, 465},
        };
        for (const Caso& caso : casos) {
            // A fresh desk each round, so Boxes().last() and the queued script belong to this case
            // alone.
            kit::ScriptedDesk desk;
            kit::DeskScope scope(desk);
            Enviados().clear();
            desk.QueueDialog("email", [&](kit::Dialog& d) {
                Rellena(d, caso.puerto, [&](Datos& x) {
                    x.servidor = caso.servidor;
                    // With the sender cleared each send ends in the failure box, yet a message
                    // object is still made, configured and released.
                    x.remitente.clear();
                });
                // Clicked only when the box differs, since each click toggles it and also rewrites
                // the port; hence the port is typed again on the next line.
                if (d.Button(4029)->isChecked() != caso.tildado)
                    d.Button(4029)->click();
                d.Combo(4003)->setEditText(QString::number(caso.puerto));
                // After the send the box shows the SSL the form settled on: ticked for Gmail and
                // Yahoo even when cleared, left as it was for other servers.
                d.Button(4011)->click();
                QCOMPARE(d.Button(4029)->isChecked(), caso.ssl);
            });
            reports::FormularioEmail({}, nullptr);
            QCOMPARE(shell::App().lSSL, caso.ssl);
            QVERIFY2(Enviados().size() == 1, caso.nombre);
            QCOMPARE(Enviados()[0].config.smtpServerPort, caso.puertoEnviado);
            // The message's SSL follows the port sent: true exactly when it is 465, so the last
            // case, box cleared on 465, still sends with SSL.
            QCOMPARE(Enviados()[0].config.smtpUseSsl, caso.puertoEnviado == 465);
            // Authentication is requested in all four cases.
            QVERIFY(Enviados()[0].config.smtpAuthenticate);
            QCOMPARE(desk.Boxes().last().text, kSinEnviar);
        }
    }

    // Sends to the sink: the attachment list up to its first empty piece, blind copies only when
    // given, two sends from one form, the status text and the sound of each.
    void sendsOverStartTlsWithAttachmentsAndBlindCopies()
    {
        // A STARTTLS sink that accepts only usuario/clave and records every login, envelope and
        // message it sees.
        SmtpSink sink(SmtpSink::Tls::StartTls, "usuario", "clave");
        QTemporaryDir dir;
        const QString uno = Archivo(dir, "uno.txt", "uno");
        const QString dos = Archivo(dir, "dos.txt", "dos");
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        QStringList estadosDuranteElSonido;
        // Reads the status label while each sound plays: it shows the success text then, although
        // Estado reads empty once the send is over.
        desk.WhileSoundPlays([&](const QString&) {
            estadosDuranteElSonido << qobject_cast<QLabel*>(shell::App().oEstadoEnvio.data())->text();
        });
        desk.QueueDialog("email", [&](kit::Dialog& d) {
            // The list stops at its first empty piece: uno, then an empty piece between the
            // commas, so dos is never attached.
            Rellena(d, sink.Port(), [&](Datos& x) { x.adjuntos = uno + QStringLiteral(" , ,") + dos; });
            d.Button(4011)->click();
            // Second send from the same open form; an attachment field of only spaces means no
            // attachment at all.
            Rellena(d, sink.Port(), [](Datos& x) {
                x.oculta = QStringLiteral("oculto@example.com");
                x.adjuntos = QStringLiteral("   ");
            });
            d.Button(4011)->click();
            // A successful send leaves the form open with its status cleared.
            QVERIFY(d.IsOpen());
            QVERIFY(Estado(d).isEmpty());
        });
        reports::FormularioEmail({}, nullptr);

        QCOMPARE(desk.Sounds(), QStringList({"tada", "tada"}));
        QCOMPARE(estadosDuranteElSonido, QStringList({"E-mail enviado...", "E-mail enviado..."}));
        QVERIFY(desk.Boxes().isEmpty());
        // Each send shows the wait cursor and returns to the arrow, one pair per send.
        QCOMPARE(desk.CursorChanges(), QStringList({"wait", "arrow", "wait", "arrow"}));
        const QStringList mensajes = sink.Messages();
        QCOMPARE(mensajes.size(), 2);
        QVERIFY(mensajes[0].contains("filename=\"uno.txt\""));
        QVERIFY(!mensajes[0].contains("dos.txt"));
        QVERIFY(!mensajes[1].contains("filename="));
        // The blind copy receives the message, being in the second envelope, but its address never
        // appears in the message text.
        QVERIFY(!mensajes[1].contains("oculto"));
        // One envelope per message, its addresses separated by newlines: the comma-separated field
        // becomes two recipients.
        QCOMPARE(sink.Recipients(), QStringList({"uno@example.com\ndos@example.com\n",
                                                 "uno@example.com\ndos@example.com\noculto@example.com\n"}));
        // Both sessions logged in with PLAIN after TLS was started.
        QCOMPARE(sink.Logins(), QStringLiteral("PLAIN tls=True ok=True\nPLAIN tls=True ok=True\n"));
        // With no blind copies given, bcc stays empty instead of holding the blank field.
        QCOMPARE(Enviados()[0].bcc, std::string());
    }

    // A refused login, a missing attachment, a server without TLS for a password: the send-failure
    // box, the form open with its values; the next send works.
    void failedSendsKeepTheFormForAnotherTry()
    {
        SmtpSink conTls(SmtpSink::Tls::StartTls, "usuario", "clave");
        // This sink offers no TLS, for the case where the password would travel in clear.
        SmtpSink sinTls(SmtpSink::Tls::None, "usuario", "clave");
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.QueueDialog("email", [&](kit::Dialog& d) {
            // The user hint itself as user name passes the form's check, is sent, and the sink
            // refuses the login.
            Rellena(d, conTls.Port(), [](Datos& x) { x.usuario = QStringLiteral("Escriba aqui su direccion de E-mail"); });
            d.Button(4011)->click();
            // The missing attachment fails before any login: the sink records two logins for three
            // sends to it.
            Rellena(d, conTls.Port(), [](Datos& x) { x.adjuntos = QStringLiteral("/no/existe.docx"); });
            d.Button(4011)->click();
            // An empty QString, unlike leaving adjuntos unset, clears the missing file from the
            // field; against the plain sink the send fails naming SSL and that sink sees no login.
            Rellena(d, sinTls.Port(), [](Datos& x) { x.adjuntos = QString(); });
            d.Button(4011)->click();
            // After three failures the form stays open, its recipients as typed, ready for another
            // try.
            QVERIFY(d.IsOpen());
            QVERIFY(Estado(d).isEmpty());
            QCOMPARE(d.Field(4006)->text(), QStringLiteral("uno@example.com, dos@example.com"));
            Rellena(d, conTls.Port(), [](Datos& x) { x.adjuntos = QString(); });
            d.Button(4011)->click();
        });
        reports::FormularioEmail({}, nullptr);

        QCOMPARE(desk.Boxes().size(), 3);
        for (const kit::Box& box : desk.Boxes()) {
            QCOMPARE(box.kind, kit::BoxKind::Stop);
            QCOMPARE(box.title, QStringLiteral(" ERROR DE ENVIO"));
            QCOMPARE(box.text, kSinEnviar);
        }
        // One message object per click, failed ones included, which is how each failure can be
        // checked by its text.
        QCOMPARE(Enviados().size(), 4);
        QVERIFY2(QString::fromStdString(Enviados()[0].falla).contains("Login denied"), Enviados()[0].falla.c_str());
        QVERIFY2(QString::fromStdString(Enviados()[1].falla).contains("/no/existe.docx"), Enviados()[1].falla.c_str());
        QVERIFY2(QString::fromStdString(Enviados()[2].falla).contains("SSL"), Enviados()[2].falla.c_str());
        QVERIFY(Enviados()[3].falla.empty());
        QCOMPARE(conTls.Messages().size(), 1);
        QCOMPARE(conTls.Logins(), QStringLiteral("PLAIN tls=True ok=False\nPLAIN tls=True ok=True\n"));
        QVERIFY(sinTls.Messages().isEmpty());
        QVERIFY(sinTls.Logins().isEmpty());
        // Only the last, successful send plays a sound.
        QCOMPARE(desk.Sounds().size(), 1);
    }

    // An attachment whose name holds a line break: the send-failure box, the failure naming the
    // attachment, and nothing reaches the server. The next send, of a name beyond ASCII, arrives with
    // the name as it is.
    void attachmentNamedWithALineBreakIsRefused()
    {
        SmtpSink sink(SmtpSink::Tls::StartTls, "usuario", "clave");
        QTemporaryDir dir;
        // A file name holding CR LF and a line shaped like a header, which must never show up in
        // what is sent.
        const QString inyectado = Archivo(dir, QStringLiteral("inj\r\nX-Injected: yes\r\n\r\nHELLO.docx"), "uno");
        // A name with accents and Ñ that must arrive unchanged.
        const QString acentuado = Archivo(dir, QStringLiteral("Remisión Ñandú.docx"), "dos");
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.QueueDialog("email", [&](kit::Dialog& d) {
            Rellena(d, sink.Port(), [&](Datos& x) { x.adjuntos = inyectado; });
            d.Button(4011)->click();
            QVERIFY(d.IsOpen());
            QVERIFY(Estado(d).isEmpty());
            Rellena(d, sink.Port(), [&](Datos& x) { x.adjuntos = acentuado; });
            d.Button(4011)->click();
        });
        reports::FormularioEmail({}, nullptr);

        QCOMPARE(desk.Boxes().size(), 1);
        QCOMPARE(desk.Boxes()[0].kind, kit::BoxKind::Stop);
        QCOMPARE(desk.Boxes()[0].title, QStringLiteral(" ERROR DE ENVIO"));
        QCOMPARE(desk.Boxes()[0].text, kSinEnviar);
        QCOMPARE(Enviados().size(), 2);
        const QString falla = QString::fromStdString(Enviados()[0].falla);
        // The failure names the attachment with CR and LF written as \x0D\x0A, so the text stays
        // on one readable line.
        QVERIFY2(falla.contains("name of the attachment") && falla.contains("inj\\x0D\\x0AX-Injected: yes"), qPrintable(falla));
        // The refused message kept no attachment.
        QVERIFY(Enviados()[0].adjuntos.empty());
        QVERIFY(Enviados()[1].falla.empty());
        // One login only: the refused send never reached the server.
        QCOMPARE(sink.Logins(), QStringLiteral("PLAIN tls=True ok=True\n"));
        QCOMPARE(sink.MessageFiles().size(), 1);
        // Lee parses the stored message; empty error and defects mean it parsed without complaint.
        const CorreoRecibido correo = CorreoRecibido::Lee(sink.MessageFiles().first());
        QVERIFY2(correo.error.isEmpty(), qPrintable(correo.error));
        QVERIFY2(correo.defects.isEmpty(), qPrintable(correo.defects.join(", ")));
        QCOMPARE(correo.fileNames, QStringList({QStringLiteral("Remisión Ñandú.docx")}));
        // The single message that arrived is the accented one, with no trace of the injected
        // header.
        QVERIFY(!sink.Messages()[0].contains("X-Injected"));
    }

    // A line break (CR, LF, CR LF) or a text that is not an address in the sender, the recipients or
    // the blind copies: the form's send-failure box and nothing reaches the server; the addresses
    // the form shows are then exactly the envelope's.
    void addressFieldsRefuseLineBreaksAndWhatIsNotAnAddress()
    {
        SmtpSink sink(SmtpSink::Tls::StartTls, "usuario", "clave");
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // Each address field with the prefix its failure text starts with.
        const struct {
            int id;
            const char* error;
        } campos[] = {{4005, "sender: "}, {4006, "recipients: "}, {4007, "blind copies: "}};
        // CR, LF and CR LF breaks, and two addresses separated by a space, which is not one
        // address.
        const QString malos[] = {QStringLiteral("uno@example.com\rotro@example.com"),
                                 QStringLiteral("uno@example.com\notro@example.com"),
                                 QStringLiteral("uno@example.com\r\notro@example.com"),
                                 QStringLiteral("uno@example.com otro@example.com")};
        int intentos = 0;
        desk.QueueDialog("email", [&](kit::Dialog& d) {
            for (const auto& campo : campos) {
                for (const QString& malo : malos) {
                    // Each attempt starts from a full valid fill, so only the field under test is
                    // wrong.
                    Rellena(d, sink.Port());
                    d.Field(campo.id)->setText(malo);
                    // The field holds the break as set, so the refusal comes from the send and not
                    // from the field filtering it.
                    QCOMPARE(d.Field(campo.id)->text(), malo);
                    d.Button(4011)->click();
                    ++intentos;
                    // One new box per attempt; 3 fields by 4 bad values give 12, and the final
                    // count after the form closes shows the valid send added none.
                    QCOMPARE(desk.Boxes().size(), intentos);
                    QCOMPARE(desk.Boxes().last().title, QStringLiteral(" ERROR DE ENVIO"));
                    QCOMPARE(desk.Boxes().last().text, kSinEnviar);
                    QVERIFY(Estado(d).isEmpty());
                    QVERIFY2(QString::fromStdString(Enviados().last().falla).startsWith(campo.error),
                             Enviados().last().falla.c_str());
                }
            }
            // A display-name form and a semicolon separator are valid in the blind copies and give
            // two envelope addresses.
            Rellena(d, sink.Port(), [](Datos& x) { x.oculta = QStringLiteral("Oculto <oculto@example.com>; otro@example.com"); });
            d.Button(4011)->click();
        });
        reports::FormularioEmail({}, nullptr);
        QCOMPARE(desk.Boxes().size(), intentos);
        // One message only, despite 12 refused attempts; its envelope has both recipients and both
        // blind copies as bare addresses, the display name dropped.
        QCOMPARE(sink.Recipients(), QStringList({"uno@example.com\ndos@example.com\noculto@example.com\notro@example.com\n"}));
        QCOMPARE(sink.Logins(), QStringLiteral("PLAIN tls=True ok=True\n"));
        QCOMPARE(desk.Sounds(), QStringList({"tada"}));
    }

    // A user of only spaces, an empty password or a recipient of one space each stops the send
    // with the Atención box; port 2525 has no sink, which never matters because nothing is sent.
    void userPasswordAndRecipientAreRequired()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.QueueDialog("email", [&](kit::Dialog& d) {
            const std::function<void(Datos&)> faltas[] = {
                [](Datos& x) { x.usuario = QStringLiteral("  "); },
                [](Datos& x) { x.clave.clear(); },
                [](Datos& x) { x.para = QStringLiteral(" "); },
            };
            for (const auto& falta : faltas) {
                Rellena(d, 2525, falta);
                d.Button(4011)->click();
            }
        });
        reports::FormularioEmail({}, nullptr);
        QCOMPARE(desk.Boxes().size(), 3);
        for (const kit::Box& box : desk.Boxes()) {
            QCOMPARE(box.title, QStringLiteral("Atención"));
            QCOMPARE(box.text, QStringLiteral("Para enviar el e-mail Son Requeridos:\r\nNombre de Usuario,Contraseña y Destinatario   "));
        }
        QVERIFY(Enviados().isEmpty());
        // The check happens before any send starts, so the cursor never changes.
        QVERIFY(desk.CursorChanges().isEmpty());
    }

    // The attachment button adds each chosen file after a comma; the list stops at 180 characters.
    void addingFilesCutsTheListAt180()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // 14 + 60 + 5 gives a path of 79 characters.
        const QString largo = QStringLiteral("/srv/informes/") + QString(60, QLatin1Char('x')) + QStringLiteral(".docx");
        desk.QueueDialog("email", [&](kit::Dialog& d) {
            // The add button is found by its object name, the attachment field's id followed by b.
            QAbstractButton* agregar = d.Window()->findChild<QAbstractButton*>(QStringLiteral("4019b"));
            QVERIFY(agregar);
            desk.QueueFile(largo);
            agregar->click();
            // Each chosen file goes after a comma: /tmp/a.docx and its comma (12) plus largo (79)
            // give 91 characters.
            QCOMPARE(d.Field(4019)->text(), QStringLiteral("/tmp/a.docx,") + largo);
            // An empty file name leaves the list untouched.
            desk.QueueFile(QString());
            agregar->click();
            QCOMPARE(d.Field(4019)->text(), QStringLiteral("/tmp/a.docx,") + largo);
            desk.QueueFile(largo);
            agregar->click();
            desk.QueueFile(largo);
            agregar->click();
            // 91, then 171, then 251 cut to 180: the list is truncated, not refused, and the last
            // path is cut mid-name.
            QCOMPARE(d.Field(4019)->Value().size(), 180);
            QCOMPARE(d.Field(4019)->text(), (QStringLiteral("/tmp/a.docx,") + largo + "," + largo + "," + largo).left(180));
        });
        reports::FormularioEmail(QStringLiteral("/tmp/a.docx"), nullptr);
        // One request per click, the one answered with an empty name included.
        QCOMPARE(desk.FileRequests().size(), 4);
        // The chooser is asked in Save mode, with this title and filter and no default name.
        QCOMPARE(desk.FileRequests()[0].mode, kit::FileMode::Save);
        QCOMPARE(desk.FileRequests()[0].title, QStringLiteral("Seleccione un Archivo para enviar..."));
        QCOMPARE(desk.FileRequests()[0].filter, QStringLiteral("Todos los Archivos (*.*)|*.*|"));
        QVERIFY(desk.FileRequests()[0].defaultName.isEmpty());
    }

    // The whole step on a real Writer: the report converted and saved in the current folder, then
    // sent from the form as its attachment.
    void convertsTheReportAndSendsIt()
    {
        QTemporaryDir dir;
        const QString antes = QDir::currentPath();
        // The converted report is saved in the current folder, so it is switched to the temporary
        // one and restored after the send.
        QDir::setCurrent(dir.path());
        SmtpSink sink(SmtpSink::Tls::StartTls, "usuario", "clave");
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // A pending-list report of at least two pages, checked just below.
        reports::TPreview p(PendientesCompletas(120), BibliotecaPreview());
        const int paginas = p.PageCount();
        QVERIFY(paginas >= 2);
        QString adjunto;
        const QString asunto = QStringLiteral("Envío del listado: transacciones pendientes de confirmación");
        desk.QueueDialog("email", [&](kit::Dialog& d) {
            // The attachment field as the form opened; Rellena leaves it alone since adjuntos is
            // unset.
            adjunto = d.Field(4019)->text();
            Rellena(d, sink.Port());
            d.Field(4020)->setText(asunto);
            d.Button(4011)->click();
        });
        // GeneraEmail converts through the Writer, saves, shows the conversion notice and the
        // saved-file box, then opens the form.
        p.GeneraEmail();
        QDir::setCurrent(antes);

        // The saved name is the report's title, an underscore and today's date as ddMMyy, with the
        // .docx extension.
        const QString nombre = QStringLiteral("TRANSACCIONES PENDIENTES_") + QDate::currentDate().toString("ddMMyy") + ".docx";
        const QString ruta = QDir(dir.path()).absoluteFilePath(nombre);
        QCOMPARE(adjunto, ruta);
        QCOMPARE(desk.Boxes().size(), 2);
        QCOMPARE(desk.Boxes()[0].title, QStringLiteral("AVISO DE CONVERSION A FORMATO DE WORD"));
        QCOMPARE(desk.Boxes()[1].title, QStringLiteral("Aviso"));
        QCOMPARE(desk.Boxes()[1].text, QStringLiteral("Se guardó el archivo convertido en:\r\n") + ruta + "    ");
        // The .docx holds as many entries under word/media/ as the preview has pages.
        QCOMPARE(Salida("unzip", {"-Z1", ruta}).count("word/media/"), paginas);
        QCOMPARE(sink.Messages().size(), 1);
        QVERIFY(sink.Messages()[0].contains("filename=\"" + nombre + "\""));
        QCOMPARE(desk.Sounds(), QStringList({"tada"}));

        // The message as received: its headers, and the attached document's pages read back.
        const QDir recibidos(dir.filePath("recibidos"));
        QVERIFY(recibidos.mkpath("."));
        const CorreoRecibido correo = CorreoRecibido::Lee(sink.MessageFiles().first(), recibidos.path());
        QVERIFY2(correo.error.isEmpty(), qPrintable(correo.error));
        QVERIFY2(correo.defects.isEmpty(), qPrintable(correo.defects.join(", ")));
        QCOMPARE(correo.subject, asunto);
        // The Date header lies within ten minutes of now, leaving room for clock and run time.
        QVERIFY2(std::abs(correo.dateEpoch - QDateTime::currentSecsSinceEpoch()) < 600, qPrintable(correo.date));
        // Message-ID ends with the sender's domain.
        QVERIFY2(correo.messageId.endsWith("@example.com>"), qPrintable(correo.messageId));
        QCOMPARE(correo.attachments, QStringList({recibidos.filePath(nombre)}));
        // The received attachment is turned to PDF and compared page by page with the preview;
        // value(0) gives an empty path when nothing was converted, caught by the next check.
        const QString pdf = ComoPdf(correo.attachments, dir.filePath("convertido")).value(0);
        QVERIFY(!pdf.isEmpty());
        const QStringList diferencias = DiferenciasConLaPreview(*p.oDevice, pdf);
        QVERIFY2(diferencias.isEmpty(), qPrintable(diferencias.join("; ")));
    }

private:
    // Loaded once in initTestCase and kept for the whole run.
    kit::ResourceLibrary preview_{BibliotecaPreview()};
};

QTEST_MAIN(EmailTest)
#include "tst_email.moc"
