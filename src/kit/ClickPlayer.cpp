#include "kit/ClickPlayer.h"

#include "kit/ResourceLibrary.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace kit {

ClickPlayer::ClickPlayer(QString soundName) : name_(std::move(soundName)) {}

ClickPlayer::~ClickPlayer() = default;

bool ClickPlayer::HasSound() const
{
    return !SoundPath(name_).isEmpty();
}

bool ClickPlayer::Play()
{
    const QString path = SoundPath(name_);
    if (path.isEmpty() || QMediaDevices::audioOutputs().isEmpty())
        return false;
    if (!effect_ || loadedPath_ != path) {
        effect_ = std::make_unique<QSoundEffect>();
        effect_->setSource(QUrl(QStringLiteral("qrc") + path));
        loadedPath_ = path;
    }
    effect_->play();
    return true;
}

} // namespace kit
