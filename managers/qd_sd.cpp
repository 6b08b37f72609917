/*
 * Plays effects and music on an emulated OPL chip and digitized sounds through SDL_mixer. The game
 * side picks modes and stores what to play in shared variables under SDL_LockAudio; RenderTicks,
 * on the mixing thread, consumes them tick by tick, writes the chip and renders the samples
 * between writes. Digitized sounds are located by SDL_SetupDigi, converted by SD_PrepareSound and
 * then played on mixer channels. SD_Startup needs the page manager loaded, and a digitized sound
 * has to be prepared before SD_PlayDigitized can play it.
 */
#include "qd_sd.h"

#include <stdio.h>
#include <stdlib.h>

#include "qd_clock.h"
#include "qd_pm.h"

#if QD_SECOND_GAME
#include "fmopl_synth.h"
const SDChip SD_DefaultChip = {opl::YM3812Init, opl::YM3812Write, opl::YM3812UpdateOne, NULL, NULL};
#else
#include "fmopl.h"
const SDChip SD_DefaultChip = {YM3812Init, YM3812Write, YM3812UpdateOne, YM3812BeginUpdates, YM3812EndUpdates};
#endif
SDChip SD_Chip = SD_DefaultChip;
void (*SD_PlayWatch)(soundnames sound, int leftpos, int rightpos) = NULL;

int32_t param_samplerate = DEFAULT_SAMPLERATE;
int32_t param_audiobuffer = 128;
bool SD_Started = false;
bool AdLibPresent = false, SoundBlasterPresent = false;
SDMode SoundMode = fx_Off;
SMMode MusicMode = music_Off;
SDSMode DigiMode = digi_Off;
byte **SoundTable = NULL;
// The priority of the current effect, 0 when there is none; the hook clears it, so compare and set
// it under the audio lock.
word SoundPriority = 0;
// Atomic because SD_SoundPlaying reads it without the lock.
std::atomic<int32_t> SoundNumber{0};

// The data of the effect asked for, or NULL. The game sets it and the hook clears it at the
// effect's end.
std::atomic<byte *> alSound{NULL};
byte alBlock = 0;
int32_t alLengthLeft = 0;
// The hook's own start and read position; it differs from alSound until the hook takes over a new
// request.
byte *curAlSound = NULL, *curAlSoundPtr = NULL;
int32_t curAlLengthLeft = 0;
int32_t soundTimeCounter = EFFECT_TICKS;
// Frames in one tick of 1/700 s; numreadysamples is how many of them are still to be rendered
// before the next tick.
int32_t samplesPerMusicTick = 0;
int32_t numreadysamples = 0;

bool sqActive = false;
// The song's first event and the next one to play. sqHackLen counts the bytes left and
// sqHackSeqLen those of the whole song.
word *sqHack = NULL, *sqHackPtr = NULL;
#if QD_SECOND_GAME
word sqHackLen = 0, sqHackSeqLen = 0;
#else
int32_t sqHackLen = 0, sqHackSeqLen = 0;
#endif
// The tick at which the next event is due, compared with alTimeCount.
uint32_t sqHackTime = 0;
uint32_t alTimeCount = 0;
Instrument alZeroInst;

constexpr int OPL_CLOCK = 3579545;

static inline void alOut(int reg, int value)
{
    // Callers hold the audio lock, run inside the hook, or run before the hook is installed, so
    // writes do not mix with rendering.
    SD_Chip.write(0, reg, value);
}

/*
=============================================================================

                            ADLIB EFFECTS

=============================================================================
*/

void SDL_AlSetFXInst(const Instrument *inst)
{
    // Effects use chip channel 0: its modulator registers end in 0 and its carrier's in 3.
    alOut(0x20, inst->mChar);
    alOut(0x40, inst->mScale);
    alOut(0x60, inst->mAttack);
    alOut(0x80, inst->mSus);
    alOut(0xE0, inst->mWave);
    alOut(0x23, inst->cChar);
    alOut(0x43, inst->cScale);
    alOut(0x63, inst->cAttack);
    alOut(0x83, inst->cSus);
    alOut(0xE3, inst->cWave);
    alOut(0xC0, 0);
}

