/*
 * Reads and writes single settings through the profile routines. Values are trimmed on the way in
 * and out, and absent keys read as empty. Two keys, [User] Password and [Modo] WssePassword, are
 * sealed on writing by MachineProtection over their Windows-1252 bytes and stored as "enc:"
 * followed by Base64; reading reverses this only when the prefix is present. Also gives the
 * settings file paths, the date text written for dates, and Val, which reads a number from the
 * start of a text.
 */
#include "platform/Settings.h"

#include "platform/Cp1252.h"
#include "platform/MachineProtection.h"
#include "platform/ProfileFile.h"

namespace platform {

namespace {

// Passed as the buffer size to GetProfileString, whose cut leaves one character fewer.
constexpr int kProfileBuffer = 1023;
const QString kProtectedPrefix = QStringLiteral("enc:");

// The sealed bytes are Windows-1252, and FromAnsi decodes the same way, so a value round-trips
// through Protect and Unprotect.
QByteArray AnsiBytes(const QString& text)
{
    const std::string bytes = Utf8ToCp1252(text.toStdString());
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString FromAnsi(const QByteArray& bytes)
{
    return QString::fromStdString(Cp1252ToUtf8(std::string_view(bytes.constData(), bytes.size())));
}

QString Unprotected(const QString& stored)
{
    // A value without the prefix, such as one written before protection was used, is returned
    // unchanged.
    if (!stored.startsWith(kProtectedPrefix))
        return stored;
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kProtectedPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Malformed Base64 and a payload Unprotect rejects both read as an empty value, never as the
    // raw stored text.
    if (!decoded)
        return {};
    const auto plain = MachineProtection::Unprotect(*decoded);
    return plain ? FromAnsi(*plain) : QString();
}

} // namespace

QString QuorvaneIniPath(const Drives& drives)
{
    if (drives.CurrentIsC())
        return FindNoCase(drives.CurrentFolder() + QStringLiteral("/Quorvane.ini"));
    return drives.Local(QStringLiteral("\\Quorvane.ini"));
}

QString BristaneIniPath(const Drives& drives)
{
    return drives.Local(QStringLiteral("\\quorvane\\Quorvane.ini"));
}

QString IniValue::DateText(const QDate& date)
{
    // Day, month and the year's last two digits, each as two digits; an invalid date gives blanks
    // with the slashes in place.
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yy")) : QStringLiteral("  /  /  ");
}

bool IsProtectedKey(const QString& section, const QString& key)
{
    const auto is = [](const QString& a, const char* b) {
        // Trimmed, case-insensitive comparison, matching how the profile file matches section and
        // key names.
        return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
    };
    return (is(section, "User") && is(key, "Password")) || (is(section, "Modo") && is(key, "WssePassword"));
}

QString LeeIni(const QString& section, const QString& key, const QString& file)
{
    // The default is a single blank, so an absent key trims to empty. Trimming again removes
    // blanks inside dropped quotes: "\" a \"" gives "a".
    const QString value =
        GetProfileString(file, section, key, QStringLiteral(" "), kProfileBuffer).trimmed();
    return IsProtectedKey(section, key) ? Unprotected(value) : value;
}

bool EscribeIni(const QString& section, const QString& key, const IniValue& value, const QString& file,
                QString* error)
{
    QString stored = value.Text();
    // An empty protected value is written empty, not sealed.
    if (IsProtectedKey(section, key) && !stored.isEmpty()) {
        const auto sealed = MachineProtection::Protect(AnsiBytes(stored), error);
        // A sealing failure returns false before the file is opened.
        if (!sealed)
            return false;
        stored = kProtectedPrefix + QString::fromLatin1(sealed->toBase64());
    }
    return WriteProfileString(file, section, key, stored, error);
}

double Val(const QString& text)
{
    // Only spaces and tabs are skipped at the start.
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    bool point = false;
    const auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    while (i < text.size() && (digit(text.at(i)) || (!point && text.at(i) == QLatin1Char('.')))) {
        point = point || text.at(i) == QLatin1Char('.');
        ++i;
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace platform
