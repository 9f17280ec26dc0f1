/*
 * Implements the shared fuzz helpers. A scratch folder is made once per process and is reused by
 * every path helper. File writes abort through Fail when they cannot finish, so a failed write is
 * never taken for a finding. UseScratchMachine writes a fixed secret file into that folder and
 * points the environment variable and the machine identity at it. Input reads stop at the end of
 * the data, so any input length is accepted.
 */
#include "support/FuzzFiles.h"

#include "platform/MachineProtection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

const QString& ScratchFolder()
{
    // The QTemporaryDir is held in a static unique_ptr, so the folder lasts until static
    // destruction at exit. /dev/shm is used when it exists.
    static const auto dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        auto d = std::make_unique<QTemporaryDir>(base + QStringLiteral("/qvfuzz-XXXXXX"));
        if (!d->isValid())
            Fail("cannot make a scratch folder", d->errorString());
        return d;
    }();
    static const QString path = dir->path();
    return path;
}

QString ScratchPath(const QString& name)
{
    return ScratchFolder() + QLatin1Char('/') + name;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fail("cannot write a scratch file", path);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void RemoveFile(const QString& path)
{
    QFile::remove(path);
}

void UseScratchMachine()
{
    const QString secret = ScratchPath(QStringLiteral("machine.secret"));
    WriteFile(secret, QByteArray(32, 'f'));
    qputenv("QUORVANE_SECRET", secret.toLocal8Bit());
    platform::MachineProtection::SetMachineIdentity("fuzz machine");
}

void Fail(std::string_view what, const QString& detail)
{
    std::fprintf(stderr, "fuzz check failed: %.*s %s\n", int(what.size()), what.data(), detail.toUtf8().constData());
    std::abort();
}

uint8_t Input::Byte()
{
    // Past the end it returns 0 and pos_ stays where it is.
    return pos_ < size_ ? data_[pos_++] : 0;
}

uint32_t Input::U32()
{
    uint32_t v = 0;
    // Byte i goes to bits 8i: the bytes 01 02 03 04 give 0x04030201.
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(Byte()) << (8 * i);
    return v;
}

QByteArray Input::Bytes(size_t count)
{
    // The inner min keeps size_ - pos_ from wrapping if pos_ has passed size_. A count larger than
    // what is left is cut down.
    const size_t n = std::min(count, size_ - std::min(pos_, size_));
    QByteArray out(reinterpret_cast<const char*>(data_ + pos_), static_cast<qsizetype>(n));
    pos_ += n;
    return out;
}

QByteArray Input::Rest()
{
    // Asking for size_ bytes always reaches the end, because Bytes cuts the count to what is left.
    return Bytes(size_);
}

QByteArray Input::Until(char end)
{
    size_t i = pos_;
    while (i < size_ && data_[i] != static_cast<uint8_t>(end))
        ++i;
    QByteArray out = Bytes(i - std::min(pos_, i));
    // The end byte is skipped only when one was found; at the end of the input there is nothing to
    // skip.
    if (pos_ < size_)
        ++pos_; // the end byte
    return out;
}

} // namespace fuzz
