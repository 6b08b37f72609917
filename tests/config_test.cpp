// The configuration file: defaults, what a stored file restores, clamps and bad files.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
using namespace std::string_literals;

#include "bytes.h"
#include "child.h"
#include "hv_main.h"
#include "hv_menu.h"
#include "hv_play.h"
#include "qd_in.h"
#include "qd_ca.h"
#include "qd_sd.h"
#include "qd_us_1.h"
#include "test_clock.h"

namespace {

int IgnoreWrite(int, int, int) { return 0; }
int IgnoreInit(int, int, int) { return 0; }
void IgnoreUpdate(int, int16_t *, int) {}

#if QD_SECOND_GAME
constexpr size_t CONFIGSIZE = 738;
#else
constexpr size_t CONFIGSIZE = 724;
#endif
constexpr size_t MODES = 2 + 7 * sizeof(highscorestruct);


class Config : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override
    {
        dir = MakeTempDir("config");
        snprintf(configname, sizeof configname, "config.tst");
        test_clock::Use(0);
    }
    // Reads the file in a child with both sound devices present and prints what it set.
    ChildResult ReadInChild(const std::string &bytes, bool write = true)
    {
        if (write)
            WriteFileBytes(dir + "/config.tst", bytes);
        ScopedCwd cwd(dir);
        return RunChild([] {
            SD_Chip.init = IgnoreInit;
            SD_Chip.write = IgnoreWrite;
            SD_Chip.update = IgnoreUpdate;
            AdLibPresent = SoundBlasterPresent = true;
            ReadConfig();
            int32_t score = Scores[0].score;
            printf("modes %d %d %d view %d mouse %d %d joy %d dir0 %d fire %d joy9 %d top %s %d", (int)SoundMode,
                   (int)MusicMode, (int)DigiMode, viewsize, mouseadjustment, mouseenabled, joystickenabled,
                   dirscan[0], buttonscan[bt_attack], buttonjoy[9], Scores[0].name, score);
        });
    }
    // A file as the engine writes it, from the built-in values.
    std::string Written()
    {
        ScopedCwd cwd(dir);
        ChildResult r = RunChild([] {
            SoundMode = fx_AdLib;
            MusicMode = music_AdLib;
            DigiMode = digi_SoundBlaster;
            viewsize = 17;
            mouseadjustment = 3;
            snprintf(Scores[0].name, sizeof Scores[0].name, "Ada");
            Scores[0].score = 123456;
            buttonscan[bt_attack] = SDLK_z;
            WriteConfig();
        });
        EXPECT_EQ(r.status, 0);
        return ReadFileBytes(dir + "/config.tst");
    }
};

TEST_F(Config, WrittenFileHasTheLayoutAndReadsBack)
{
    std::string file = Written();
    ASSERT_EQ(file.size(), CONFIGSIZE);
    EXPECT_EQ((uint8_t)file[0], 0xFA);
    EXPECT_EQ((uint8_t)file[1], 0xFE);
    EXPECT_EQ(file.substr(2, 4), "Ada\0"s.substr(0, 4));
    EXPECT_EQ((uint8_t)file[MODES], 2) << "effects mode";
    EXPECT_EQ((uint8_t)file[MODES + 4], 1) << "music mode";
    EXPECT_EQ((uint8_t)file[MODES + 8], 2) << "digitized mode";
    EXPECT_EQ((uint8_t)file[CONFIGSIZE - 8], 17) << "view size";
    EXPECT_EQ((uint8_t)file[CONFIGSIZE - 4], 3) << "mouse sensitivity";

    ChildResult r = ReadInChild(file);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "modes 2 1 2 view 17 mouse 3 0 joy 0 dir0 273 fire 122 joy9 8 top Ada 123456");
}

TEST_F(Config, MissingOrForeignFileGivesTheDefaults)
{
    const char *defaults = "modes 2 1 2 view 19 mouse 5 0 joy 0 dir0 273 fire 306 joy9 8 top qd software-'92 10000";
    EXPECT_EQ(ReadInChild("", false).out, defaults) << "no file";
    std::string file = Written();
    std::swap(file[0], file[1]); // FE FA: the wrong order
    EXPECT_EQ(ReadInChild(file).out, defaults);
}

