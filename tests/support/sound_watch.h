// Records which sounds the game asks for, and from where, through the sound
// manager's and the positioned-sound watch hooks.
#ifndef TEST_SOUND_WATCH_H
#define TEST_SOUND_WATCH_H

#include <cstdint>
#include <ostream>
#include <vector>

#include "hv_play.h"
#include "qd_sd.h"

namespace sound_watch {

struct Played {
    int sound;
    bool positioned;
    int32_t x, y; // map position of a positioned sound, else 0
    bool operator==(const Played &o) const
    {
        return sound == o.sound && positioned == o.positioned && x == o.x && y == o.y;
    }
};

inline std::ostream &operator<<(std::ostream &os, const Played &p)
{
    os << "{" << p.sound;
    if (p.positioned)
        os << " at " << p.x / 65536.0 << "," << p.y / 65536.0;
    return os << "}";
}

// A sound from a place, and one with no place.
inline Played At(int sound, int32_t x, int32_t y) { return {sound, true, x, y}; }
inline Played AtTile(int sound, int tx, int ty) { return At(sound, tx * 65536 + 32768, ty * 65536 + 32768); }
inline Played Plain(int sound) { return {sound, false, 0, 0}; }

inline std::vector<Played> played;
inline bool pendingPlace;
inline int32_t pendingX, pendingY;

inline void OnPlace(soundnames, int32_t x, int32_t y)
{
    pendingPlace = true;
    pendingX = x;
    pendingY = y;
}

inline void OnPlay(soundnames sound, int, int)
{
    played.push_back(pendingPlace ? At(sound, pendingX, pendingY) : Plain(sound));
    pendingPlace = false;
}

// Installs both hooks with an empty record; Stop removes them.
inline void Start()
{
    played.clear();
    pendingPlace = false;
    SD_PlayWatch = OnPlay;
    PlaySoundLocWatch = OnPlace;
}

inline void Stop()
{
    SD_PlayWatch = NULL;
    PlaySoundLocWatch = NULL;
}

// The record so far, cleared.
inline std::vector<Played> Take()
{
    std::vector<Played> p;
    p.swap(played);
    return p;
}

} // namespace sound_watch

#endif