void SDL_ALStopSound(void)
{
    alSound = NULL;
    // Register 0xB0 holds channel 0's key-on bit, so 0 releases the note.
    alOut(0xB0, 0);
}

// The hook's working copy points into the effect's chunk, and the hook
// only compares addresses: an effect asked for before its next step whose
// chunk sits where the stopped or freed one was would be taken for the old
// one and go on from its place, possibly past the new effect's bytes.
void SDL_ALForgetSound(void)
{
    // Call with the audio lock held, as the hook moves these pointers.
    curAlSound = curAlSoundPtr = NULL;
    curAlLengthLeft = 0;
}

void SDL_SoundFinished(void)
{
    SoundPriority = 0;
    SoundNumber = 0;
}

bool SD_SetSoundMode(SDMode mode)
{
    // Stops the old effect while SoundMode still names the mode that started it.
    SD_StopSound();

    byte **table;
    switch (mode) {
    case fx_Off:
        table = &audiosegs[STARTADLIBSOUNDS];
        break;
    case fx_PC:
        table = &audiosegs[STARTPCSOUNDS];
        break;
    case fx_AdLib:
        if (AdLibPresent)
            table = &audiosegs[STARTADLIBSOUNDS];
        else {
            // Without the chip the request becomes PC mode, and the call still returns true.
            mode = fx_PC;
            table = &audiosegs[STARTPCSOUNDS];
        }
        break;
    default:
        Quit("SD_SetSoundMode: Invalid sound mode %i", (int)mode);
    }
    SoundTable = table;
    // The table above is set even when the mode stays the same.
    if (mode == SoundMode)
        return true;

    SDL_LockAudio();
    // Leaving AdLib mode silences channel 0 and loads the all-zero instrument, so nothing rings
    // on; entering it starts from the same state.
    if (SoundMode == fx_AdLib) {
        alSound = NULL;
        alOut(0xBD, 0);
        alOut(0xB0, 0);
        SDL_AlSetFXInst(&alZeroInst);
    }
    SoundMode = mode;
    if (SoundMode == fx_AdLib) {
        alOut(0xBD, 0);
        SDL_AlSetFXInst(&alZeroInst);
    }
    SoundPriority = 0;
    SoundNumber = 0;
    SDL_UnlockAudio();
    return true;
}

bool SD_SetMusicMode(SMMode mode)
{
    SD_FadeOutMusic();
    while (SD_MusicPlaying())
        CLK_Sleep(5);
    // An unavailable mode returns false and keeps the old MusicMode, but the music has been
    // stopped by then.
    if (mode == music_Off || (mode == music_AdLib && AdLibPresent)) {
        MusicMode = mode;
        return true;
    }
    return false;
}

void SD_SetDigiDevice(SDSMode mode)
{
    if (mode == DigiMode)
        return;
    // Has to come before DigiMode changes, because SD_StopDigitized decides by the old mode what
    // to halt.
    SD_StopDigitized();
    if (mode == digi_SoundBlaster && !SoundBlasterPresent)
        return;
    DigiMode = mode;
}

