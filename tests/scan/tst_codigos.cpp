// The four field checks of scanned and typed codes: the split and its counting rule, the boxes, the
// values written, the reception rows, the waits and the held-down exit button.
#include "kit/EntryField.h"
#include "kit/ScriptedDesk.h"
#include "shell/AppState.h"
#include "scan/CortaGtin.h"
#include "scan/ExtraeCodigos.h"
#include "scan/GetCodigos.h"
#include "scan/ParteCodigo.h"
#include "scan/ValidaGtin.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <utility>
#include <vector>

using namespace scan;

namespace {

// A 14-character GTIN; each test code is "01", this GTIN, "21", then the serial, so the GTIN fills
// characters 3 to 16.
const QString kGtin = QStringLiteral("07795381410953");
// init() writes this into gtin and numero_serial, so a refused code shows up as both values still
// reading PREVIO.
const QString kPrevio = QStringLiteral("PREVIO");
// Both waits are zero, so the checks do not pause before reading a code.
const scan::EsperasEscaneo kSinEsperas{0, 0};

// Codigo("") is "01" + 14 + "21" = 18 characters with no serial, the case named "18 characters, no
// serial".
QString Codigo(const QString& resto)
{
    return QStringLiteral("01") + kGtin + QStringLiteral("21") + resto;
}

// Builds the blank-padded values: 20 blanks for a reception serial, 60 for a reset manual field.
QString Blancos(int n)
{
    return QString(n, QLatin1Char(' '));
}

// The reception list as the scan sees it: GTIN and serial per row.
class ListaPrueba : public FilasEscaneadas {
public:
    int Cuenta() const override { return static_cast<int>(filas.size()); }
    // A row holds no package only when both its GTIN and serial are blank by TextoVacio; the
    // starting row of single blanks counts as empty.
    bool SinPaquete(int fila) const override
    {
        return TextoVacio(filas[fila].first) && TextoVacio(filas[fila].second);
    }
    // Overwrites the row in place; a first read code fills the starting row this way instead of
    // appending.
    void PonPaquete(int fila, const QString& gtin, const QString& serial) override { filas[fila] = {gtin, serial}; }
    // Later codes add rows at the end, so the list grows by one per code after the first.
    void AgregaPaquete(const QString& gtin, const QString& serial) override { filas.emplace_back(gtin, serial); }
    // Only counts calls, so tests can check that a blank serial sent the user to the serial cell
    // exactly once.
    void EditaSerialDeLaUltima() override { ++ediciones; }

    // One blank starting row, as a new reception list has;
    // receptionRefusesAnEmptyListAsNoStartingRow clears it to test the case without it.
    std::vector<std::pair<QString, QString>> filas{{QStringLiteral(" "), QStringLiteral(" ")}};
    int ediciones = 0;
};

// The widgets and list one check is given: the bound text, the scan field, the exit and look-up
// buttons and the reception rows.
struct Pantalla {
    Pantalla()
    {
        // Binds the field's text to valor; tests set valor before a check and read back valor and
        // the field text afterwards.
        campo.BindText(valor);
        // The look-up button starts disabled, so an enabled button proves that a read code turned
        // it on.
        consultar.setEnabled(false);
    }
    QString valor;
    kit::EntryField campo;
    QPushButton salir;
    QPushButton consultar;
    ListaPrueba lista;
};

// The titles of every box shown so far, in the order shown; compared against the one expected
// title or an empty list.
QStringList Titulos(const kit::ScriptedDesk& desk)
{
    QStringList titulos;
    for (const kit::Box& box : desk.Boxes())
        titulos << box.title;
    return titulos;
}

} // namespace

class CodigosTest : public QObject {
    Q_OBJECT

private slots:
    // Qt runs this slot before every test function; scanChecks also calls it between its two
    // checks to restore PREVIO.
    void init()
    {
        shell::ResetApp();
        shell::App().gtin = kPrevio;
        shell::App().numero_serial = kPrevio;
    }

