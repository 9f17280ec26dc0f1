#pragma once
// Plays a wave of the resource library without waiting for it to end.
#include <QString>
#include <memory>

class QSoundEffect;

namespace kit {

class ClickPlayer {
public:
    explicit ClickPlayer(QString soundName = QStringLiteral("click"));
    ~ClickPlayer();

    // True when the wave is in a registered library.
    bool HasSound() const;
    // Starts the wave; false (silence) when it is missing or there is no audio output.
    bool Play();

private:
    QString name_;
    QString loadedPath_;
    std::unique_ptr<QSoundEffect> effect_;
};

} // namespace kit