int8_t SD_PlaySound(soundnames sound)
{
    int leftpos = LeftPosition, rightpos = RightPosition;
    // A position serves one request only and is used up even if that request is then refused.
    LeftPosition = RightPosition = 0;
    if (SD_PlayWatch && sound != -1)
        SD_PlayWatch(sound, leftpos, rightpos);

    if (sound == -1 || (DigiMode == digi_Off && SoundMode == fx_Off))
        return 0;
    if (sound < 0 || sound >= NUMSOUNDS)
        Quit("SD_PlaySound: bad sound number %i", (int)sound);

    const byte *s = SoundTable ? SoundTable[sound] : NULL;
    // With effects off a missing chunk is no error, since a digitized version may still play.
    if (SoundMode != fx_Off && !s)
        Quit("SD_PlaySound() - Uncached sound");

    if (DigiMode != digi_Off && DigiMap[sound] != -1) {
        if (DigiMode == digi_SoundSource && SoundMode == fx_PC)
            return 0;
        // The channel comes back plus one, so channel 2 returns 3; effects and refused requests
        // return 0.
        return (int8_t)(SD_PlayDigitized((word)DigiMap[sound], leftpos, rightpos) + 1);
    }

    if (SoundMode == fx_Off)
        return 0;

    // A PC-speaker chunk is used as stored: it must hold the length and priority.
    if (SoundMode == fx_PC && CA_AudioChunkSize(STARTPCSOUNDS + sound) < (int32_t)sizeof(SoundCommon))
        Quit("SD_PlaySound() - Sound %i is too short", (int)sound);
    longword length = QD_ReadU32(s);
    word priority = QD_ReadU16(s + 4);
    if (!length)
        Quit("SD_PlaySound() - Zero length sound");

    // The hook clears the priority when an effect ends: the test and the
    // take-over must see the same value.
    SDL_LockAudio();
    // A lower priority gives way, while an equal one replaces the current effect.
    if (priority < SoundPriority) {
        SDL_UnlockAudio();
        return 0;
    }
    if (SoundMode == fx_AdLib) {
        adlibsoundstruct *sound_ = (adlibsoundstruct *)s;
        if (!sound_->inst.mSus && !sound_->inst.cSus) {
            // Quit does not return, so the lock is released first.
            SDL_UnlockAudio();
            Quit("SDL_ALPlaySound() - Bad instrument");
        }
        SDL_ALStopSound();
        // The octave goes into bits 2 to 4 and 0x20 is the key-on bit: block 5 gives 0x34.
        alBlock = (byte)(((sound_->block & 7) << 2) | 0x20);
        alLengthLeft = (int32_t)length;
        SDL_AlSetFXInst(&sound_->inst);
        // The hook compares this address with its own copy at the next effect step and then takes
        // over the length.
        alSound = sound_->data;
    }
    SoundPriority = priority;
    SoundNumber = sound;
    SDL_UnlockAudio();
    return 0;
}

void SD_StopSound(void)
{
    if (DigiPlaying)
        SD_StopDigitized();
    SDL_LockAudio();
    if (SoundMode == fx_AdLib)
        SDL_ALStopSound();
    // Done under the same lock as the stop, so the hook cannot step the old effect in between.
    SDL_ALForgetSound();
    SDL_SoundFinished();
    SDL_UnlockAudio();
}

// A poll: it takes no lock, so an effect that ends in the mix buffer being
// rendered is seen to end a buffer later.
word SD_SoundPlaying(void)
{
    // Reports AdLib effects only; digitized sounds and the other modes give 0.
    if (SoundMode == fx_AdLib && alSound.load(std::memory_order_relaxed))
        return (word)SoundNumber.load(std::memory_order_relaxed);
    return 0;
}

void SD_WaitSoundDone(void)
{
    // The mixing thread ends the effect, so calling this with the audio lock held would wait
    // forever.
    while (SD_SoundPlaying())
        CLK_Sleep(5);
}

/*
=============================================================================

                                 MUSIC

=============================================================================
*/

void SD_MusicOn(void)
{
    SDL_LockAudio();
    sqActive = true;
    SDL_UnlockAudio();
}

int SD_MusicOff(void)
{
    SDL_LockAudio();
    sqActive = false;
    if (MusicMode == music_AdLib) {
        alOut(0xBD, 0);
        // Releases the notes from channel 1 up; channel 0, at 0xB0, belongs to the effects.
        for (int i = 0; i < 10; i++)
            alOut(0xB1 + i, 0);
    }
    // The position is in words, two to an event: after three events it is 6. SD_ContinueMusic
    // takes it back as startoffs.
    int pos = (int)(sqHackPtr - sqHack);
    SDL_UnlockAudio();
    return pos;
}

