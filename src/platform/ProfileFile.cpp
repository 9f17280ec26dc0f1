#include "platform/ProfileFile.h"

#include "platform/Cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <string>
#include <vector>

namespace platform {

namespace {

constexpr const char* kBlanks = " \t\r\n\v\f";

std::string TrimBytes(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kBlanks);
    return std::string(text.substr(first, last - first + 1));
}

bool SameName(std::string_view fileName, const std::string& wanted)
{
    return QString::fromStdString(Cp1252ToUtf8(fileName))
               .compare(QString::fromStdString(Cp1252ToUtf8(wanted)), Qt::CaseInsensitive)
        == 0;
}

// One line of the file as read, without its line end.
struct Line {
    std::string text;
    bool IsSection() const { return Trimmed().starts_with('['); }
    std::string Trimmed() const { return TrimBytes(text); }
    std::string SectionName() const
    {
        const std::string t = Trimmed();
        const auto close = t.find(']');
        return TrimBytes(std::string_view(t).substr(1, close == std::string::npos ? std::string::npos : close - 1));
    }
    bool IsComment() const
    {
        const std::string t = Trimmed();
        return t.empty() || t.starts_with(';');
    }
    std::string KeyName() const { return TrimBytes(std::string_view(text).substr(0, text.find('='))); }
    std::string Value() const
    {
        const auto eq = text.find('=');
        return eq == std::string::npos ? std::string() : TrimBytes(std::string_view(text).substr(eq + 1));
    }
};

std::vector<Line> SplitLines(const QByteArray& bytes)
{
    std::vector<Line> lines;
    std::string current;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\r' || c == '\n') {
            lines.push_back({current});
            current.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
                ++i;
        } else {
            current += c;
        }
    }
    if (!current.empty())
        lines.push_back({current});
    return lines;
}

bool ReadLines(const QString& file, std::vector<Line>* lines, bool* exists, QString* error)
{
    QFile f(file);
    *exists = f.exists();
    if (!*exists)
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(file, f.errorString());
        return false;
    }
    *lines = SplitLines(f.readAll());
    return true;
}

std::string DropQuotes(const std::string& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string CutTo(const std::string& value, int bufferSize)
{
    const std::size_t room = bufferSize > 0 ? static_cast<std::size_t>(bufferSize - 1) : 0;
    return value.substr(0, std::min(room, value.size()));
}

// Index of the section line, or -1.
int FindSection(const std::vector<Line>& lines, const std::string& section)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].IsSection() && SameName(lines[i].SectionName(), section))
            return static_cast<int>(i);
    return -1;
}

// Index just past the last line of the section starting at `header`.
int SectionEnd(const std::vector<Line>& lines, int header)
{
    int end = header + 1;
    while (end < static_cast<int>(lines.size()) && !lines[end].IsSection())
        ++end;
    return end;
}

int FindKey(const std::vector<Line>& lines, int header, int end, const std::string& key)
{
    for (int i = header + 1; i < end; ++i)
        if (!lines[i].IsComment() && SameName(lines[i].KeyName(), key))
            return i;
    return -1;
}

} // namespace

QString GetProfileString(const QString& file, const QString& section, const QString& key,
                         const QString& defaultValue, int bufferSize)
{
    const auto fallback = [&] {
        return QString::fromStdString(
            Cp1252ToUtf8(CutTo(TrimBytes(Utf8ToCp1252(defaultValue.toStdString())), bufferSize)));
    };
    std::vector<Line> lines;
    bool exists = false;
    if (!ReadLines(file, &lines, &exists, nullptr) || !exists)
        return fallback();
    const std::string wantedSection = Utf8ToCp1252(section.toStdString());
    const std::string wantedKey = Utf8ToCp1252(key.toStdString());
    const int header = FindSection(lines, wantedSection);
    if (header < 0)
        return fallback();
    const int at = FindKey(lines, header, SectionEnd(lines, header), wantedKey);
    if (at < 0)
        return fallback();
    return QString::fromStdString(Cp1252ToUtf8(CutTo(DropQuotes(lines[at].Value()), bufferSize)));
}

bool WriteProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value, QString* error)
{
    // A line break would end the line early and let the rest of the text stand as keys of its own.
    const auto breaks = [](const QString& text) {
        return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
    };
    if (breaks(section) || breaks(key) || breaks(value)) {
        if (error)
            *error = QStringLiteral("%1: [%2] %3: a value with a line break cannot be stored").arg(file, section, key);
        return false;
    }
    std::vector<Line> lines;
    bool exists = false;
    if (!ReadLines(file, &lines, &exists, error))
        return false;
    const std::string sectionBytes = TrimBytes(Utf8ToCp1252(section.toStdString()));
    const std::string keyBytes = TrimBytes(Utf8ToCp1252(key.toStdString()));
    const std::string valueBytes = Utf8ToCp1252(value.toStdString());

    int header = FindSection(lines, sectionBytes);
    if (header < 0) {
        if (!lines.empty() && !lines.back().Trimmed().empty())
            lines.push_back({""});
        lines.push_back({"[" + sectionBytes + "]"});
        header = static_cast<int>(lines.size()) - 1;
    }
    const int end = SectionEnd(lines, header);
    const int at = FindKey(lines, header, end, keyBytes);
    if (at >= 0) {
        lines[at].text = lines[at].KeyName() + "=" + valueBytes;
    } else {
        int insert = end;
        while (insert > header + 1 && lines[insert - 1].Trimmed().empty())
            --insert;
        lines.insert(lines.begin() + insert, Line{keyBytes + "=" + valueBytes});
    }

    QByteArray out;
    for (const Line& line : lines) {
        out.append(line.text.data(), static_cast<qsizetype>(line.text.size()));
        out.append("\r\n");
    }
    // A file without any write permission is read-only for everyone, as the read-only attribute is.
    constexpr auto kWriteBits =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (exists && (!QFileInfo(file).isWritable() || !(QFile::permissions(file) & kWriteBits))) {
        if (error)
            *error = QStringLiteral("%1: the file is read-only").arg(file);
        return false;
    }
    QSaveFile save(file);
    save.setDirectWriteFallback(true);
    // A file made here holds protected passwords: readable and writable by its owner and group only.
    // An existing file keeps its permissions.
    constexpr auto kNewFile =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    if (!save.open(QIODevice::WriteOnly) || (!exists && !save.setPermissions(kNewFile)) ||
        save.write(out) != out.size() || !save.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(file, save.errorString());
        return false;
    }
    return true;
}

} // namespace platform
