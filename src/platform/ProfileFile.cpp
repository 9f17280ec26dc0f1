/*
 * Reads and rewrites INI profile files as a list of lines. The whole file is decoded by its
 * byte-order mark, either as Windows-1252 or as UTF-16 of either byte order, and split at CR, LF
 * or CRLF. Sections and keys are found by case-insensitive first match within the lines up to the
 * next section header. GetProfileString falls back to the default whenever any step misses.
 * WriteProfileString edits the list in memory, then writes every line back with CRLF in the
 * encoding it was read in, through QSaveFile.
 */
#include "platform/ProfileFile.h"

#include "platform/Cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <string>
#include <vector>

namespace platform {

namespace {

// Blanks trimmed around names and values, as the profile routines do.
QString Trim(QStringView text)
{
    // Only these six ASCII blanks are removed, so a no-break space or other Unicode space stays
    // part of a name or value.
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
    };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.mid(first, last - first).toString();
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// How the file's text is stored: the ANSI code page, or UTF-16 marked by its byte-order mark (which
// the profile routines read as Unicode and keep when they write).
enum class Encoding { Ansi, Utf16Le, Utf16Be };

Encoding EncodingOf(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return Encoding::Utf16Le;
    if (bytes.startsWith("\xFE\xFF"))
        return Encoding::Utf16Be;
    return Encoding::Ansi;
}

QString Decode(const QByteArray& bytes, Encoding encoding)
{
    if (encoding == Encoding::Ansi)
        return QString::fromStdString(Cp1252ToUtf8(std::string_view(bytes.constData(), size_t(bytes.size()))));
    // Decoding starts at index 2 to skip the mark; each pair of bytes is one UTF-16 unit, e.g.
    // little-endian 41 00 gives 'A'.
    QString text;
    text.reserve((bytes.size() - 2) / 2);
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(bytes[encoding == Encoding::Utf16Le ? i : i + 1]);
        const auto hi = static_cast<unsigned char>(bytes[encoding == Encoding::Utf16Le ? i + 1 : i]);
        text += QChar(char16_t(hi << 8 | lo));
    }
    return text;
}

QByteArray Encode(const QString& text, Encoding encoding)
{
    if (encoding == Encoding::Ansi) {
        const std::string bytes = Utf8ToCp1252(text.toStdString());
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    }
    // The mark is written first so the next read picks the same encoding; 'A' (0x0041) becomes 41
    // 00 little-endian or 00 41 big-endian.
    QByteArray bytes(encoding == Encoding::Utf16Le ? "\xFF\xFE" : "\xFE\xFF", 2);
    for (QChar c : text) {
        const char lo = static_cast<char>(c.unicode() & 0xFF);
        const char hi = static_cast<char>(c.unicode() >> 8);
        bytes.append(encoding == Encoding::Utf16Le ? lo : hi);
        bytes.append(encoding == Encoding::Utf16Le ? hi : lo);
    }
    return bytes;
}

// One line of the file as read, without its line end.
struct Line {
    QString text;
    // Any line whose trimmed text starts with '[' ends the previous section, even without a
    // closing ']'.
    bool IsSection() const { return Trimmed().startsWith(u'['); }
    QString Trimmed() const { return Trim(text); }
    QString SectionName() const
    {
        const QString t = Trimmed();
        const qsizetype close = t.indexOf(u']');
        // "[ User ]" gives "User"; without ']' the rest of the line after '[' is the name.
        return Trim(QStringView(t).mid(1, close < 0 ? -1 : close - 1));
    }
    bool IsComment() const
    {
        const QString t = Trimmed();
        return t.isEmpty() || t.startsWith(u';');
    }
    QString KeyName() const
    {
        const qsizetype eq = text.indexOf(u'=');
        // The first '=' splits the line; a line without one is all key name, and "a = b=c" gives
        // key "a".
        return Trim(QStringView(text).left(eq < 0 ? text.size() : eq));
    }
    QString Value() const
    {
        const qsizetype eq = text.indexOf(u'=');
        // Everything after the first '=' is the value, so "a = b=c" gives "b=c"; no '=' gives an
        // empty value.
        return eq < 0 ? QString() : Trim(QStringView(text).mid(eq + 1));
    }
};

std::vector<Line> SplitLines(const QString& text)
{
    std::vector<Line> lines;
    QString current;
    // CR, LF and CRLF each end one line, and CRLF counts once: "a\r\nb" gives "a" and "b", while
    // "\r\r" gives two empty lines.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.push_back({current});
            current.clear();
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            current += c;
        }
    }
    // A final line is kept only when it has text, so a file ending in a line break gains no empty
    // last line.
    if (!current.isEmpty())
        lines.push_back({current});
    return lines;
}

struct ProfileText {
    // exists stays false for a missing file, which then has no lines and the ANSI encoding, so a
    // new file is written in Windows-1252.
    bool exists = false;
    Encoding encoding = Encoding::Ansi;
    std::vector<Line> lines;
};

