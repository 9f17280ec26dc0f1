#pragma once
#include "platform/Drives.h"

#include <QDate>
#include <QString>

namespace platform {

// Place of the settings file "Quorvane.ini" for quorvane: the current folder when the current drive is C,
// else the root of the current drive.
QString QuorvaneIniPath(const Drives& drives);
// Place of the settings file for bristane: the folder quorvane at the root of the current drive.
QString BristaneIniPath(const Drives& drives);

// A value written to the settings file: text is trimmed, a whole number gives its digits, a date its
// "dd/mm/yy" form, a logical ".T." or ".F.".
class IniValue {
public:
    IniValue(const QString& text) : text_(text.trimmed()) {}
    IniValue(const char* text) : IniValue(QString::fromUtf8(text)) {}
    IniValue(int number) : text_(QString::number(number)) {}
    IniValue(long long number) : text_(QString::number(number)) {}
    IniValue(const QDate& date) : text_(DateText(date)) {}
    IniValue(bool flag) : text_(flag ? QStringLiteral(".T.") : QStringLiteral(".F.")) {}
    const QString& Text() const { return text_; }
    // The program's date format "dd/mm/yy"; an empty date is "  /  /  ".
    static QString DateText(const QDate& date);

private:
    QString text_;
};

// True for the keys stored protected: [User] Password and [Modo] WssePassword.
bool IsProtectedKey(const QString& section, const QString& key);

// One value of the settings file, trimmed; empty when absent; at most 1,022 characters.
// The protected keys come back unprotected ("enc:" + Base64); a plain value is returned unchanged and a
// value that cannot be unprotected (another machine's, damaged) reads as empty.
QString LeeIni(const QString& section, const QString& key, const QString& file);

// Writes one value, creating the file and section when missing; the protected keys are stored as
// "enc:" + Base64 of the machine-scope protection (an empty value stays empty).
// False with *error set when the write failed; callers of the program ignore it.
bool EscribeIni(const QString& section, const QString& key, const IniValue& value, const QString& file,
                QString* error = nullptr);

// The number at the start of a text, as the settings' numbers are read: leading blanks, an optional
// sign, digits and one decimal point; 0 when there is none ("2" is 2, "x" is 0, " 12ab" is 12).
double Val(const QString& text);

} // namespace platform
