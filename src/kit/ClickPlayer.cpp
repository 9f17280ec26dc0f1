#include "kit/ClickPlayer.h"

#include "kit/ResourceLibrary.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace kit {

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
    if (hasOutput_ < 0)
        hasOutput_ = QMediaDevices::audioOutputs().isEmpty() ? 0 : 1;
    if (hasOutput_ == 0)
        return false;
    if (!effect_ || loadedPath_ != path) {
        delete effect_.data();
        effect_ = new QSoundEffect(QCoreApplication::instance());
        effect_->setSource(QUrl(QStringLiteral("qrc") + path));
        loadedPath_ = path;
    }
    effect_->play();
    return true;
}

} // namespace kit
