// Sound, song and picture numbers of the second game's demo data (kvd).
// One name per number; a number the game plays in two roles keeps the name
// of its first.
#ifndef HV_NUMBERS_KVD_H
#define HV_NUMBERS_KVD_H

#include <stdint.h>

// Sound effects: an index into the current effect table.
enum soundnames : int32_t {
    NOSOUND = -1,
    SND_WALLBUMP = 0,
    SND_EXPLOSION = 1,
    SND_REVENANTALERT = 3,
    SND_MOVEGUN2 = 4,
    SND_MOVEGUN1 = 5,
    SND_NOWAY = 6,
    SND_ROCKETLAUNCH = 8,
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
    SND_ENDBONUS2 = 43,      // also god mode going on
    SND_EXTRALIFE = 44,      // also the end of the demo
    SND_TREASURE4 = 45,
    SND_PUSHWALL = 46,
    SND_NOBONUS = 47,        // also god mode going off
    SND_PERCENT100 = 48,
    SND_SCREAM4 = 50,
    SND_ELITEALERT = 51,
    SND_MUTANTDEATH = 52,
    SND_SCREAM5 = 53,
    SND_SCREAM6 = 54,
    SND_SCREAM7 = 55,
    SND_ELITEDEATH = 56,
    SND_RARESCREAM = 57,
    SND_ENEMYSHOT = 58,
    SND_UNUSED59 = 59,       // has a digitized sound; nothing asks for it
    SND_ELITESHOT = 60,
    SND_GURGLE = 61,         // also the player eating scraps
    SND_REVENANTDEATH = 62,
    SND_SCREAM8 = 63,
    SND_AMMOBOX = 64,
    SND_FINALBOSSALERT = 65,
    SND_OFFICERALERT = 66,
    SND_OFFICERDEATH = 67,
    SND_DOGBITE = 68,
    SND_SPARK = 69,
    SND_GUNNERALERT = 70,
    SND_GUNNERDEATH = 71,
    SND_ROCKETBOSSALERT = 72,
    SND_ROCKETBOSSDEATH = 73,
    SND_BRUTEDEATH = 74,
    SND_TWINBOSSALERT = 75,
    SND_TWINBOSSDEATH = 76,
    SND_FINALBOSSDEATH = 77,
    SND_ROCKET2LAUNCH = 78,
    SND_SPECIALITEM = 79,
    SND_TIRED = 80,
};

// Songs: counted from the first music chunk.
enum songnames : int32_t {
    SONG_MENU = 14,
    SONG_ENDLEVEL = 16,
    SONG_ROSTER = 20,        // the high scores
    SONG_INTRO = 23,
};

// Pictures: graphics chunk numbers. The picture-size table, the fonts and
// the pictures the start-up shows are fixed chunks of the graphics file.
enum picnames : int32_t {
    C_BACKDROPPIC = 3,
    C_MOUSELBACKPIC = 4,
    C_CURSOR1PIC = 5,
    C_CURSOR2PIC = 6,
    C_NOTSELECTEDPIC = 7,
    C_SELECTEDPIC = 8,
    C_CUSTOMIZEPIC = 9,
    C_MOUSEPIC = 12,
    C_JOYSTICKPIC = 13,
    C_KEYBOARDPIC = 14,
    C_CONTROLPIC = 15,
    C_OPTIONSPIC = 16,
    C_FXTITLEPIC = 17,
    C_DIGITITLEPIC = 18,
    C_MUSICTITLEPIC = 19,
    C_HOWTOUGHPIC = 20,
    C_BABYMODEPIC = 21,      // + difficulty
    C_DISKLOADING1PIC = 25,
    C_LOADGAMEPIC = 27,
    C_SAVEGAMEPIC = 28,
    HIGHSCORESPIC = 29,
    HIGHSCORESDONEPIC = 30,  // in place of the level of a finished game
    L_GUYPIC = 31,           // first of the intermission range
    L_COLONPIC = 32,
    L_NUM0PIC = 33,          // + digit
    L_PERCENTPIC = 43,
    L_APIC = 44,             // + letter, A .. Z
    L_EXPOINTPIC = 70,
    L_APOSTROPHEPIC = 71,
    L_GUY2PIC = 72,
    L_LASTPIC = 73,
    WEAPONPIC = 79,          // + weapon
    NOKEYPIC = 83,
    KEY0PIC = 84,
    KEY1PIC = 85,
    BLANKDIGITPIC = 86,
    FIRSTFACEPIC = 97,
    DEADFACEPIC = 118,
    GRINFACEPIC = 119,
    GODFACEPIC = 120,        // + face frame
    HURTFACEPIC = 125,
    PAUSEDPIC = 126,
    PREPAREPIC = 127,
};

// Ranges cached together.
constexpr int CONTROLS_LUMP_START = C_BACKDROPPIC;
constexpr int CONTROLS_LUMP_END = C_SELECTEDPIC;
constexpr int NEWGAME_LUMP_START = C_HOWTOUGHPIC;
constexpr int NEWGAME_LUMP_END = C_BABYMODEPIC + 3;
constexpr int LOADSAVE_LUMP_START = C_DISKLOADING1PIC;
constexpr int LOADSAVE_LUMP_END = C_SAVEGAMEPIC;
constexpr int CTLSCREEN_LUMP_START = C_CUSTOMIZEPIC;
constexpr int CTLSCREEN_LUMP_END = C_CONTROLPIC;
constexpr int DIGITPICBIAS = 39;    // '0' .. '9' -> 87 .. 96

#endif
