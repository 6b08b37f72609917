// Sound manager: device modes, AdLib effects, QMF music through the emulated
// OPL2 chip, and the digitized sounds on the mixer's channels.
#ifndef QD_SD_H
#define QD_SD_H

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>

#include "qd_ca.h"

enum SDMode : int32_t { fx_Off = 0, fx_PC = 1, fx_AdLib = 2 };
enum SMMode : int32_t { music_Off = 0, music_AdLib = 1 };
enum SDSMode : int32_t { digi_Off = 0, digi_SoundSource = 1, digi_SoundBlaster = 2 };

// Effect numbers of the current table; -1 is no sound. The game names them,
// each game in its own numbering.
enum soundnames : int32_t;

constexpr int SD_MIXCHANNELS = 8;
constexpr int DIGI_GROUP = 1;      // mixer group of channels 2 .. 7
constexpr int EFFECT_TICKS = 5;    // music ticks per AdLib effect step

// The chip the manager drives: the second-core interface in the first-game
// build, the in-process synthesizer in the second. Tests put a recording
// chip in its place.
// The hook brackets each mix buffer's renders with begin and end where the
// chip has them (null where every render is filled at once): the pieces
// rendered between the two need only be filled by the end.
struct SDChip {
    int (*init)(int chips, int clock, int rate);
    int (*write)(int chip, int reg, int value);
    void (*update)(int chip, int16_t *buffer, int frames);
    void (*begin)(int chip);
    void (*end)(int chip);
};
extern SDChip SD_Chip;
extern const SDChip SD_DefaultChip;

// Tests see every request to play a sound, with the levels it was given,
// whatever the modes; null in play.
extern void (*SD_PlayWatch)(soundnames sound, int leftpos, int rightpos);

// The mixer's rate in Hz and its buffer in frames, from the command line;
// the built-in rate is also printed by the usage text.
constexpr int32_t DEFAULT_SAMPLERATE = 11025;
extern int32_t param_samplerate;
extern int32_t param_audiobuffer;

extern bool SD_Started;
extern bool AdLibPresent, SoundBlasterPresent;
extern SDMode SoundMode;
extern SMMode MusicMode;
extern SDSMode DigiMode;
extern byte **SoundTable;
extern word SoundPriority;
// The hook ends an effect on the mixing thread while the game polls
// SD_SoundPlaying without the lock: these two are read and written whole.
extern std::atomic<int32_t> SoundNumber;

extern std::atomic<byte *> alSound;
extern byte alBlock;
extern int32_t alLengthLeft;
extern byte *curAlSound, *curAlSoundPtr;
extern int32_t curAlLengthLeft;
extern int32_t soundTimeCounter;
extern int32_t samplesPerMusicTick;
extern int32_t numreadysamples;

extern bool sqActive;
extern word *sqHack, *sqHackPtr;
#if QD_SECOND_GAME
extern word sqHackLen, sqHackSeqLen;
#else
extern int32_t sqHackLen, sqHackSeqLen;
#endif
extern uint32_t sqHackTime;
extern uint32_t alTimeCount;
extern Instrument alZeroInst;

void SD_Startup(void);
void SD_Shutdown(void);
bool SD_SetSoundMode(SDMode mode);
bool SD_SetMusicMode(SMMode mode);
void SD_SetDigiDevice(SDSMode mode);
int8_t SD_PlaySound(soundnames sound);
void SD_StopSound(void);
word SD_SoundPlaying(void);
void SD_WaitSoundDone(void);

void SD_MusicOn(void);
int SD_MusicOff(void);
bool SD_MusicPlaying(void);
void SD_FadeOutMusic(void);
void SD_StartMusic(int chunk);
void SD_ContinueMusic(int chunk, int startoffs);

void SDL_AlSetFXInst(const Instrument *inst);
void SDL_ALStopSound(void);
// Drops the hook's place in the effect it was stepping (audio device locked).
void SDL_ALForgetSound(void);
void SDL_SoundFinished(void);
void SDL_QMFMusicPlayer(void *udata, Uint8 *stream, int len);
// The part of start-up that needs no mixer: the tick length for the rate and
// the chip started with every register cleared.
void SDL_StartChip(int rate);

/*
=============================================================================

                            DIGITIZED SOUNDS

=============================================================================
*/

constexpr float ORIGSAMPLERATE = 7042.0f;

struct digiinfo {
    int32_t startpage;  // relative to PMSoundStart
    int32_t length;     // bytes
};

// The map position of the sound on each mixer channel, for panning while it
// plays; the game writes an entry with the audio device locked.
struct channelposstruct {
    int32_t valid;
    int32_t x, y;
};
static_assert(sizeof(channelposstruct) == 12, "channelposstruct size");
extern channelposstruct channelSoundPos[SD_MIXCHANNELS];

extern digiinfo *DigiList;
extern word NumDigi;
extern int32_t DigiMap[NUMSOUNDS];
extern int32_t DigiChannel[NUMSOUNDS];
extern Mix_Chunk *SoundChunks[NUMSOUNDS];
extern byte *SoundBuffers[NUMSOUNDS];
extern bool DigiPlaying;
extern int32_t LeftPosition, RightPosition;

void SDL_SetupDigi(void);
void SD_PrepareSound(int which);
int16_t GetSample(float csample, const byte *samples, int size);
void SD_PositionSound(int leftvol, int rightvol);
int SD_PlayDigitized(word which, int leftpos, int rightpos);
int SD_GetChannelForDigi(int which);
void SD_SetPosition(int channel, int leftpos, int rightpos);
void SD_StopDigitized(void);
void SD_ChannelFinished(int channel);

#endif