bool SD_MusicPlaying(void)
{
    return MusicMode == music_AdLib ? sqActive : false;
}

void SD_FadeOutMusic(void)
{
    if (MusicMode == music_AdLib)
        SD_MusicOff();
}

// Caches a song and checks its header against the chunk; the song variables
// are set by the caller under the lock.
static word *SDL_LoadSong(int chunk, int32_t *eventbytes)
{
    int32_t size = CA_CacheAudioChunk(chunk);
    byte *data = audiosegs[chunk];
    if (size < 2)
        Quit("SD_StartMusic: music chunk %i is too short!", chunk);
    // A nonzero first word is the byte count of the events after it: 400 needs a chunk of at least
    // 402 bytes. Zero means the whole chunk is events, from its first byte.
    int32_t length = QD_ReadU16(data);
    word *events;
    if (length) {
        if (length > size - 2)
            Quit("SD_StartMusic: music chunk %i is shorter than its %i bytes of events!", chunk, (int)length);
        events = (word *)(data + 2);
    } else {
        length = size;
        events = (word *)data;
    }
#if QD_SECOND_GAME
    // The length variables are 16 bits wide in this build, so 70000 bytes count as 4464.
    length &= 0xFFFF;
#endif
    // An event is 4 bytes: register, value and a 16-bit delay.
    if (length < 4)
        Quit("SD_StartMusic: music chunk %i holds no event!", chunk);
    *eventbytes = length;
    return events;
}

void SD_StartMusic(int chunk)
{
    // Stopped before loading, so the hook is off the old song while the chunks change.
    SD_MusicOff();
    if (MusicMode != music_AdLib)
        return;
    int32_t length;
    word *events = SDL_LoadSong(chunk, &length);

    SDL_LockAudio();
    sqHack = sqHackPtr = events;
    sqHackLen = sqHackSeqLen = length;
    alTimeCount = 0;
    sqHackTime = 0;
    SDL_UnlockAudio();
    SD_MusicOn();
}

void SD_ContinueMusic(int chunk, int startoffs)
{
    SD_MusicOff();
    if (MusicMode != music_AdLib)
        return;
    int32_t length;
    word *events = SDL_LoadSong(chunk, &length);
    // The offset counts words and the length bytes: 400 bytes allow offsets up to 199.
    if ((int64_t)startoffs * 2 >= length)
        Quit("SD_StartMusic: Illegal startoffs provided!");

    SDL_LockAudio();
    sqHack = sqHackPtr = events;
    sqHackLen = sqHackSeqLen = length;
    // Instruments and levels are restored; keys stay up until the song
    // presses them again.
    for (int i = 0; i < startoffs && sqHackLen >= 4; i += 2) {
        const byte *ev = (const byte *)sqHackPtr;
        int reg = ev[0], val = ev[1];
        // Clears the key-on bit 0x20, so 0x34 is written as 0x14; for 0xBD it clears the five
        // rhythm bits.
        if (reg >= 0xB1 && reg <= 0xB8)
            val &= 0xDF;
        else if (reg == 0xBD)
            val &= 0xE0;
        alOut(reg, val);
        sqHackPtr += 2;
        sqHackLen -= 4;
    }
    // With both times at 0, the event at the resume point is due on the next tick.
    alTimeCount = 0;
    sqHackTime = 0;
    SDL_UnlockAudio();
    SD_MusicOn();
}

