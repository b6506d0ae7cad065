/*
 * Maps the buttons' sound numbers to WAV files in a folder and installs a player for them. The
 * player makes one QSoundEffect per number on first use, parents it to the application, and caches
 * it in a map shared through its capture.
 */
#include "platform/audio/soundplayer.h"

#include "platform/forms/sounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include <map>
#include <memory>

namespace vlt::audio {

QString SoundFile(const QString &folder, int soundNumber)
{
    switch (soundNumber) {
    case forms::ClickSound:
        return QDir(folder).filePath(QStringLiteral("click.wav"));
    case forms::MouseInSound:
        return QDir(folder).filePath(QStringLiteral("mousein.wav"));
    default:
        // Any other number gets an empty path, so the player never makes an effect for it.
        return {};
    }
}

void InstallSoundPlayer(const QString &folder)
{
    // Effects are made on first use and live with the application; a sound
    // still playing is started again rather than queued.
    auto effects = std::make_shared<std::map<int, QSoundEffect *>>();
    forms::Sounds::SetPlayer([folder, effects](int soundNumber) {
        auto found = effects->find(soundNumber);
        if (found == effects->end()) {
            const QString file = SoundFile(folder, soundNumber);
            QSoundEffect *effect = nullptr;
            if (!file.isEmpty() && QFileInfo::exists(file)) {
                effect = new QSoundEffect(QCoreApplication::instance());
                effect->setSource(QUrl::fromLocalFile(file));
                effect->setVolume(0.5f);
            }
            // A missing file is cached as nullptr too, so the file is checked once per number and
            // later calls stay silent.
            found = effects->emplace(soundNumber, effect).first;
        }
        if (QSoundEffect *effect = found->second) {
            // Stopping first makes a sound that is still playing start over.
            effect->stop();
            effect->play();
        }
    });
}

} // namespace vlt::audio