bool ReadLines(const QString& file, ProfileText* profile, QString* error)
{
    QFile f(file);
    profile->exists = f.exists();
    // A missing file is not a failure: reading succeeds with an empty profile.
    if (!profile->exists)
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(file, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    profile->encoding = EncodingOf(bytes);
    profile->lines = SplitLines(Decode(bytes, profile->encoding));
    return true;
}

QString DropQuotes(const QString& value)
{
    // Quotes are dropped only when the first and last characters are the same quote: "\"a\"" gives
    // a, while "'a\"" and a lone "\"" stay as they are.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

QString CutTo(const QString& value, int bufferSize)
{
    // Keeps bufferSize - 1 characters, as a C buffer keeps room for its terminator: 1023 gives
    // 1022, and zero or less gives an empty text.
    return value.left(bufferSize > 0 ? bufferSize - 1 : 0);
}

// Index of the section line, or -1.
int FindSection(const std::vector<Line>& lines, const QString& section)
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
    // end is the next section header or lines.size() for the last section.
    while (end < static_cast<int>(lines.size()) && !lines[end].IsSection())
        ++end;
    return end;
}

int FindKey(const std::vector<Line>& lines, int header, int end, const QString& key)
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
    const QString fallback = CutTo(Trim(defaultValue), bufferSize);
    ProfileText profile;
    // A file that cannot be read gives the default just like a missing one, since no error is
    // asked for.
    if (!ReadLines(file, &profile, nullptr) || !profile.exists)
        return fallback;
    const int header = FindSection(profile.lines, section);
    if (header < 0)
        return fallback;
    const int at = FindKey(profile.lines, header, SectionEnd(profile.lines, header), key);
    if (at < 0)
        return fallback;
    return CutTo(DropQuotes(profile.lines[at].Value()), bufferSize);
}

bool WriteProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value, QString* error)
{
    // A line break would end the line early and let the rest of the text stand as keys of its own.
    const auto breaks = [](const QString& text) {
        return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
    };
    // The check comes before any read, so a refused value never touches the file.
    if (breaks(section) || breaks(key) || breaks(value)) {
        if (error)
            *error = QStringLiteral("%1: [%2] %3: a value with a line break cannot be stored").arg(file, section, key);
        return false;
    }
    ProfileText profile;
    if (!ReadLines(file, &profile, error))
        return false;
    std::vector<Line>& lines = profile.lines;
    // Section and key are trimmed before use; the value is written exactly as given.
    const QString sectionName = Trim(section);
    const QString keyName = Trim(key);

    int header = FindSection(lines, sectionName);
    if (header < 0) {
        // A new section is appended at the end, separated by a blank line when the last line has
        // text.
        if (!lines.empty() && !lines.back().Trimmed().isEmpty())
            lines.push_back({QString()});
        lines.push_back({QLatin1Char('[') + sectionName + QLatin1Char(']')});
        header = static_cast<int>(lines.size()) - 1;
    }
    const int end = SectionEnd(lines, header);
    const int at = FindKey(lines, header, end, keyName);
    if (at >= 0) {
        // The key's spelling in the file is kept, but its spacing is not: "Key = old" becomes
        // "Key=new".
        lines[at].text = lines[at].KeyName() + QLatin1Char('=') + value;
    } else {
        int insert = end;
        // A new key goes after the section's last non-blank line, so blank lines before the next
        // header stay there. For example, "[A]", "x=1", "", "[B]" with y=2 becomes "[A]", "x=1",
        // "y=2", "", "[B]".
        while (insert > header + 1 && lines[insert - 1].Trimmed().isEmpty())
            --insert;
        lines.insert(lines.begin() + insert, Line{keyName + QLatin1Char('=') + value});
    }

    QString text;
    for (const Line& line : lines)
        text += line.text + QStringLiteral("\r\n");
    const QByteArray out = Encode(text, profile.encoding);
    // A file without any write permission is read-only for everyone, as the read-only attribute is.
    constexpr auto kWriteBits =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // The read-only test runs before QSaveFile, which could otherwise replace a protected file by
    // renaming its temporary copy over it.
    if (profile.exists && (!QFileInfo(file).isWritable() || !(QFile::permissions(file) & kWriteBits))) {
        if (error)
            *error = QStringLiteral("%1: the file is read-only").arg(file);
        return false;
    }
    QSaveFile save(file);
    // When no temporary file can be made beside the target, QSaveFile writes the file directly
    // instead.
    save.setDirectWriteFallback(true);
    // A file made here holds protected passwords: readable and writable by its owner and group only.
    // An existing file keeps its permissions.
    constexpr auto kNewFile =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    // Any failed step leaves the save uncommitted, so QSaveFile discards what it wrote and the
    // error carries its reason.
    if (!save.open(QIODevice::WriteOnly) || (!profile.exists && !save.setPermissions(kNewFile)) ||
        save.write(out) != out.size() || !save.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(file, save.errorString());
        return false;
    }
    return true;
}

} // namespace platform
