// Built-in demos as scripted input: a walk through the start of a level with
// doors opened and a few shots, valid on any map. Recorded demo files can take
// their place (BuildSetData's demo folder).
#include "build.h"

namespace mk {

namespace {

// One step of a script: hold these buttons and deltas for a number of frames.
struct Step { int frames; uint8_t buttons; int8_t x, y; };

enum : uint8_t { kAttack = 1, kStrafe = 2, kRun = 4, kUse = 8 };
constexpr int8_t kWalk = -35, kRunFwd = -70, kTurn = 45;  // 45 per tic: 9 degrees a frame

const std::vector<Step>& Script(Game game, int d)
{
    // Level 0 of each build starts facing north down a corridor to a door.
    // Level 0: out of the start room, across the hall and into the guard's
    // loop around the pillar, where the patrol meets the player.
    static const std::vector<Step> s0 = {
        {24, 0, 0, 0},          // look around
        {10, 0, 0, kWalk},      // up to the first door
        {1, kUse, 0, 0}, {24, 0, 0, 0},
        {22, 0, 0, kWalk},      // through it and across the hall
        {1, kUse, 0, 0}, {20, 0, 0, 0},
        {1, kAttack, 0, 0}, {10, 0, 0, 0}, {1, kAttack, 0, 0}, {10, 0, 0, 0},
        {1, kAttack, 0, 0}, {10, 0, 0, 0}, {1, kAttack, 0, 0}, {10, 0, 0, 0},
        {6, 0, 0, kWalk},
        {1, kAttack, 0, 0}, {8, 0, 0, 0}, {1, kAttack, 0, 0}, {8, 0, 0, 0},
        {10, 0, kTurn, 0},      // a quarter turn to the right, along the loop
        {1, kAttack, 0, 0}, {8, 0, 0, 0}, {1, kAttack, 0, 0}, {8, 0, 0, 0},
        {12, 0, 0, kWalk},
        {10, 0, -kTurn, 0},
        {10, kStrafe, 35, 0}, {10, kStrafe, -35, 0},
        {1, kAttack, 0, 0}, {8, 0, 0, 0}, {1, kAttack, 0, 0}, {8, 0, 0, 0},
        {20, 0, kTurn, 0},      // half a turn and back to the hall
        {16, kRun, 0, kRunFwd}, {40, 0, 0, 0},
    };
    // Level 1: the room north of the start is an elite's beat, which a
    // demo at the hardest difficulty does not survive; this one crosses the
    // start room to the west door, shoots into the next room and runs back.
    static const std::vector<Step> s1 = {
        {10, 0, 0, 0},
        {10, 0, -kTurn, 0},     // face west
        {22, 0, 0, kWalk}, {1, kUse, 0, 0}, {20, 0, 0, 0},
        {6, 0, 0, kWalk},
        {1, kAttack, 0, 0}, {10, 0, 0, 0}, {1, kAttack, 0, 0}, {10, 0, 0, 0},
        {20, 0, kTurn, 0},      // half a turn and back across the room
        {20, kRun, 0, kRunFwd},
        {10, 0, kTurn, 0}, {10, 0, 0, kWalk}, {40, 0, 0, 0},
    };
    static const std::vector<Step> s2 = {
        {6, 0, 0, 0}, {1, 16, 0, 0},   // weapon 1: the knife
        {12, 0, 0, kWalk}, {1, kUse, 0, 0}, {20, 0, 0, 0},
        {12, 0, 0, kWalk}, {1, kAttack, 0, 0}, {8, 0, 0, 0}, {1, kAttack, 0, 0}, {8, 0, 0, 0},
        {1, 32, 0, 0},                 // weapon 2: the pistol
        {10, 0, kTurn, 0}, {16, 0, 0, kWalk}, {10, 0, -kTurn, 0},
        {18, kRun, 0, kRunFwd}, {1, kUse, 0, 0}, {20, 0, 0, 0},
        // It ends before the elite standing behind the player turns round.
        {10, 0, 0, kWalk}, {1, kAttack, 0, 0}, {14, 0, 0, 0}, {6, 0, 0, 0},
    };
    static const std::vector<Step> s3 = {
        {8, 0, 0, 0},
        {40, 0, kTurn, 0},             // a full turn
        {12, 0, 0, kWalk}, {1, kUse, 0, 0}, {20, 0, 0, 0},
        {20, 0, 0, kWalk}, {6, 0, 0, 35}, // and a step back
        {1, kAttack, 0, 0}, {10, 0, 0, 0}, {1, kAttack, 0, 0}, {10, 0, 0, 0},
        {10, 0, -kTurn, 0}, {24, kRun, 0, kRunFwd}, {40, 0, 0, 0},
    };
    static const std::vector<Step> k0 = {
        {10, 0, 0, 0},
        {12, 0, 0, kWalk}, {1, kUse, 0, 0}, {20, 0, 0, 0},
        {16, 0, 0, kWalk}, {1, kAttack, 0, 0}, {10, 0, 0, 0}, {1, kAttack, 0, 0}, {10, 0, 0, 0},
        {10, 0, kTurn, 0}, {14, kRun, 0, kRunFwd}, {10, 0, -kTurn, 0}, {14, 0, 0, kWalk},
        {1, kUse, 0, 0}, {20, 0, 0, 0}, {16, 0, 0, kWalk}, {40, 0, 0, 0},
    };
    if (game == Game::Second) return k0;
    switch (d & 3) {
    case 0: return s0;
    case 1: return s1;
    case 2: return s2;
    default: return s3;
    }
}

} // namespace

Bytes ScriptedDemo(Game game, int d)
{
    const int level = game == Game::Second ? 0 : (d & 3);
    Bytes out = {(uint8_t)level, 0, 0, 0};
    for (const Step& s : Script(game, d))
        for (int f = 0; f < s.frames; f++) {
            out.push_back(s.buttons);
            out.push_back((uint8_t)s.x);
            out.push_back((uint8_t)s.y);
        }
    out[1] = out.size() & 0xFF;
    out[2] = (uint8_t)(out.size() >> 8);
    return out;
}

} // namespace mk
