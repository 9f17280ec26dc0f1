// The protected settings: a password written by the programs' writer reads back as written, and
// any bytes stored as a protected value are refused or read, never more.
// Input: a flags byte (1: the bytes are a stored value, else a password to write), then the bytes.
#include "support/FuzzFiles.h"

#include "platform/Cp1252.h"
#include "platform/MachineProtection.h"
#include "platform/ProfileFile.h"
#include "platform/Settings.h"

namespace {

const QString& IniPath()
{
    static const QString path = fuzz::ScratchPath(QStringLiteral("protected.ini"));
    return path;
}

void ReadStored(const QByteArray& bytes)
{
    platform::MachineProtection::Unprotect(bytes);
    fuzz::WriteFile(IniPath(), "[User]\r\nPassword=enc:" + bytes.toBase64() + "\r\n[Modo]\r\nWssePassword=" + bytes + "\r\n");
    platform::LeeIni(QStringLiteral("User"), QStringLiteral("Password"), IniPath());
    platform::LeeIni(QStringLiteral("Modo"), QStringLiteral("WssePassword"), IniPath());
}

// A password as the settings screen takes it: Windows-1252 text on one line, trimmed when written.
void WriteAndRead(const QByteArray& bytes)
{
    const QString password =
        QString::fromStdString(platform::Cp1252ToUtf8(std::string_view(bytes.constData(), bytes.size())));
    fuzz::RemoveFile(IniPath());
    if (!platform::EscribeIni(QStringLiteral("Modo"), QStringLiteral("WssePassword"), password, IniPath()))
        return; // a line break cannot be stored
    const QString stored = platform::GetProfileString(IniPath(), QStringLiteral("Modo"), QStringLiteral("WssePassword"),
                                                      QString(), 4096);
    fuzz::Check(!password.trimmed().isEmpty() || stored.isEmpty(), "an empty password was stored as something");
    if (password.trimmed().isEmpty())
        return;
    fuzz::Check(password.trimmed().size() < 8 || !stored.contains(password.trimmed()), "a password is stored in the clear");
    const QString back = platform::LeeIni(QStringLiteral("Modo"), QStringLiteral("WssePassword"), IniPath());
    if (stored.size() <= 1022) // longer stored values are cut by the reader's buffer
        fuzz::Check(back == password.trimmed(), "a password does not read back as written", back);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (fuzz::UseScratchMachine(), true);
    (void)started;
    fuzz::Input in(data, size);
    const uint8_t flags = in.Byte();
    const QByteArray bytes = in.Rest();
    if (flags & 1)
        ReadStored(bytes);
    else
        WriteAndRead(bytes);
    return 0;
}
