// The audio file: "audiohed" (as many bytes as the built-in header, from
// the front of the input) and "audiot" (the rest). Every effect is started
// on each device with the music hook run a while after it, then every song.
#include "harness.h"

#include "qd_ca.h"
#include "qd_sd.h"

namespace fz {

namespace {

void Body()
{
    ReloadAudio();
    SD_SetDigiDevice(digi_Off);
    for (SDMode mode : {fx_AdLib, fx_PC}) {
        SD_SetSoundMode(mode);
        for (int sound = 0; sound < NUMSOUNDS; sound++) {
            SD_PlaySound(soundnames(sound));
            RunMixHook(256);
            SD_StopSound();
        }
    }
    SD_SetSoundMode(fx_AdLib);
    SD_SetMusicMode(music_AdLib);
    for (int chunk = STARTMUSIC; chunk < NUMSNDCHUNKS; chunk++) {
        SD_StartMusic(chunk);
        RunMixHook(512);
    }
    SD_ContinueMusic(STARTMUSIC, 2);
    RunMixHook(256);
    SD_MusicOff();
}

} // namespace

void TestOne(const uint8_t *data, size_t size)
{
    std::vector<Slice> p = Split(data, size, {Builtin(SetFile("audiohed")).size()});
    WriteFile(SetFile("audiohed"), p[0].data, p[0].size);
    WriteFile(SetFile("audiot"), p[1].data, p[1].size);
    bool accepted = Run(Body);
    CheckLeaks(accepted);
}

void MakeStarts(const std::string &dir)
{
    std::vector<uint8_t> whole = Builtin(SetFile("audiohed"));
    const std::vector<uint8_t> &data = Builtin(SetFile("audiot"));
    whole.insert(whole.end(), data.begin(), data.end());
    WriteStart(dir, "builtin", whole);
}

} // namespace fz
