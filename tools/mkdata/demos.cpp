// Built-in demos as scripted input, each written for the map it plays on: a
// fight through a door, a death, walks with doors opened and a few shots;
// the six-episode set has its own on later episodes: a secret closet, a
// boss, a secret floor walked to its exit and a fight at a door. Recorded
// demo files can take their place (BuildSetData's demo folder).
#include "build.h"

namespace mk {

namespace {

// One step of a script: hold these buttons and deltas for a number of frames.
struct Step { int frames; uint8_t buttons; int8_t x, y; };

enum : uint8_t { kAttack = 1, kStrafe = 2, kRun = 4, kUse = 8 };
constexpr int8_t kWalk = -35, kRunFwd = -70, kTurn = 45;  // 45 per tic: 9 degrees a frame

// The six-episode set's boss floor and door fight were played by a guided
// run (walking a route of doors and turning on and firing at whatever came
// into view) and kept as its input; the engine plays them back exactly, and
// their kept traces show it.
#include "demos_played.inc"

// Level 10: east through the door and across the next room, then south
// against the push-wall in its far wall; behind it, the closet's treasure
// and a clip.
const std::vector<Step> kCloset = {
    {10, 0, kTurn, 0},            // a quarter turn to the right, east
    {12, 0, 0, kWalk}, {1, kUse, 0, 0}, {20, 0, 0, 0},
    {57, 0, 0, kWalk},
    {10, 0, kTurn, 0},            // south
    {12, 0, 0, kWalk}, {1, kUse, 0, 0}, {60, 0, 0, 0},
    {7, 0, 0, kWalk},             // into the closet
    {10, 0, -kTurn, 0}, {8, 0, 0, kWalk},
    {10, 0, kTurn, 0}, {3, 0, 0, kWalk},
    {10, 0, kTurn, 0}, {8, 0, 0, kWalk},
    {20, 0, 0, 0},
};
// Level 29, a secret floor: east along the bottom row of rooms past the
// ghosts' doors, into the cabin and its switch.
const std::vector<Step> kSecretFloor = {
    {10, 0, kTurn, 0},
    {74, 0, 0, kWalk}, {1, kUse, 0, 0}, {20, 0, 0, 0},
    {9, 0, 0, kWalk}, {1, kUse, 0, 0}, {20, 0, 0, 0},
};

struct Demo { int level; const std::vector<Step>& steps; };

Demo Script(SetId set, int d)
{
    if (set == SetId::HV6) {
        switch (d & 3) {
        case 0: return {10, kCloset};
        case 1: return {12, kBoss};
        case 2: return {29, kSecretFloor};
        default: return {41, kDoorFight};
        }
    }
    const Game game = SetGame(set);
    // Level 0 of each build starts facing north down a corridor to a door.
    // Level 0: across the hall to the door of the guard's loop around the
    // pillar; one shot there and a step back. The guard hears it, chases
    // round the pillar, opens the door that has shut meanwhile, shoots, and
    // falls to the player's fire; the player takes its clip and, hurt, the
    // food in the room to the west. The second game's guard is quicker
    // through the door: its demo waits longer before firing back.
    auto level0 = [](int wait) {
        return std::vector<Step>{
            {24, 0, 0, 0},          // look around
            {10, 0, 0, kWalk},      // up to the first door
            {1, kUse, 0, 0}, {24, 0, 0, 0},
            {26, 0, 0, kWalk},      // through it and across the hall
            {1, kUse, 0, 0}, {16, 0, 0, 0},
            {1, kAttack, 0, 0}, {8, 0, 0, 0},
            {10, 0, 0, 35},         // back from the door, which shuts
            {wait, 0, 0, 0},        // until the guard is through it
            {1, kAttack, 0, 0}, {6, 0, 0, 0}, {1, kAttack, 0, 0}, {6, 0, 0, 0},
            {1, kAttack, 0, 0}, {6, 0, 0, 0}, {1, kAttack, 0, 0}, {6, 0, 0, 0},
            {20, 0, 0, 0},
            {12, 0, 0, kWalk},      // over the body: its clip
            {20, 0, 0, 35},
            {10, 0, -kTurn, 0},     // a quarter turn to the left, west
            {22, 0, 0, kWalk},
            {10, 0, kTurn, 0},
            {7, 0, 0, kWalk},       // the food by the wall
            {20, 0, 0, 0},
        };
    };
    static const std::vector<Step> s0 = level0(122);
    // Level 1: the room north of the start holds a mutant and an elite.
    // The player opens its door and fires; the mutant falls, the elite
    // comes on and kills the player a few frames before the demo's end.
    static const std::vector<Step> s1 = {
        {10, 0, 0, 0},
        {10, 0, 0, kWalk}, {1, kUse, 0, 0}, {20, 0, 0, 0},
        {1, kAttack, 0, 0}, {8, 0, 0, 0}, {1, kAttack, 0, 0}, {8, 0, 0, 0},
        {1, kAttack, 0, 0}, {8, 0, 0, 0}, {1, kAttack, 0, 0}, {8, 0, 0, 0},
        {1, kAttack, 0, 0}, {8, 0, 0, 0},
        {60, 0, 0, 0},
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
    static const std::vector<Step> k0 = level0(152);
    if (game == Game::Second) return {0, k0};
    switch (d & 3) {
    case 0: return {0, s0};
    case 1: return {1, s1};
    case 2: return {2, s2};
    default: return {3, s3};
    }
}

} // namespace

Bytes ScriptedDemo(SetId set, int d)
{
    const Demo demo = Script(set, d);
    Bytes out = {(uint8_t)demo.level, 0, 0, 0};
    for (const Step& s : demo.steps)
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