// Runs on the mixing thread with the audio device locked: chip writes land
// on tick boundaries within the rendered stream.
static void RenderTicks(Uint8 *stream, int len)
{
    // A frame is two 16-bit samples, 4 bytes.
    int frames = len >> 2;
    int16_t *pos = (int16_t *)stream;

    for (;;) {
        // Finishes the tick a previous call left open. At 44100 Hz a tick is 63 frames, so a first
        // buffer of 128 frames is rendered as 63, 63 and 2, and 61 frames carry over to the next
        // call.
        if (numreadysamples) {
            if (frames <= numreadysamples) {
                SD_Chip.update(0, pos, frames);
                numreadysamples -= frames;
                return;
            }
            SD_Chip.update(0, pos, numreadysamples);
            pos += numreadysamples * 2;
            frames -= numreadysamples;
        }

        // Effects advance one byte every EFFECT_TICKS ticks, music on each tick.
        if (--soundTimeCounter <= 0) {
            soundTimeCounter = EFFECT_TICKS;
            if (curAlSound != alSound) {
                curAlSound = curAlSoundPtr = alSound;
                curAlLengthLeft = alLengthLeft;
            }
            if (curAlSound) {
                // A data byte is the low part of the note's frequency; 0 is a rest and releases
                // the key.
                if (*curAlSoundPtr) {
                    alOut(0xA0, *curAlSoundPtr);
                    alOut(0xB0, alBlock);
                } else
                    alOut(0xB0, 0);
                curAlSoundPtr++;
                if (--curAlLengthLeft <= 0) {
                    // Clearing the shared values lets SD_SoundPlaying see the end and an effect of
                    // any priority start.
                    curAlSound = alSound = NULL;
                    SoundNumber = 0;
                    SoundPriority = 0;
                    alOut(0xB0, 0);
                }
            }
        }

        if (sqActive) {
            // An event's delay counts from the tick it ran in. With delay 0 the next event follows
            // in the same tick; with 5 it runs five ticks later.
            while (sqHackLen >= 4 && alTimeCount >= sqHackTime) {
                const byte *ev = (const byte *)sqHackPtr;
                sqHackTime = alTimeCount + QD_ReadU16(ev + 2);
                alOut(ev[0], ev[1]);
                sqHackPtr += 2;
                sqHackLen -= 4;
            }
            alTimeCount++;
            // The song loops: the position and both times go back to the start.
            if (sqHackLen < 4) {
                sqHackPtr = sqHack;
                sqHackLen = sqHackSeqLen;
                alTimeCount = 0;
                sqHackTime = 0;
            }
        }

        numreadysamples = samplesPerMusicTick;
    }
}

void SDL_QMFMusicPlayer(void *udata, Uint8 *stream, int len)
{
    // The begin and end calls are optional and are NULL in the second game's chip.
    if (SD_Chip.begin)
        SD_Chip.begin(0);
    RenderTicks(stream, len);
    if (SD_Chip.end)
        SD_Chip.end(0);
}

/*
=============================================================================

                          START-UP AND SHUT-DOWN

=============================================================================
*/

void SDL_StartChip(int rate)
{
    // At least one frame a tick, or the hook would never fill a buffer.
    samplesPerMusicTick = rate / 700;
    // The division drops its remainder: 44100 Hz gives 63 frames and 22050 Hz gives 31.
    if (samplesPerMusicTick < 1)
        samplesPerMusicTick = 1;

    if (SD_Chip.init(1, OPL_CLOCK, rate))
        printf("Unable to create virtual OPL!!\n");
    for (int i = 1; i < 0xF6; i++)
        alOut(i, 0);
    // Turns on waveform selection, without which the chip ignores the wave registers
    // SDL_AlSetFXInst writes.
    alOut(1, 0x20);
}

void SD_Startup(void)
{
    if (SD_Started)
        return;

    // On failure SD_Started stays false, so SD_Shutdown has nothing to undo and a later call may
    // try again.
    if (Mix_OpenAudio(param_samplerate, AUDIO_S16, 2, param_audiobuffer)) {
        printf("Unable to open audio: %s\n", Mix_GetError());
        return;
    }
    // Channels 0 and 1 are kept out of the mixer's own choice; the digitized group starts at 2.
    Mix_ReserveChannels(2);
    Mix_GroupChannels(2, SD_MIXCHANNELS - 1, DIGI_GROUP);

    // The chip and tick length have to be ready before the hook is installed, as the mixing thread
    // may call it at once.
    SDL_StartChip(param_samplerate);

    Mix_HookMusic(SDL_QMFMusicPlayer, NULL);
    Mix_ChannelFinished(SD_ChannelFinished);
    AdLibPresent = true;
    SoundBlasterPresent = true;
    alTimeCount = 0;

    SD_SetSoundMode(fx_Off);
    SD_SetMusicMode(music_Off);
    SDL_SetupDigi();
    SD_Started = true;
}