    // Matches do not overlap: in "1010" the search finds "10" at 0 and resumes at 2, giving 2;
    // "101" gives only 1.
    void countsWithoutOverlapping_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("cuenta");
        QTest::newRow("none") << "ABC" << 0;
        QTest::newRow("one, zero, one") << "101" << 1;
        QTest::newRow("one, zero, one, zero") << "1010" << 2;
        QTest::newRow("apart") << "10X10Y10" << 3;
        QTest::newRow("empty") << "" << 0;
    }
    void countsWithoutOverlapping()
    {
        QFETCH(QString, texto);
        QFETCH(int, cuenta);
        QCOMPARE(CuentaSinSolapar(texto, u"10"), cuenta);
    }

    // Both scan checks on one text: what each accepts, the box shown, the values written.
    void scanChecks_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("caja");          // title of the one box shown, empty for none
        QTest::addColumn<QString>("gtin");
        QTest::addColumn<QString>("serialManual");  // numero_serial after ExtraeCodigos
        QTest::addColumn<QString>("serialRecepcion"); // numero_serial after GetCodigos
        QTest::addColumn<bool>("aceptaManual");
        QTest::addColumn<bool>("aceptaRecepcion");

        const QString previo = kPrevio;
        // Title of the box for an ambiguous serial; rows that expect it also expect one beep and a
        // serial of 20 blanks.
        const QString aviso = QStringLiteral(" MUCHA ATENCION...");
        // Serial "22563938": the manual check keeps it as typed, while reception pads it to 20
        // characters and returns false.
        QTest::newRow("tooltip example") << "01077953814109532122563938" << "" << kGtin << "22563938"
                                         << "22563938            " << true << false;
        // No serial at all: the manual check writes an empty serial, and reception writes 20
        // blanks and sends the user to the serial cell.
        QTest::newRow("18 characters, no serial") << Codigo("") << "" << kGtin << "" << Blancos(20) << true << true;
        // A bare 14-character GTIN is too short to be a code: the AVISO box is shown and both
        // values stay PREVIO.
        QTest::newRow("bare GTIN") << kGtin << "AVISO" << previo << previo << previo << false << false;
        QTest::newRow("short code") << "0107795381" << "AVISO" << previo << previo << previo << false << false;
        // A code not starting with "01" gets " ERROR DE GTIN", with its leading blank, and changes
        // nothing.
        QTest::newRow("no 01 prefix") << "02077953814109532122563938" << " ERROR DE GTIN" << previo << previo << previo
                                      << false << false;
        // The two adjacent literals join into one serial part; the serial is cut before the "17"
        // and the "10", leaving "ABC123".
        QTest::newRow("expiry then batch") << Codigo("ABC12317261231" "10LOTE5") << "" << kGtin << "ABC123"
                                           << "ABC123              " << true << false;
        // The order of expiry and batch does not matter; the serial is still cut to "ABC123".
        QTest::newRow("batch then expiry") << Codigo("ABC12310LOTE517261231") << "" << kGtin << "ABC123"
                                           << "ABC123              " << true << false;
        // A lone "10" with no "17" does not cut: the whole "XY9910L5" is kept as the serial.
        QTest::newRow("lone batch") << Codigo("XY9910L5") << "" << kGtin << "XY9910L5" << "XY9910L5            "
                                    << true << false;
        // A lone "17" with no "10" is likewise kept whole.
        QTest::newRow("lone expiry") << Codigo("XY9917261231") << "" << kGtin << "XY9917261231"
                                     << "XY9917261231        " << true << false;
        // Two "10" marks make the cut ambiguous: the box and beep are shown, and the serial is
        // blanked in both checks.
        QTest::newRow("two batches") << Codigo("AB10CD10EF") << aviso << kGtin << Blancos(20) << Blancos(20) << true
                                     << true;
        QTest::newRow("two expiries") << Codigo("AB17CD17") << aviso << kGtin << Blancos(20) << Blancos(20) << true
                                      << true;
        // "SE1010" holds two non-overlapping "10" marks, so it counts as two batches and is
        // ambiguous.
        QTest::newRow("one, zero, one, zero") << Codigo("SE1010") << aviso << kGtin << Blancos(20) << Blancos(20)
                                              << true << true;
        // Two "17" marks with one "10" are ambiguous too.
        QTest::newRow("serial with 17, expiry and batch")
            << Codigo("S17X17261231" "10L1") << aviso << kGtin << Blancos(20) << Blancos(20) << true << true;
        // One "17" and one "10" cut at the first "17", so the serial inside "S17X10L1" becomes
        // "S".
        QTest::newRow("serial with 17, batch only") << Codigo("S17X10L1") << "" << kGtin << "S"
                                                    << "S                   " << true << false;
        // The manual check keeps all 21 characters, while reception cuts to 20 ("...QRST").
        QTest::newRow("21-character serial") << Codigo("ABCDEFGHIJKLMNOPQRSTU") << "" << kGtin
                                             << "ABCDEFGHIJKLMNOPQRSTU" << "ABCDEFGHIJKLMNOPQRST" << true << false;
        // Outer blanks are dropped by both checks: the manual one trims valor, and reception is
        // handed SinBlancos(texto).
        QTest::newRow("blanks around") << "  01077953814109532122563938  " << "" << kGtin << "22563938"
                                       << "22563938            " << true << false;
    }
    void scanChecks()
    {
        QFETCH(QString, texto);
        QFETCH(QString, caja);
        QFETCH(QString, gtin);
        QFETCH(QString, serialManual);
        QFETCH(QString, serialRecepcion);
        QFETCH(bool, aceptaManual);
        QFETCH(bool, aceptaRecepcion);
        const QStringList cajas = caja.isEmpty() ? QStringList() : QStringList{caja};
        // Only the ambiguous-serial box comes with a beep; the other boxes are silent.
        const int beeps = caja == QStringLiteral(" MUCHA ATENCION...") ? 1 : 0;
        {
            kit::ScriptedDesk desk;
            kit::DeskScope scope(desk);
            Pantalla p;
            p.valor = texto;
            QCOMPARE(ExtraeCodigos(p.valor, &p.salir, &p.campo, {}, kSinEsperas), aceptaManual);
            QCOMPARE(Titulos(desk), cajas);
            QCOMPARE(desk.Beeps(), beeps);
            QCOMPARE(shell::App().gtin, gtin);
            QCOMPARE(shell::App().numero_serial, serialManual);
        }
        // Resets gtin and numero_serial to PREVIO, so the reception check cannot pass on values
        // the manual check wrote.
        init();
        {
            kit::ScriptedDesk desk;
            kit::DeskScope scope(desk);
            Pantalla p;
            p.valor = texto;
            QCOMPARE(GetCodigos(SinBlancos(texto), &p.campo, &p.salir, &p.consultar, p.lista, kSinEsperas),
                     aceptaRecepcion);
            QCOMPARE(Titulos(desk), cajas);
            QCOMPARE(desk.Beeps(), beeps);
            QCOMPARE(shell::App().gtin, gtin);
            QCOMPARE(shell::App().numero_serial, serialRecepcion);
            // A code counts as read when the GTIN was written; every refused row leaves kPrevio.
            const bool leido = gtin == kGtin;
            // A read code fills the starting row and enables the look-up; a refused one changes neither.
            QCOMPARE(p.lista.filas.size(), size_t(1));
            QCOMPARE(p.lista.filas[0].first, leido ? kGtin : QStringLiteral(" "));
            QCOMPARE(p.lista.filas[0].second, leido ? serialRecepcion : QStringLiteral(" "));
            QCOMPARE(p.consultar.isEnabled(), leido);
            // A blank serial sends the user to the row's serial cell.
            QCOMPARE(p.lista.ediciones, leido && TextoVacio(serialRecepcion) ? 1 : 0);
        }
    }

    // Accepted text is left trimmed in valor; a refused prefix keeps the text padded to 60; a
    // too-short code resets valor to 60 blanks and empties the field.
    void manualFieldKeepsTheTrimmedOrResetText()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        Pantalla p;
        p.valor = QStringLiteral("  01077953814109532122563938 ");
        QVERIFY(ExtraeCodigos(p.valor, &p.salir, &p.campo, QStringLiteral("TM"), kSinEsperas));
        QCOMPARE(p.valor, QStringLiteral("01077953814109532122563938"));

        // With the leading blank dropped, the text is left-justified to 60 characters.
        p.valor = QStringLiteral(" 0277953814109532122563938");
        QVERIFY(!ExtraeCodigos(p.valor, &p.salir, &p.campo, {}, kSinEsperas));
        QCOMPARE(p.valor, QStringLiteral("0277953814109532122563938").leftJustified(60, QLatin1Char(' ')));

        p.valor = QStringLiteral("0107795");
        QVERIFY(!ExtraeCodigos(p.valor, &p.salir, &p.campo, {}, kSinEsperas));
        QCOMPARE(p.valor, Blancos(60));
        QCOMPARE(p.campo.text(), QString());
    }

    // With the "TM" argument, blank text passes with no box; without it, AVISO is shown. Reception
    // accepts empty text, shows no further box and leaves the GTIN.
    void emptyTextPassesOnlyWithItsTag()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        Pantalla p;
        p.valor = Blancos(60);
        QVERIFY(ExtraeCodigos(p.valor, &p.salir, &p.campo, QStringLiteral("TM"), kSinEsperas));
        QVERIFY(desk.Boxes().isEmpty());
        QVERIFY(!ExtraeCodigos(p.valor, &p.salir, &p.campo, {}, kSinEsperas));
        QCOMPARE(Titulos(desk), QStringList{QStringLiteral("AVISO")});
        QVERIFY(GetCodigos(QString(), &p.campo, &p.salir, &p.consultar, p.lista, kSinEsperas));
        QCOMPARE(desk.Boxes().size(), 1);
        QCOMPARE(shell::App().gtin, kPrevio);
    }

    // Three codes in turn: the first fills the starting row and the other two are appended. After
    // each one, valor is 60 blanks and the field is empty with the cursor at 0.
    void receptionAppendsAfterTheStartingRowAndEmptiesTheField()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        Pantalla p;
        const QStringList codigos{Codigo("SERIE1"), Codigo("SERIE2"), Codigo("")};
        for (const QString& codigo : codigos) {
            p.campo.setText(codigo);
            p.campo.setCursorPosition(codigo.size());
            GetCodigos(codigo, &p.campo, &p.salir, &p.consultar, p.lista, kSinEsperas);
            QCOMPARE(p.valor, Blancos(60));
            QCOMPARE(p.campo.text(), QString());
            QCOMPARE(p.campo.cursorPosition(), 0);
            // Disabled again after every code, so the final check shows that the later codes leave
            // the button alone.
            p.consultar.setEnabled(false); // later codes leave the look-up button as it is
        }
        QCOMPARE(p.lista.filas.size(), size_t(3));
        // The second code sits in the second row, its serial padded to 20.
        QCOMPARE(p.lista.filas[1].second, QStringLiteral("SERIE2").leftJustified(20, QLatin1Char(' ')));
        QCOMPARE(p.lista.filas[2].second, Blancos(20));
        QVERIFY(!p.consultar.isEnabled());
        // Only the third code, which has no serial, sends the user to the serial cell.
        QCOMPARE(p.lista.ediciones, 1);
        QVERIFY(desk.Boxes().isEmpty());
    }

    void receptionRefusesAnEmptyListAsNoStartingRow()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        Pantalla p;
        // With no row at all, the code is refused; afterwards the list is expected to hold one row
        // and the look-up to stay disabled.
        p.lista.filas.clear(); // an import of a header-only file leaves no row at all
        QVERIFY(!GetCodigos(Codigo("SERIE1"), &p.campo, &p.salir, &p.consultar, p.lista, kSinEsperas));
        QCOMPARE(p.lista.filas.size(), size_t(1));
        QVERIFY(!p.consultar.isEnabled());
    }

    // The field holds only part of the serial ("2256"); the timer adds "3938" 50 ms into a 300 ms
    // wait. The full "22563938" is read only if the wait keeps processing events.
    void waitKeepsProcessingMessages()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        Pantalla p;
        p.campo.setText(QStringLiteral("0107795381410953212256"));
        // The scanner's last keystrokes arrive while the check waits.
        QTimer::singleShot(50, &p.campo, [&] { p.campo.insert(QStringLiteral("3938")); });
        QVERIFY(ExtraeCodigos(p.valor, &p.salir, &p.campo, {}, EsperasEscaneo{300, 0}));
        QCOMPARE(shell::App().numero_serial, QStringLiteral("22563938"));
    }

    // The press lands 30 ms into GetCodigos' 200 ms wait. While the exit button is held, all four
    // checks let short codes pass without a box, and CortaGtin leaves cCod untouched. After
    // release, ValidaGtin refuses "0779" with one box.
    void exitButtonHeldDownLetsTheFocusGo()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        Pantalla p;
        p.salir.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.salir));
        // Pressed during the wait: looked at after it.
        QTimer::singleShot(30, &p.salir, [&] { QTest::mousePress(&p.salir, Qt::LeftButton); });
        QVERIFY(GetCodigos(QStringLiteral("0107"), &p.campo, &p.salir, &p.consultar, p.lista, EsperasEscaneo{200, 0}));
        QVERIFY(ExtraeCodigos(p.valor = QStringLiteral("0107"), &p.salir, &p.campo, {}, kSinEsperas));
        QVERIFY(ValidaGtin(QStringLiteral("0779"), &p.salir));
        QString cCod = kPrevio;
        QVERIFY(CortaGtin(QStringLiteral("0779"), cCod, &p.consultar, &p.salir));
        QCOMPARE(cCod, kPrevio);
        QTest::mouseRelease(&p.salir, Qt::LeftButton);
        QVERIFY(desk.Boxes().isEmpty());
        QVERIFY(!ValidaGtin(QStringLiteral("0779"), &p.salir));
        QCOMPARE(desk.Boxes().size(), 1);
    }

    // While the scan field itself is held down, the manual check passes "0107" with no box; once
    // released, the same text gets AVISO.
    void scanFieldHeldDownPassesTheManualCheck()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        Pantalla p;
        p.campo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.campo));
        QTest::mousePress(&p.campo, Qt::LeftButton);
        p.valor = QStringLiteral("0107");
        QVERIFY(ExtraeCodigos(p.valor, &p.salir, &p.campo, {}, kSinEsperas));
        QTest::mouseRelease(&p.campo, Qt::LeftButton);
        QVERIFY(!ExtraeCodigos(p.valor, &p.salir, &p.campo, {}, kSinEsperas));
        QCOMPARE(Titulos(desk), QStringList{QStringLiteral("AVISO")});
    }

    // A 14-character text passes even with a leading blank, and a longer one passes too, but one
    // ending in a blank is refused.
    void gtinField_data()
    {
        QTest::addColumn<QString>("gtin");
        QTest::addColumn<bool>("acepta");
        QTest::newRow("blank") << Blancos(14) << true;
        QTest::newRow("14 characters") << kGtin << true;
        QTest::newRow("13 and a blank") << QStringLiteral("0779538141095 ") << false;
        QTest::newRow("leading blank counts") << QStringLiteral(" 7795381410953") << true;
        QTest::newRow("longer") << kGtin + QStringLiteral("99") << true;
    }
    void gtinField()
    {
        QFETCH(QString, gtin);
        QFETCH(bool, acepta);
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        QPushButton salir;
        QCOMPARE(ValidaGtin(gtin, &salir), acepta);
        // A refusal shows exactly one box titled "ERROR" with the text "GTIN INVALIDO...".
        QCOMPARE(Titulos(desk), acepta ? QStringList() : QStringList{QStringLiteral("ERROR")});
        if (!acepta)
            QCOMPARE(desk.Boxes().at(0).text, QStringLiteral("GTIN INVALIDO..."));
    }

    // A padded bare GTIN and a full code both give kGtin. A 14-character text starting with "01",
    // a code with leading blanks, or a short text empties cCod. A blank text gets its own message
    // and keeps PREVIO.
    void stockField_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("caja");
        QTest::addColumn<QString>("cCod");
        QTest::newRow("bare GTIN") << kGtin.leftJustified(50) << "" << kGtin;
        QTest::newRow("tooltip example") << "01077953814109532122563938" << "" << kGtin;
        QTest::newRow("GTIN beginning with 01") << "01795381410953" << "EL GTIN DEBE TENER 14 DIGITOS..." << "";
        QTest::newRow("leading blanks") << "  0107795381410953" << "EL GTIN DEBE TENER 14 DIGITOS..." << "";
        QTest::newRow("blank") << Blancos(50) << "DEBE INGRESAR UN GTIN VALIDO..." << kPrevio;
        QTest::newRow("short") << "0779538" << "EL GTIN DEBE TENER 14 DIGITOS..." << "";
    }
    void stockField()
    {
        QFETCH(QString, texto);
        QFETCH(QString, caja);
        QFETCH(QString, cCod);
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        QPushButton salir;
        QPushButton buscar;
        buscar.setEnabled(false);
        QString valor = kPrevio;
        // Success is exactly the case with no box; the search button is enabled only on success.
        // The title here is " ERROR", with a leading blank.
        QCOMPARE(CortaGtin(texto, valor, &buscar, &salir), caja.isEmpty());
        QCOMPARE(valor, cCod);
        QCOMPARE(buscar.isEnabled(), caja.isEmpty());
        QCOMPARE(desk.Boxes().size(), caja.isEmpty() ? 0 : 1);
        if (!caja.isEmpty()) {
            QCOMPARE(desk.Boxes().at(0).text, caja);
            QCOMPARE(desk.Boxes().at(0).title, QStringLiteral(" ERROR"));
        }
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform lets widgets be shown and exposed, and take mouse presses, without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CodigosTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_codigos.moc"