TEST_F(Config, StoredValuesAreClamped)
{
    struct { int32_t view, mouse; const char *expect; } cases[] = {
        {25, -3, "view 21 mouse 0"}, {2, 12, "view 4 mouse 9"}, {4, 9, "view 4 mouse 9"},
    };
    for (auto &c : cases) {
        std::string file = Written();
        Set32(file, CONFIGSIZE - 8, c.view);
        Set32(file, CONFIGSIZE - 4, c.mouse);
        ChildResult r = ReadInChild(file);
        EXPECT_NE(r.out.find(c.expect), std::string::npos) << r.out;
    }
}

TEST_F(Config, DevicesThatAreMissingAreSwitchedOff)
{
    std::string file = Written();
    file[MODES + 12] = 7; // mouseenabled
    file[MODES + 13] = 7; // joystickenabled
    ChildResult r = ReadInChild(file);
    // No mouse is ever present, and the dummy driver has no joystick.
    EXPECT_NE(r.out.find("mouse 3 0 joy 0"), std::string::npos) << r.out;
}

TEST_F(Config, FileCutBeforeItsModesTakesTheDefaultModes)
{
    std::string file = Written();
    ChildResult r = ReadInChild(file.substr(0, MODES + 2));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, 11), "modes 2 1 2");
    EXPECT_NE(r.out.find("top Ada 123456"), std::string::npos) << "what was read is kept";
}

// A binding outside its table or a sound mode the sound manager does not
// know gets its own default; everything else in the file is kept.
TEST_F(Config, BadEntriesGetTheirOwnDefaults)
{
    const std::string kept = "view 17 mouse 3 0 joy 0";
    struct { size_t at; int32_t value; const char *expect; } cases[] = {
        {MODES + 20, 323, "dir0 273 fire 122 joy9 3 top Ada 123456"},             // movement key 0
        {MODES + 36 + 4 * bt_attack, -1, "dir0 97 fire 306 joy9 3 top Ada"},      // the attack key
        {MODES + 36 + 4 * bt_attack, 9999, "dir0 97 fire 306 joy9 3 top Ada"},
        {MODES + 36 + 72 + 16 + 4 * 9, 18, "dir0 97 fire 122 joy9 8 top Ada"},    // joystick button 9
        {MODES + 36 + 72 + 16 + 4 * 9, -2, "dir0 97 fire 122 joy9 8 top Ada"},
        {MODES, 99, "modes 2 0 0"},      // effects, with music and digitized sound off
        {MODES, -1, "modes 2 0 0"},
        {MODES + 4, 7, "modes 0 1 0"},
        {MODES + 8, 5, "modes 0 0 2"},
        {MODES + 8, -1, "modes 0 0 2"},
    };
    for (auto &c : cases) {
        std::string file = Written();
        // Modes off and bindings of our own, so that a default shows.
        Set32(file, MODES, 0);
        Set32(file, MODES + 20, 97);
        Set32(file, MODES + 4, 0);
        Set32(file, MODES + 8, 0);
        Set32(file, MODES + 36 + 72 + 16 + 4 * 9, 3);
        Set32(file, c.at, c.value);
        ChildResult r = ReadInChild(file);
        SCOPED_TRACE(c.at);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(c.expect), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(kept), std::string::npos) << r.out;
    }
    // The bounds themselves are bindings.
    std::string file = Written();
    Set32(file, MODES + 20, 0);
    Set32(file, MODES + 36 + 72, -1);
    ChildResult r = ReadInChild(file);
    EXPECT_EQ(r.out, "modes 2 1 2 view 17 mouse 3 0 joy 0 dir0 0 fire 122 joy9 8 top Ada 123456");
}

// A file cut short keeps what it holds; the rest is what no file gives.
TEST_F(Config, FileCutShortTakesTheDefaultsForWhatItLacks)
{
    const std::string file = Written();
    struct { size_t cut; const char *expect; } cases[] = {
        {CONFIGSIZE - 8, "modes 2 1 2 view 19 mouse 5 0 joy 0 dir0 273 fire 122 joy9 8 top Ada 123456"},
        {CONFIGSIZE - 4, "modes 2 1 2 view 17 mouse 5 0 joy 0 dir0 273 fire 122 joy9 8 top Ada 123456"},
        {MODES + 36 + 2, "modes 2 1 2 view 19 mouse 5 0 joy 0 dir0 273 fire 306 joy9 8 top Ada 123456"},
    };
    for (auto &c : cases) {
        ChildResult r = ReadInChild(file.substr(0, c.cut));
        EXPECT_EQ(r.out, c.expect) << c.cut;
    }
}

