// The settings-file reader and writer on a hostile file.
// Input: a section, a key and a value, each ended by a line feed (Windows-1252), then the file.
// Every setting the programs read is read; the value is written; then it must read back as
// written and no other setting may have changed.
#include "support/FuzzFiles.h"

#include "platform/Cp1252.h"
#include "platform/ProfileFile.h"
#include "platform/Settings.h"

#include <array>
#include <utility>

namespace {

using Setting = std::pair<const char*, const char*>;
constexpr std::array<Setting, 12> kSettings{{
    {"Modo", "Namespace"}, {"Modo", "UrlProduccion"}, {"Modo", "WssePassword"}, {"Modo", "WsseUsuario"},
    {"User", "Password"},  {"User", "Usuario"},       {"User", "Gln"},          {"Carpetas", "Tablas"},
    {"Modo", "Produccion"}, {"Varios", "Separador"},  {"", ""},                 {"Modo", ""},
}};

QString FromAnsi(const QByteArray& bytes)
{
    return QString::fromStdString(platform::Cp1252ToUtf8(std::string_view(bytes.constData(), bytes.size())));
}

bool PlainName(const QString& name)
{
    if (name.isEmpty() || name.trimmed() != name)
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(' ')) || c.unicode() > 0x7F)
            return false;
    return true;
}

// A value that reads back unchanged: printable, no blanks or quote at either end, short.
bool PlainValue(const QString& value)
{
    if (value.size() > 1000 || value.trimmed() != value || value.startsWith(QLatin1Char('"')) ||
        value.startsWith(QLatin1Char('\'')))
        return false;
    for (QChar c : value)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) || c == QChar::ReplacementCharacter)
            return false;
    return true;
}

std::array<QString, kSettings.size()> ReadSettings(const QString& file)
{
    std::array<QString, kSettings.size()> values;
    for (size_t i = 0; i < kSettings.size(); ++i)
        values[i] = platform::LeeIni(QString::fromLatin1(kSettings[i].first), QString::fromLatin1(kSettings[i].second), file);
    return values;
}

bool SameSetting(const Setting& s, const QString& section, const QString& key)
{
    return section.compare(QLatin1String(s.first), Qt::CaseInsensitive) == 0 &&
           key.compare(QLatin1String(s.second), Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (fuzz::UseScratchMachine(), true);
    (void)started;
    fuzz::Input in(data, size);
    const QString section = FromAnsi(in.Until('\n'));
    const QString key = FromAnsi(in.Until('\n'));
    const QString value = FromAnsi(in.Until('\n'));
    const QString file = fuzz::ScratchPath(QStringLiteral("Quorvane.ini"));
    fuzz::WriteFile(file, in.Rest());

    const auto before = ReadSettings(file);
    platform::GetProfileString(file, section, key, value, 1 + int(size % 64));
    QString error;
    if (!platform::WriteProfileString(file, section, key, value, &error))
        return 0;
    const auto after = ReadSettings(file);
    if (!PlainName(section) || !PlainName(key) || !PlainValue(value))
        return 0;
    fuzz::Check(platform::GetProfileString(file, section, key, QString(), 1023) == value,
                "a value written does not read back", value);
    for (size_t i = 0; i < kSettings.size(); ++i)
        if (!SameSetting(kSettings[i], section, key))
            fuzz::Check(before[i] == after[i], "writing one setting changed another",
                        QString::fromLatin1(kSettings[i].first) + QLatin1Char('/') + QString::fromLatin1(kSettings[i].second));
    return 0;
}
