// Sound, song and picture numbers of the first game's data (hv1, hv3, hv6).
// One name per number; a number the game plays in two roles keeps the name
// of its first.
#ifndef HV_NUMBERS_HV_H
#define HV_NUMBERS_HV_H

#include <stdint.h>

// Sound effects: an index into the current effect table.
enum soundnames : int32_t {
    NOSOUND = -1,
    SND_WALLBUMP = 0,
    SND_MOVEGUN2 = 4,
    SND_MOVEGUN1 = 5,
    SND_NOWAY = 6,
    SND_NEEDLE = 8,          // Rodevid's shot and his needles
    SND_PLAYERDEATH = 9,
    SND_DOGDEATH = 10,
    SND_CHAINGUN = 11,
    SND_KEY = 12,
    SND_UNUSED16 = 16,       // has a digitized sound; nothing asks for it
    SND_OPENDOOR = 18,
    SND_CLOSEDOOR = 19,
    SND_NOTHINGTOUSE = 20,
    SND_GUARDALERT = 21,
    SND_SCREAM2 = 22,
    SND_KNIFE = 23,
    SND_PISTOL = 24,
    SND_SCREAM3 = 25,
    SND_MACHINEGUN = 26,
    SND_SHOOTDOOR = 28,
    SND_SCREAM1 = 29,
    SND_GETMACHINEGUN = 30,
    SND_AMMO = 31,
    SND_SHOOT = 32,
    SND_FOOD = 33,
    SND_FIRSTAID = 34,
    SND_TREASURE1 = 35,
    SND_TREASURE2 = 36,
    SND_TREASURE3 = 37,
    SND_GETCHAINGUN = 38,
    SND_ESCPRESSED = 39,
    SND_LEVELDONE = 40,
    SND_DOGALERT = 41,
    SND_ENDBONUS1 = 42,
    SND_ENDBONUS2 = 43,
    SND_EXTRALIFE = 44,
    SND_TREASURE4 = 45,
    SND_PUSHWALL = 46,
    SND_NOBONUS = 47,
    SND_PERCENT100 = 48,
    SND_BOSSDEATH = 50,
    SND_ELITEALERT = 51,
    SND_MUTANTDEATH = 52,
    SND_VORLAGALERT = 53,    // both forms of the final boss
    SND_VORLAGDEATH = 54,
    SND_BOSSALERT = 55,
    SND_ELITEDEATH = 56,
    SND_ARMOURDEATH = 57,
    SND_ENEMYSHOT = 58,
    SND_BOSSGUN = 59,
    SND_ELITESHOT = 60,
    SND_GURGLE = 61,         // also the player eating scraps
    SND_FAKEALERT = 62,
    SND_RODEVIDDEATH = 63,
    SND_RODEVIDALERT = 64,
    SND_FAKEDEATH = 65,
    SND_OFFICERALERT = 66,
    SND_OFFICERDEATH = 67,
    SND_DOGBITE = 68,
    SND_FLAME = 69,          // the fake's shot and its fire
    SND_CLANK = 70,
    SND_HEROYELL = 72,
    SND_SCREAM4 = 73,
    SND_SCREAM5 = 74,
    SND_RARESCREAM = 75,
    SND_SCREAM6 = 76,
    SND_SCREAM7 = 77,
    SND_SCREAM8 = 78,
    SND_DEDEDEATH = 79,
    SND_DEDEALERT = 80,
    SND_FATALERT = 81,
    SND_ZIRUDOALERT = 82,
    SND_ZIRUDODEATH = 83,
    SND_FATDEATH = 84,
    SND_MISSILE = 85,        // Dede's and Fat's shot and their rockets
    SND_EXPLOSION = 86,
};

// Songs: counted from the first music chunk.
enum songnames : int32_t {
    SONG_HELP = 0,
    SONG_INTRO = 7,
    SONG_MENU = 14,
    SONG_ENDLEVEL = 16,
    SONG_ROSTER = 23,        // the high scores
    SONG_VICTORY = 24,
};

// Pictures: graphics chunk numbers. The picture-size table, the fonts and
// the pictures the start-up shows are fixed chunks of the graphics file.
enum picnames : int32_t {
    H_TOPWINDOWPIC = 17,
    H_LEFTWINDOWPIC = 18,
    H_RIGHTWINDOWPIC = 19,
    H_BOTTOMINFOPIC = 20,
    C_OPTIONSPIC = 21,
    C_CURSOR1PIC = 22,
    C_CURSOR2PIC = 23,
    C_NOTSELECTEDPIC = 24,
    C_SELECTEDPIC = 25,
    C_FXTITLEPIC = 26,
    C_DIGITITLEPIC = 27,
    C_MUSICTITLEPIC = 28,
    C_MOUSELBACKPIC = 29,
    C_BABYMODEPIC = 30,      // + difficulty
    C_DISKLOADING1PIC = 35,
    C_DISKLOADING2PIC = 36,
    C_CONTROLPIC = 37,
    C_CUSTOMIZEPIC = 38,
    C_LOADGAMEPIC = 39,
    C_SAVEGAMEPIC = 40,
    C_EPISODE1PIC = 41,      // + episode
    C_TIMECODEPIC = 48,
    C_LEVELPIC = 49,
    C_NAMEPIC = 50,
    C_SCOREPIC = 51,
    L_GUYPIC = 52,           // first of the intermission range
    L_COLONPIC = 53,
    L_NUM0PIC = 54,          // + digit
    L_PERCENTPIC = 64,
    L_APIC = 65,             // + letter, A .. Z
    L_EXPOINTPIC = 91,
    L_APOSTROPHEPIC = 92,
    L_GUY2PIC = 93,
    L_VICTORYPIC = 94,
    HIGHSCORESPIC = 99,
    WEAPONPIC = 100,         // + weapon
    NOKEYPIC = 104,
    KEY0PIC = 105,
    KEY1PIC = 106,
    BLANKDIGITPIC = 107,
    FIRSTFACEPIC = 118,
    DEADFACEPIC = 139,
    GRINFACEPIC = 140,
    NEEDLEFACEPIC = 141,     // killed by a needle
    PAUSEDPIC = 142,
    PREPAREPIC = 143,
};

// Ranges cached together.
constexpr int CONTROLS_LUMP_START = C_OPTIONSPIC;
constexpr int CONTROLS_LUMP_END = C_SCOREPIC;
constexpr int L_LASTPIC = L_VICTORYPIC;
constexpr int DIGITPICBIAS = 60;    // '0' .. '9' -> 108 .. 117

#endif