// What stands in the file's place and is no file: the defaults, at once.
TEST_F(Config, AFifoOrAFolderInPlaceOfTheFileGivesTheDefaults)
{
    const char *defaults = "modes 2 1 2 view 19 mouse 5 0 joy 0 dir0 273 fire 306 joy9 8 top qd software-'92 10000";
    const std::string path = dir + "/config.tst";
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    ChildResult r = ReadInChild("", false);
    EXPECT_TRUE(r.exited) << "blocked on the FIFO";
    EXPECT_EQ(r.out, defaults);
    unlink(path.c_str());
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    EXPECT_EQ(ReadInChild("", false).out, defaults);
    rmdir(path.c_str());
}

// A file the player made read-only is left byte for byte and mode for mode
// as it was (root could write it all the same); the run ends normally.
TEST_F(Config, AReadOnlyFileIsLeftAlone)
{
    const std::string old = Written();
    const std::string path = dir + "/config.tst";
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ScopedCwd cwd(dir);
    ChildResult r = RunChild([] {
        viewsize = 5;
        WriteConfig();
        printf("done");
    });
    EXPECT_EQ(r.out, "done");
    EXPECT_EQ(ReadFileBytes(path), old);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_FALSE(FileExists(path + ".tmp"));
    chmod(path.c_str(), 0644);
}

// The file is written beside the old one and renamed over it: a write that
// fails (the file size capped below the layout) keeps the old file.
TEST_F(Config, FailedWriteKeepsTheOldFile)
{
    const std::string old = Written();
    ASSERT_EQ(old.size(), CONFIGSIZE);
    ScopedCwd cwd(dir);
    // The engine itself must keep the size limit from ending the program.
    ChildResult r = RunChild([] {
        struct rlimit lim = {100, 100};
        setrlimit(RLIMIT_FSIZE, &lim);
        viewsize = 5;
        WriteConfig();
        printf("done");
    });
    EXPECT_EQ(r.out, "done") << "silent, and the program goes on";
    EXPECT_EQ(ReadFileBytes(dir + "/config.tst"), old);
    EXPECT_FALSE(FileExists(dir + "/config.tst.tmp"));

    // Nothing capped: the new value lands.
    RunChild([] { viewsize = 5; WriteConfig(); });
    std::string now = ReadFileBytes(dir + "/config.tst");
    ASSERT_EQ(now.size(), CONFIGSIZE);
    EXPECT_EQ((uint8_t)now[CONFIGSIZE - 8], 5);
}

TEST_F(Config, ACleanQuitWritesTheFileAndAnErrorDoesNot)
{
    ScopedCwd cwd(dir);
    auto quitWithHeader = [](const char *message) {
        return RunChild([message] {
            pictable = (picsizestruct *)calloc(1, sizeof(picsizestruct));
            if (message)
                Quit("%s", message);
            Quit(NULL);
        });
    };
    EXPECT_EQ(quitWithHeader("broken").status, 1);
    EXPECT_EQ(ReadFileBytes("config.tst"), "") << "an error keeps nothing";
    EXPECT_EQ(quitWithHeader(nullptr).status, 0);
    EXPECT_EQ(ReadFileBytes("config.tst").size(), CONFIGSIZE);

    ChildResult early = RunChild([] { Quit(NULL); });
    EXPECT_EQ(early.status, 1) << "before the graphics header nothing is written either";
}

TEST(SaveSlots, NamesAreReadFromTheSlotFiles)
{
    std::string dir = MakeTempDir("slots");
    WriteFileBytes(dir + "/savegam3.tst", std::string("First floor") + std::string(21, '\0') + "state");
    WriteFileBytes(dir + "/savegam7.tst", std::string(40, 'x'));
    WriteFileBytes(dir + "/savegam9.tst", "cut");
    ScopedCwd cwd(dir);
    ChildResult r = RunChild([] {
        snprintf(SaveName, sizeof SaveName, "savegam?.tst");
        SetupSaveGames();
        for (int i = 0; i < NUMSAVESLOTS; i++)
            printf("%d[%s]", SaveGamesAvail[i], SaveGameNames[i]);
    });
    EXPECT_EQ(r.out, "0[]0[]0[]1[First floor]0[]0[]0[]1[" + std::string(31, 'x') + "]0[]1[cut]");
}

} // namespace
