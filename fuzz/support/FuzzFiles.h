#pragma once
// Helpers shared by the fuzz targets: a scratch folder of the process and a cursor over the input.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

// A folder of this process under /dev/shm (else $TMPDIR), removed at exit.
const QString& ScratchFolder();
// ScratchFolder() + "/" + name.
QString ScratchPath(const QString& name);
void WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);
void RemoveFile(const QString& path);

// Protected settings use a secret of the scratch folder and a made-up machine identity.
void UseScratchMachine();

// A broken promise of the code under test: prints what and aborts, so the fuzzer keeps the input.
[[noreturn]] void Fail(std::string_view what, const QString& detail = {});
inline void Check(bool ok, std::string_view what, const QString& detail = {})
{
    if (!ok)
        Fail(what, detail);
}

// Takes an input apart from its start; past the end every read gives zeros or empty.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte();
    uint32_t U32(); // little-endian
    // `count` bytes, or fewer at the end of the input.
    QByteArray Bytes(size_t count);
    QByteArray Rest();
    // Bytes up to the next byte `end` (dropped), or to the end of the input.
    QByteArray Until(char end);
    bool Empty() const { return pos_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace fuzz