void SD_Shutdown(void)
{
    if (!SD_Started)
        return;
    SD_MusicOff();
    // Halts playing channels before their chunks are freed.
    SD_StopSound();
    for (int i = 0; i < NUMSOUNDS; i++) {
        if (SoundChunks[i])
            Mix_FreeChunk(SoundChunks[i]);
        free(SoundBuffers[i]);
        // A NULL chunk is how SD_PlayDigitized recognizes a sound that is not prepared.
        SoundChunks[i] = NULL;
        SoundBuffers[i] = NULL;
    }
    free(DigiList);
    DigiList = NULL;
    NumDigi = 0;
    SD_Started = false;
}

/*
=============================================================================

                            DIGITIZED SOUNDS

=============================================================================
*/

digiinfo *DigiList = NULL;
word NumDigi = 0;
int32_t DigiMap[NUMSOUNDS];
int32_t DigiChannel[NUMSOUNDS];
Mix_Chunk *SoundChunks[NUMSOUNDS];
byte *SoundBuffers[NUMSOUNDS];
// Set by SD_PlayDigitized and cleared by SD_StopDigitized; a sample that simply runs out leaves it
// set.
bool DigiPlaying = false;
int32_t LeftPosition = 0, RightPosition = 0;
channelposstruct channelSoundPos[SD_MIXCHANNELS];

void SDL_SetupDigi(void)
{
    const int infopage = (int)ChunksInFile - 1;
    const byte *info = PM_GetPage(infopage);
    // Each entry of the last page is 4 bytes: a start page counted from PMSoundStart and the low
    // 16 bits of the length.
    NumDigi = (word)((PM_GetPageSize(infopage) & 0xFFFF) / 4);

    DigiList = (digiinfo *)malloc((NumDigi ? NumDigi : 1) * sizeof(digiinfo));
    CHECKMALLOCRESULT(DigiList);
    const word listed = NumDigi;
    for (int i = 0; i < listed; i++) {
        uint32_t start = QD_ReadU16(info + 4 * i);
        DigiList[i].startpage = (int32_t)start;
        // A start past the pages ends the list, and NumDigi shrinks to the entries before it.
        if (start >= ChunksInFile - 1) {
            NumDigi = (word)i;
            break;
        }

        // A sound runs to the next one's start page, or to the information page when the next
        // start is 0 or too high.
        uint32_t last = ChunksInFile - 1;
        if (i < listed - 1) {
            uint32_t next = QD_ReadU16(info + 4 * (i + 1));
            if (next && PMSoundStart + next < last)
                last = PMSoundStart + next;
        }
        uint32_t size = 0;
        for (uint32_t p = PMSoundStart + start; p < last; p++)
            size += PM_GetPageSize((int)p);
        // The padding byte before the information page was counted in the last sound page.
        if (last == ChunksInFile - 1 && PMSoundInfoPagePadded)
            size--;

        // The page total supplies the upper half of the length and the stored word the lower. A
        // total of 0x12000 with 0x1F00 gives 0x11F00. If the total's low half is below the stored
        // word, the upper half is one too high: 0x11000 with 0xF000 gives 0xF000.
        uint32_t stored = QD_ReadU16(info + 4 * i + 2);
        if ((size & 0xFFFF0000) && (size & 0xFFFF) < stored)
            size -= 0x10000;
        DigiList[i].length = (int32_t)((size & 0xFFFF0000) | stored);
    }

    for (int i = 0; i < NUMSOUNDS; i++) {
        // -1 means no digitized version, and for the channel that none is fixed.
        DigiMap[i] = -1;
        DigiChannel[i] = -1;
    }
}

