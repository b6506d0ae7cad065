#pragma once
// Plays the buttons' sounds from the program folder's Sounds/ files
// (click.wav, mousein.wav). Without an audio device, or without the files,
// the sounds stay silent and nothing fails.

#include <QString>

namespace vlt::audio {

// The file of a sound number in the folder; empty for no sound.
QString SoundFile(const QString &folder, int soundNumber);

// Installs a player for the sounds in folder as the buttons' player.
void InstallSoundPlayer(const QString &folder);

} // namespace vlt::audio
