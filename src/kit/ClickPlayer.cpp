/*
 * Plays a named wave of the resource library through a QSoundEffect, either without waiting (Play)
 * or blocking until it ends (PlayToEnd). Play resolves the sound's path on every call and looks up
 * audio outputs only once, keeping the answer in hasOutput_. It rebuilds the effect only when the
 * resolved path differs from loadedPath_. PlayToEnd reads the wave's own header for its length,
 * calls Play, and then runs a local event loop until the effect stops or a timer runs out.
 */
#include "kit/ClickPlayer.h"

#include "kit/ResourceLibrary.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <cstdint>

namespace kit {

namespace {

// Folds the four bytes at `at` from the highest down, so the bytes 10 27 00 00 give 0x2710 =
// 10000.
std::uint32_t LittleEndian32(const QByteArray& bytes, qsizetype at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | std::uint8_t(bytes.at(at + i));
    return value;
}

// The playing time of a RIFF wave: its data chunk's size over the format chunk's byte rate; 0 when
// the file is not a wave.
int WaveMilliseconds(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray wave = file.readAll();
    if (wave.size() < 12 || !wave.startsWith("RIFF") || wave.mid(8, 4) != "WAVE")
        return 0;
    std::uint32_t byteRate = 0;
    std::uint32_t dataSize = 0;
    // Each chunk after the 12-byte RIFF header is a 4-byte id and a 4-byte size, and its body is
    // padded to an even length, which is why an odd size skips one extra byte.
    for (qsizetype at = 12; at + 8 <= wave.size();) {
        const QByteArray id = wave.mid(at, 4);
        const std::uint32_t size = LittleEndian32(wave, at + 4);
        // The byte rate lies 8 bytes into the fmt body, after the format, channel count and sample
        // rate, so it sits 16 bytes past the chunk id.
        if (id == "fmt " && at + 16 <= wave.size())
            byteRate = LittleEndian32(wave, at + 16);
        else if (id == "data")
            dataSize = size;
        at += 8 + qsizetype(size) + (size & 1);
    }
    // For example, 88200 data bytes at a byte rate of 176400 give 500 ms; the 64-bit product keeps
    // dataSize times 1000 from overflowing.
    return byteRate ? int(std::uint64_t(dataSize) * 1000 / byteRate) : 0;
}

} // namespace

ClickPlayer::ClickPlayer(QString soundName) : name_(std::move(soundName)) {}

ClickPlayer::~ClickPlayer()
{
    delete effect_.data();
}

bool ClickPlayer::HasSound() const
{
    return !SoundPath(name_).isEmpty();
}

bool ClickPlayer::Play()
{
    const QString path = SoundPath(name_);
    if (path.isEmpty())
        return false;
    // The answer is kept for the player's lifetime, so later device changes are not seen by this
    // player.
    if (hasOutput_ < 0)
        hasOutput_ = QMediaDevices::audioOutputs().isEmpty() ? 0 : 1;
    if (hasOutput_ == 0)
        return false;
    // An unchanged path reuses the loaded effect; because the effect's parent is the application
    // object, it is deleted explicitly when it is replaced.
    if (!effect_ || loadedPath_ != path) {
        delete effect_.data();
        effect_ = new QSoundEffect(QCoreApplication::instance());
        effect_->setSource(QUrl(QStringLiteral("qrc") + path));
        loadedPath_ = path;
    }
    effect_->play();
    return true;
}

bool ClickPlayer::PlayToEnd()
{
    const QString path = SoundPath(name_);
    if (path.isEmpty())
        return false;
    const int length = WaveMilliseconds(path);
    QEventLoop wait;
    // Play runs before the timer is set, so the timeout can depend on whether sound actually
    // started: a silent wait lasts exactly the wave's length.
    const bool playing = Play();
    // A player that never reports the end is given the wave's length and a little more.
    QTimer::singleShot(playing ? length + 1000 : length, &wait, &QEventLoop::quit);
    if (playing) {
        QSoundEffect* effect = effect_.data();
        // The connection is scoped to `wait`, so it disappears when this function returns.
        QObject::connect(effect, &QSoundEffect::playingChanged, &wait, [effect, &wait] {
            if (!effect->isPlaying())
                wait.quit();
        });
    }
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    return true;
}

} // namespace kit