// Fits a parabola through the sample at or before the position and its two neighbours, a neighbour
// outside the sound counting as silence. On a whole position the sample itself results: byte 192
// is 64 above the middle and gives 16384. The position must lie within 0 to size - 1.
int16_t GetSample(float csample, const byte *samples, int size)
{
    int s = (int)csample;
    float f = csample - (float)s;
    float l = s > 0 ? (float)(samples[s - 1] - 128) : 0.0f;
    float c = (float)(samples[s] - 128);
    float r = s + 1 < size ? (float)(samples[s + 1] - 128) : 0.0f;
#if QD_SECOND_GAME
    float y = (((f - 1) * (f * l)) * 0.5f + (1 - f * f) * c) + (((f + 1) * r) * f) * 0.5f;
#else
    float y = ((l * f) * (f - 1)) * 0.5f - c * ((f * f) - 1) + (f * (r * (f + 1))) * 0.5f;
#endif
    int32_t value = (int32_t)(y * 256);
    // The curve can overshoot its samples, so the value is clamped before narrowing.
    if (value < -32768)
        value = -32768;
    else if (value > 32767)
        value = 32767;
    return (int16_t)value;
}

static void PutLE16(byte *p, uint32_t v)
{
    // Written byte by byte, so the wave header is little-endian on any host.
    p[0] = (byte)v;
    p[1] = (byte)(v >> 8);
}

static void PutLE32(byte *p, uint32_t v)
{
    PutLE16(p, v);
    PutLE16(p + 2, v >> 16);
}

