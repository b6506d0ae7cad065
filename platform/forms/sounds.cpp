/*
 * Plays sounds through one process-wide player; each non-zero request is counted and remembered
 * even when no player is installed.
 */
#include "platform/forms/sounds.h"

namespace vlt::forms {

namespace {
Sounds::Player g_player;
int g_count = 0;
int g_last = 0;
} // namespace

void Sounds::Play(int soundNumber)
{
    if (soundNumber == NoSound)
        return;
    ++g_count;
    g_last = soundNumber;
    if (g_player)
        g_player(soundNumber);
}

Sounds::Player Sounds::SetPlayer(Player player)
{
    Player previous = std::move(g_player);
    g_player = std::move(player);
    return previous;
}

int Sounds::PlayedCount()
{
    return g_count;
}

int Sounds::LastPlayed()
{
    return g_last;
}

} // namespace vlt::forms
