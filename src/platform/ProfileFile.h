#pragma once
#include <QString>

namespace platform {

// Windows profile (INI) files: "[section]" lines, then "key=value" lines; ';' starts a comment line.
// Sections and keys are matched without regard to case (the first match counts); the text is Windows-1252.

// The value of `key` in `section`, blanks around it removed and one pair of enclosing quotes dropped,
// cut to bufferSize - 1 characters; `defaultValue` (cut the same way) when the file, section or key is missing.
QString GetProfileString(const QString& file, const QString& section, const QString& key,
                         const QString& defaultValue, int bufferSize);

// Sets `key` of `section` to `value`, creating the file and the section when they are missing and
// replacing the key's old value (the key keeps its spelling in the file). Every other line is kept as it is.
// The whole file is written at once. False with *error set when the file cannot be read or written, or
// when the section, key or value holds a line break (the file is then left as it was).
bool WriteProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value, QString* error = nullptr);

} // namespace platform