void SD_PrepareSound(int which)
{
    if (!DigiList)
#if QD_SECOND_GAME
        Quit("SD_PrepageSound(%i): DigiList not initialized!\n", which);
#else
        Quit("SD_PrepareSound(%i): DigiList not initialized!\n", which);
#endif
    // The page file may list fewer sounds than the built-in map names.
    if (which < 0 || which >= NumDigi || which >= NUMSOUNDS)
        Quit("SD_PrepareSound(%i): the page file has no such sound!\n", which);

    const byte *src = PM_GetPage((int)PMSoundStart + DigiList[which].startpage);
    uint32_t len = (uint32_t)DigiList[which].length;
    // The sound has to end before the last page's end; the tail guard does not count as sound
    // data.
    if ((int64_t)len >= PM_GetEnd() - src)
        Quit("SD_PrepareSound(%i): Sound reaches out of page file!\n", which);

    const int32_t rate = param_samplerate;
#if QD_SECOND_GAME
    const float samples = ((float)len * (float)rate) * 0.00014200511f;
#else
    const float samples = ((float)len * (float)rate) / ORIGSAMPLERATE;
#endif
    // The wave's sizes are 32-bit and the mixer reads it by an int length:
    // a sound that would not fit (or a count that is no number) is one that
    // cannot be allocated, rather than a conversion that overflows.
    if (!(samples >= 0.0f && samples < (float)((INT32_MAX - 44) / 2 - 64)))
        Quit("Unable to allocate wave buffer for sound %i!\n", which);
    // One output sample per step at the device's rate, so the sound keeps its duration.
    const int32_t n = (int32_t)samples;
    size_t bytes = 2 * (size_t)n + 44;
    byte *wav = (byte *)malloc(bytes);
    if (!wav)
        Quit("Unable to allocate wave buffer for sound %i!\n", which);

    memcpy(wav, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 + 2n - 8. The format is PCM, mono, 16
    // bits.
    PutLE32(wav + 4, 2 * n + 36);
    memcpy(wav + 8, "WAVEfmt ", 8);
    PutLE32(wav + 16, 16);
    PutLE16(wav + 20, 1);
    PutLE16(wav + 22, 1);
    PutLE32(wav + 24, rate);
    PutLE32(wav + 28, 2 * rate);
    PutLE16(wav + 32, 2);
    PutLE16(wav + 34, 16);
    memcpy(wav + 36, "data", 4);
    PutLE32(wav + 40, 2 * n);

    byte *out = wav + 44;
#if QD_SECOND_GAME
    const float step = n ? 1.0f / (float)n : 0.0f;
#endif
    // Each output sample maps back to a source position: with 100 source bytes and 630 outputs,
    // number 63 reads position 10.
    for (int32_t k = 0; k < n; k++) {
#if QD_SECOND_GAME
        float x = ((float)len * (float)k) * step;
#else
        float x = ((float)len * (float)k) / (float)n;
#endif
        PutLE16(out + 2 * k, (uint16_t)GetSample(x, src, (int)len));
    }

    // The buffer stays ours and SD_Shutdown frees it; the 1 passed below makes the mixer free only
    // the stream wrapper.
    SoundBuffers[which] = wav;
    SoundChunks[which] = Mix_LoadWAV_RW(SDL_RWFromMem(wav, (int)bytes), 1);
}

void SD_PositionSound(int leftvol, int rightvol)
{
    // Held for the next SD_PlaySound, which resets both to 0.
    LeftPosition = leftvol;
    RightPosition = rightvol;
}

int SD_GetChannelForDigi(int which)
{
    // A fixed channel wins even if it is busy, cutting off what plays there.
    if (DigiChannel[which] != -1)
        return DigiChannel[which];
    int channel = Mix_GroupAvailable(DIGI_GROUP);
    if (channel == -1)
        channel = Mix_GroupOldest(DIGI_GROUP);
    // No oldest channel means none is playing any more, so one came free between the two calls.
    if (channel == -1)
        channel = Mix_GroupAvailable(DIGI_GROUP);
    return channel;
}

void SD_SetPosition(int channel, int leftpos, int rightpos)
{
    if (leftpos < 0 || leftpos > 15 || rightpos < 0 || rightpos > 15 || (leftpos == 15 && rightpos == 15))
        Quit("SD_SetPosition: Illegal position");
    // 0 is loudest and 15 faintest: 0 gives a volume of 255, 8 gives 127 and 15 gives 15.
    if (DigiMode == digi_SoundBlaster)
        Mix_SetPanning(channel, ((15 - leftpos) << 4) + 15, ((15 - rightpos) << 4) + 15);
}

int SD_PlayDigitized(word which, int leftpos, int rightpos)
{
    if (DigiMode == digi_Off)
        return 0;
    if (which >= NumDigi || which >= NUMSOUNDS)
        Quit("SD_PlayDigitized: bad sound number %i", which);

    int channel = SD_GetChannelForDigi(which);
    SD_SetPosition(channel, leftpos, rightpos);
    DigiPlaying = true;

    Mix_Chunk *sample = SoundChunks[which];
    // A sound not prepared is reported and skipped, not fatal.
    if (!sample) {
        printf("SoundChunks[%i] is NULL!\n", which);
        return 0;
    }
    // Plays once, with no time limit.
    if (Mix_PlayChannelTimed(channel, sample, 0, -1) == -1) {
        printf("Unable to play sound: %s\n", Mix_GetError());
        return 0;
    }
    return channel;
}

void SD_StopDigitized(void)
{
    DigiPlaying = false;
    if (DigiMode == digi_SoundSource && SoundMode == fx_PC)
        SDL_SoundFinished();
    // -1 halts all mixer channels, the two reserved ones included.
    if (DigiMode == digi_SoundBlaster)
        Mix_HaltChannel(-1);
}

void SD_ChannelFinished(int channel)
{
    // SDL_mixer calls this as a channel stops, and its callbacks must not call back into the
    // mixer, so it only marks the position entry as no longer valid.
    if (channel >= 0 && channel < SD_MIXCHANNELS)
        channelSoundPos[channel].valid = 0;
}
