#pragma once
// Plays a wave of the resource library, without waiting for it to end or to its end.
#include <QPointer>
#include <QSoundEffect>
#include <QString>

namespace kit {

class ClickPlayer {
public:
    explicit ClickPlayer(QString soundName = QStringLiteral("click"));
    ~ClickPlayer();
    ClickPlayer(const ClickPlayer&) = delete;
    ClickPlayer& operator=(const ClickPlayer&) = delete;

    // True when the wave is in a registered library.
    bool HasSound() const;
    // Starts the wave; false (silence) when it is missing or there is no audio output.
    bool Play();
    // Plays the wave and returns when it has ended; without audio output waits its length in silence.
    // Meanwhile windows repaint and user input waits. False when the wave is missing.
    bool PlayToEnd();

private:
    QString name_;
    QString loadedPath_;
    int hasOutput_ = -1; // audio outputs looked up once: -1 not yet, 0 none, 1 some
    // Owned by the application object, so that it never outlives it (the real desk is static).
    QPointer<QSoundEffect> effect_;
};

} // namespace kit
