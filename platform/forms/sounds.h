#pragma once
// The click and mouse-in sounds of the buttons and check boxes. A sound number
// of 0 is silence. Without a player the service stays silent, as on a machine
// without a sound device.

#include <functional>

namespace vlt::forms {

enum SoundNumber { NoSound = 0, ClickSound = 1, MouseInSound = 2 };

class Sounds
{
public:
    using Player = std::function<void(int soundNumber)>;

    static void Play(int soundNumber);
    // Installs the player and returns the previous one; none means silence.
    static Player SetPlayer(Player player);
    // How many sounds were asked for since the start (0 is not counted).
    static int PlayedCount();
    static int LastPlayed();
};

} // namespace vlt::forms
