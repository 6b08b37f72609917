// Shared set-up of the fuzz targets: the engine started on a built-in data
// set in a folder of its own, one data file replaced by the input, Quit
// brought back to the target, and the engine's state reset between inputs.
#ifndef FUZZ_HARNESS_H
#define FUZZ_HARNESS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fz {

// The data set the targets of this build start from.
#if QD_SECOND_GAME
constexpr const char *kSet = "kvd";
#else
constexpr const char *kSet = "hv6";
#endif

// The clock moves only when the engine waits (or asks the time), so no
// frame or fade sleeps.
uint32_t FakeTicks(void);
void FakeDelay(uint32_t ms);

// Runs the mixer's music hook as the mixing thread would, for frames frames
// (the thread itself stays paused).
void RunMixHook(int frames);

// Writes the built-in set into a fresh folder and makes it the working
// directory; SDL gets its dummy drivers and the engine a clock that only
// moves when it waits. Call once, from LLVMFuzzerInitialize.
void Init();

// A data file of the set, by its base name ("vswap" -> "vswap.hv6").
std::string SetFile(const char *base);
// Replaces a file of the working folder with the given bytes.
void WriteFile(const std::string &name, const uint8_t *data, size_t size);
// Puts back the built-in file of that name.
void RestoreFile(const std::string &name);

// Cuts an input into consecutive slices of the given sizes; the last one
// gets the rest (an input too short leaves the later slices short or empty).
struct Slice {
    const uint8_t *data;
    size_t size;
};
std::vector<Slice> Split(const uint8_t *data, size_t size, const std::vector<size_t> &sizes);

// Runs body with Quit leading back here; true when body returned, false
// when the engine refused through Quit (its message in quitmessage).
bool Run(void (*body)(void));
bool Protected(void (*fn)(void)); // the same, without marking a leak baseline

// Before every input: the settings the configuration file sets, sound and
// music stopped, the graphics cache back to what the start-up caches.
void ResetEngine();

// The engine stays started (main's start-up up to the title loop, done
// once by Init); a target reloads the file it feeds, with the managers' own
// loaders, after writing it into the working folder.
void ReloadPages();
void ReloadMaps();
void ReloadGraphics();
void ReloadAudio();

// A fresh game at a difficulty, on the level of map number mapnum.
void SetLevel(int mapnum, int difficulty);

// The expanded bytes of a graphics chunk of the loaded file (empty when it
// is absent), and bytes put in a chunk's slot as caching them would.
std::vector<uint8_t> ChunkBytes(int chunk);
void PutChunk(int chunk, const uint8_t *data, size_t size);

// Uses every chunk of the loaded graphics file as the game would (only:
// caches just that chunk beyond what the start-up holds, -1 all).
void UseGraphics(int only = -1);

// Uses the loaded map file as the game would.
void UseMaps();

// Plays frames of the current level with controls from a fixed salt, through
// the game's own loop, as a demo stream would drive it.
void PlayFrames(int frames, uint32_t salt);

// After an input the engine accepted: the blocks it allocated and did not
// free must still be reachable, or the leak is reported and the run ends.
// (A refused input may leave the temporaries of its aborted load behind;
// the game ends there, so those are not counted.)
void CheckLeaks(bool accepted);

// Reads a file of the working folder (empty when it is not there).
std::vector<uint8_t> ReadFile(const std::string &name);

// Each target: what it does with one input, and the starting inputs it makes
// (written as files into dir), made from the built-in set.
void TestOne(const uint8_t *data, size_t size);
void MakeStarts(const std::string &dir);
// A starting file of the corpus folder dir.
void WriteStart(const std::string &dir, const std::string &name, const std::vector<uint8_t> &bytes);
// The built-in set's file of that name, as written at start.
const std::vector<uint8_t> &Builtin(const std::string &name);

} // namespace fz

#endif
