// A configuration file laid out by hand, field by field from the file's
// layout, with a value of its own in every field: the engine must take each
// value from its place and write the file back unchanged.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <string>

#include "bytes.h"
#include "child.h"
#include "hv_main.h"
#include "hv_menu.h"
#include "hv_play.h"
#include "qd_in.h"
#include "qd_sd.h"
#include "qd_us_1.h"

namespace {

int IgnoreWrite(int, int, int) { return 0; }
int IgnoreInit(int, int, int) { return 0; }
void IgnoreUpdate(int, int16_t *, int) {}

#if QD_SECOND_GAME
constexpr size_t kEntry = 68;   // an entry padded to a multiple of four
constexpr size_t kSize = 738;
#else
constexpr size_t kEntry = 66;
constexpr size_t kSize = 724;
#endif

struct ExampleScore {
    const char *name;
    int32_t score;
    uint16_t completed, episode;
};
const ExampleScore kScores[7] = {
    {"Orla", 0x00012F4D, 7, 2},    {"Benedek", 88231, 10, 0}, {"Quill", 54000, 3, 5},
    {"Tamsin Vey", 40001, 9, 1},   {"R", 12345, 2, 3},         {"Ivo", 9999, 1, 4},
    {"", 0, 0, 0},
};
// Key symbols and game buttons, each different from its neighbours and from
// the built-in bindings, so a field read from the wrong place shows.
const int32_t kDirscan[4] = {119, 100, 115, 97};
const int32_t kButtonscan[18] = {306, 308, 304, 32, 49, 50, 51, 52, 13, 27,
                                 9, 101, 113, 112, 109, 110, 98, 116};
const int32_t kButtonmouse[4] = {3, -1, 1, 0};
int32_t JoyBinding(int i) { return (i * 7) % 19 - 1; }
constexpr int32_t kSoundMode = 1, kMusicMode = 0, kDigiMode = 2;
constexpr int32_t kViewsize = 15, kMouseadjustment = 8;

// The file, laid out by offset: signature at 0, seven score entries from 2,
// the three modes, the two switches, two reserved bytes and a reserved
// int32, then the bindings, the view size and the sensitivity.
std::string ExampleFile()
{
    std::string b = "\xFA\xFE";
    for (const ExampleScore &s : kScores) {
        std::string e(kEntry, '\0');
        e.replace(0, strlen(s.name), s.name);   // name: 58 bytes, zero-filled
        std::string v;
        Put32(v, (uint32_t)s.score);            // score at 58
        Put16(v, s.completed);                  // floor reached at 62
        Put16(v, s.episode);                    // episode at 64
        e.replace(58, v.size(), v);
        b += e;
    }
    EXPECT_EQ(b.size(), 2 + 7 * kEntry);
    Put32(b, kSoundMode);
    Put32(b, kMusicMode);
    Put32(b, kDigiMode);
    b += '\0';                                   // no mouse is ever present: stored 0
    b += '\1';                                   // joystick on (one is open)
    b += std::string(6, '\0');                   // reserved
    for (int32_t v : kDirscan)
        Put32(b, (uint32_t)v);
    for (int32_t v : kButtonscan)
        Put32(b, (uint32_t)v);
    for (int32_t v : kButtonmouse)
        Put32(b, (uint32_t)v);
    for (int i = 0; i < 32; i++)
        Put32(b, (uint32_t)JoyBinding(i));
    Put32(b, kViewsize);
    Put32(b, kMouseadjustment);
    EXPECT_EQ(b.size(), kSize);
    return b;
}

// Everything the file sets, one value per line.
struct Values {
    ExampleScore scores[7];
    int32_t modes[3], switches[2], view, mouse;
    int32_t dirs[4], keys[18], mousebuttons[4], joy[32];
};

std::string Format(const Values &v)
{
    std::string out;
    char line[160];
    for (int i = 0; i < 7; i++) {
        const ExampleScore &s = v.scores[i];
        snprintf(line, sizeof line, "score %d %s %d %u %u\n", i, s.name, (int)s.score, (unsigned)s.completed,
                 (unsigned)s.episode);
        out += line;
    }
    snprintf(line, sizeof line, "modes %d %d %d switches %d %d view %d mouse %d\n", v.modes[0], v.modes[1],
             v.modes[2], v.switches[0], v.switches[1], v.view, v.mouse);
    out += line;
    const struct { const char *name; const int32_t *values; int count; } lists[] = {
        {"dir", v.dirs, 4}, {"key", v.keys, 18}, {"mouse", v.mousebuttons, 4}, {"joy", v.joy, 32}};
    for (const auto &list : lists)
        for (int i = 0; i < list.count; i++)
            out += std::string(list.name) + " " + std::to_string(list.values[i]) + "\n";
    return out;
}

// What the engine holds once it read the file.
std::string Described()
{
    Values v;
    for (int i = 0; i < 7; i++)
        v.scores[i] = {Scores[i].name, Scores[i].score, Scores[i].completed, Scores[i].episode};
    v.modes[0] = SoundMode;
    v.modes[1] = MusicMode;
    v.modes[2] = DigiMode;
    v.switches[0] = mouseenabled;
    v.switches[1] = joystickenabled;
    v.view = viewsize;
    v.mouse = mouseadjustment;
    memcpy(v.dirs, dirscan, sizeof v.dirs);
    memcpy(v.keys, buttonscan, sizeof v.keys);
    memcpy(v.mousebuttons, buttonmouse, sizeof v.mousebuttons);
    memcpy(v.joy, buttonjoy, sizeof v.joy);
    return Format(v);
}

// What the file says.
std::string Expected()
{
    Values v;
    memcpy(v.scores, kScores, sizeof v.scores);
    v.modes[0] = kSoundMode;
    v.modes[1] = kMusicMode;
    v.modes[2] = kDigiMode;
    v.switches[0] = 0;
    v.switches[1] = 1;
    v.view = kViewsize;
    v.mouse = kMouseadjustment;
    memcpy(v.dirs, kDirscan, sizeof v.dirs);
    memcpy(v.keys, kButtonscan, sizeof v.keys);
    memcpy(v.mousebuttons, kButtonmouse, sizeof v.mousebuttons);
    for (int i = 0; i < 32; i++)
        v.joy[i] = JoyBinding(i);
    return Format(v);
}

TEST(ConfigExample, EveryFieldIsTakenFromItsPlaceAndWrittenBackUnchanged)
{
    const std::string file = ExampleFile();
    const std::string dir = MakeTempDir("config_example");
    snprintf(configname, sizeof configname, "config.tst");
    WriteFileBytes(dir + "/config.tst", file);
    ScopedCwd cwd(dir);
    ChildResult r = RunChild([] {
        SD_Chip.init = IgnoreInit;
        SD_Chip.write = IgnoreWrite;
        SD_Chip.update = IgnoreUpdate;
        AdLibPresent = SoundBlasterPresent = true;
        static char device;   // a joystick is open
        Joystick = (SDL_Joystick *)&device;
        ReadConfig();
        fputs(Described().c_str(), stdout);
#if !QD_SECOND_GAME
        printf("read this %d cursor %d\n", (int)MainMenu[mi_readthis].active, (int)MainItems.curpos);
#endif
        WriteConfig();
    });
    ASSERT_EQ(r.status, 0) << r.out;
    std::string expect = Expected();
#if !QD_SECOND_GAME
    // Someone with a file has played before: no highlighted "Read This!".
    expect += "read this 1 cursor 0\n";
#endif
    EXPECT_EQ(r.out, expect);

    const std::string written = ReadFileBytes(dir + "/config.tst");
    ASSERT_EQ(written.size(), file.size());
    for (size_t i = 0; i < file.size(); i++)
        EXPECT_EQ((uint8_t)written[i], (uint8_t)file[i]) << "offset " << i;
}

} // namespace
