// Command line, data-set choice and the exit path.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#include <string>
#include <vector>

#include "child.h"
#include "mkdata/mkdata.h"
#include "hv_main.h"
#include "hv_menu.h"
#include "qd_ca.h"
#include "qd_sd.h"
#include "qd_vl.h"
#include "test_clock.h"

namespace {

// On the test clock every pause shows in the output instead of taking time:
// Quit's is the one these start-ups reach.
void PrintPause(Uint32 ms) { printf("[pause %u]\n", ms); }
// Hands time to the test clock, starting from 0, and prints each sleep as a [pause N] line. Called
// before RunChild or at the start of its body, so the child's output carries the pauses in order
// with its messages.
void PausesShow()
{
    test_clock::Use(0);
    test_clock::onSleep = PrintPause;
}

// Runs CheckParameters in a child and prints the settings it left, so a case
// can check both what was printed and what was stored.
// Runs a program entry with the program name and args as its command line.
template <typename Entry> void CallWithArgs(Entry entry, std::vector<std::string> args)
{
    // The pointers refer to prog and to args, which was taken by value, so entry may write into
    // its arguments without touching the caller's strings. Both outlive the call.
    std::vector<char *> argv;
    std::string prog = "korvath";
    argv.push_back(&prog[0]);
    for (auto &a : args)
        argv.push_back(&a[0]);
    // A C command line ends with a null pointer that argc leaves out: {"--bits", "32"} gives argc
    // 3 and four pointers.
    argv.push_back(nullptr);
    entry((int)args.size() + 1, argv.data());
}

// A refused command line ends the process inside CheckParameters, so parsing needs a child of its
// own. The settings line appears only if the parser returns, and the globals it changes stay in
// that child, so one case cannot leak into the next.
ChildResult ParseInChild(std::vector<std::string> args)
{
    return RunChild([&] {
        CallWithArgs(CheckParameters, args);
        printf("[debug=%d diff=%d level=%d nowait=%d full=%d res=%ux%u bits=%d dbl=%d vbls=%d joy=%d hat=%d "
               "rate=%d buf=%d ignore=%d]\n",
               param_debugmode, param_difficulty, param_velklevel, param_nowait, fullscreen, screenWidth,
               screenHeight, screenBits, usedoublebuffering, extravbls, param_joystickindex, param_joystickhat,
               param_samplerate, param_audiobuffer, param_ignorenumchunks);
    });
}

// Must match the format in ParseInChild character for character, since the cases compare the whole
// line. A setting added there needs its default here too.
const char *const kDefaults = "[debug=0 diff=1 level=-1 nowait=0 full=1 res=320x240 bits=8 dbl=1 vbls=0 joy=0 hat=-1 "
                              "rate=11025 buf=128 ignore=0]\n";

struct AcceptedCase {
    std::vector<std::string> args;
    std::string settings; // the full settings line expected
};

class CommandLineAccepted : public ::testing::TestWithParam<AcceptedCase> {};

// Comparing the full line also catches an option that disturbs a setting other than its own.
// Status 0 shows that the parser returned and the child ran to its end.
TEST_P(CommandLineAccepted, StoresTheSettings)
{
    const AcceptedCase &c = GetParam();
    ChildResult r = ParseInChild(c.args);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.settings);
}

// Builds an expected line by replacing the first match of from in the defaults. The key has to go
// with the value: a bare "0" would match debug=0 first. One replacement may span neighbours, as in
// "rate=11025 buf=128".
std::string With(const std::string &from, const std::string &to)
{
    std::string s = kDefaults;
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
}

// Later options win: --hard then --easy stores 3, then 1. Giving a sample rate also picks the
// buffer size, so even the default rate of 11025, when named, turns buf from 128 into 512, while
// an --audiobuffer after it has the last word. --mission takes its argument but changes none of
// the printed settings.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineAccepted,
    ::testing::Values(AcceptedCase{{}, kDefaults}, AcceptedCase{{"--flarnip"}, With("debug=0", "debug=1")},
                      AcceptedCase{{"--baby"}, With("diff=1", "diff=0")},
                      AcceptedCase{{"--hard", "--easy"}, With("diff=1", "diff=1")},
                      AcceptedCase{{"--normal"}, With("diff=1", "diff=2")},
                      AcceptedCase{{"--hard"}, With("diff=1", "diff=3")},
                      AcceptedCase{{"--velklevel", "13"}, With("level=-1", "level=13")},
                      AcceptedCase{{"--velklevel", "59"}, With("level=-1", "level=59")},
                      // -1 names no start level: the title loop as without the option.
                      AcceptedCase{{"--velklevel", "13", "--velklevel", "-1"}, kDefaults},
                      AcceptedCase{{"--nowait"}, With("nowait=0", "nowait=1")},
                      AcceptedCase{{"--windowed"}, With("full=1", "full=0")},
                      AcceptedCase{{"--res", "640", "480"}, With("res=320x240", "res=640x480")},
                      AcceptedCase{{"--res", "640", "400"}, With("res=320x240", "res=640x400")},
                      AcceptedCase{{"--resf", "400", "300"}, With("res=320x240", "res=400x300")},
                      AcceptedCase{{"--bits", "32"}, With("bits=8", "bits=32")},
                      AcceptedCase{{"--nodblbuf"}, With("dbl=1", "dbl=0")},
                      AcceptedCase{{"--extravbls", "0"}, kDefaults},
                      AcceptedCase{{"--extravbls", "3"}, With("vbls=0", "vbls=3")},
                      AcceptedCase{{"--joystick", "-1"}, With("joy=0", "joy=-1")},
                      AcceptedCase{{"--joystickhat", "0"}, With("hat=-1", "hat=0")},
                      AcceptedCase{{"--samplerate", "22050"}, With("rate=11025 buf=128", "rate=22050 buf=1024")},
                      AcceptedCase{{"--samplerate", "11025"}, With("buf=128", "buf=512")},
                      AcceptedCase{{"--samplerate", "44100"}, With("rate=11025 buf=128", "rate=44100 buf=2048")},
                      AcceptedCase{{"--samplerate", "96000"}, With("rate=11025 buf=128", "rate=96000 buf=4096")},
                      AcceptedCase{{"--samplerate", "22050", "--audiobuffer", "256"},
                                   With("rate=11025 buf=128", "rate=22050 buf=256")},
                      AcceptedCase{{"--audiobuffer", "256"}, With("buf=128", "buf=256")},
                      AcceptedCase{{"--mission", "3"}, kDefaults},
                      AcceptedCase{{"--ignorenumchunks"}, With("ignore=0", "ignore=1")}));

// An empty messages list means that the usage text alone is the answer, as for an unknown option.
struct RefusedCase {
    std::vector<std::string> args;
    std::vector<std::string> messages; // printed before the usage text, in order
};

class CommandLineRefused : public ::testing::TestWithParam<RefusedCase> {};

// The expected text is each message on its own line, an empty line, then the banner. Only that
// prefix is compared, so the wording of the option list may change without breaking these cases.
TEST_P(CommandLineRefused, PrintsMessagesThenEmptyLineAndUsage)
{
    const RefusedCase &c = GetParam();
    ChildResult r = ParseInChild(c.args);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    std::string expected;
    for (const std::string &m : c.messages)
        expected += m + "\n";
    expected += "\nKorvath v1.7 ($Revision: 248 $)\n";
    EXPECT_EQ(r.out.substr(0, expected.size()), expected);
    // ParseInChild prints this marker after CheckParameters, so finding it would mean that a bad
    // command line had been let through.
    EXPECT_EQ(r.out.find("[debug="), std::string::npos) << "parsing must not return";
}

// The cases sit close to the limits: level 60 and -2 fail where 59 and -1 pass, and 699 Hz fails
// where 700 is the minimum. --NOWAIT shows that option names are case-sensitive. At twice the
// width, 640 needs a height of 400 or 480, so 420 is refused. --res 0 0 gets the minimum width
// message, not the one about multiples, and --resf reports width and height separately.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineRefused,
    ::testing::Values(
        RefusedCase{{"--bogus"}, {}}, RefusedCase{{"--NOWAIT"}, {}},
        RefusedCase{{"--velklevel"}, {"The velklevel option is missing the level argument!"}},
        RefusedCase{{"--velklevel", "60"}, {"The level must be between 0 and 59!"}},
        RefusedCase{{"--velklevel", "-3"}, {"The level must be between 0 and 59!"}},
        RefusedCase{{"--velklevel", "-2"}, {"The level must be between 0 and 59!"}},
        RefusedCase{{"--res", "640", "420"}, {"Screen size must be a multiple of 320x200 or 320x240!"}},
        RefusedCase{{"--res", "600", "400"}, {"Screen size must be a multiple of 320x200 or 320x240!"}},
        RefusedCase{{"--res", "0", "0"}, {"Screen width must be at least 320!"}},
        // The lone 640 is then parsed as an option of its own: no second message.
        RefusedCase{{"--res", "640"}, {"The res option needs the width and/or the height argument!"}},
        RefusedCase{{"--resf", "100"}, {"The resf option needs the width and/or the height argument!"}},
        RefusedCase{{"--resf", "100", "100"}, {"Screen width must be at least 320!", "Screen height must be at least 200!"}},
        RefusedCase{{"--bits"}, {"The bits option is missing the color depth argument!"}},
        RefusedCase{{"--bits", "15"}, {"Screen color depth must be 8, 16, 24, or 32!"}},
        RefusedCase{{"--extravbls"}, {"The extravbls option is missing the vbls argument!"}},
        RefusedCase{{"--extravbls", "-1"}, {"Extravbls must be positive!"}},
        RefusedCase{{"--joystick"}, {"The joystick option is missing the index argument!"}},
        RefusedCase{{"--joystickhat"}, {"The joystickhat option is missing the index argument!"}},
        RefusedCase{{"--samplerate"}, {"The samplerate option is missing the rate argument!"}},
        RefusedCase{{"--samplerate", "0"}, {"The sample rate must be at least 700!"}},
        RefusedCase{{"--samplerate", "699"}, {"The sample rate must be at least 700!"}},
        RefusedCase{{"--audiobuffer"}, {"The audiobuffer option is missing the size argument!"}},
        RefusedCase{{"--audiobuffer", "0"}, {"The audio buffer size must be positive!"}},
        RefusedCase{{"--mission"}, {"The mission option is missing the mission argument!"}},
        // Parsing goes on after an error: every message is printed.
        RefusedCase{{"--bits", "7", "--extravbls", "-2", "--samplerate"},
                    {"Screen color depth must be 8, 16, 24, or 32!", "Extravbls must be positive!",
                     "The samplerate option is missing the rate argument!"}}));

// The width of 320 meets its own minimum exactly, so the result depends on the height alone.
TEST(CommandLine, ResfHugeHeightIsAcceptedAsUnsigned)
{
    // "-1" reads as 4294967295 unsigned, which is at least 200.
    ChildResult r = ParseInChild({"--resf", "320", "-1"});
    EXPECT_EQ(r.status, 0);
}

// The rate is set to 22050 first to show that the help names the built-in default, not the current
// setting. Asking for help ends with status 1, the same as a refused command line.
TEST(CommandLine, HelpPrintsUsageWithDefaultRateAndEndsWithStatus1)
{
    ChildResult r = ParseInChild({"--samplerate", "22050", "--help"});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    // rfind with position 0 can match only at the start of the text, so this is a starts-with
    // test. A refusal puts an empty line before the same banner.
    EXPECT_EQ(r.out.rfind("Korvath v1.7 ($Revision: 248 $)\n", 0), 0u) << "no empty line before the banner";
    EXPECT_NE(r.out.find("\nUsage: Korvath [options]\nOptions:\n --help                 This help page\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("(given in Hz, default: 11025)\n"), std::string::npos);
    // --flarnip and --mission are accepted by the parser but are left out of the help.
    EXPECT_EQ(r.out.find("--flarnip"), std::string::npos);
    EXPECT_EQ(r.out.find("--mission"), std::string::npos);
    EXPECT_NE(r.out.find("(may be useful for some broken mods)\n\n"), std::string::npos);
}

#if !QD_SECOND_GAME
// Checks both sides of the upper limit: 179200 is refused with a message, and 179199, the highest
// rate allowed, is parsed to the end.
TEST(CommandLine, SampleRateAboveTheSecondCoreRingIsRefused)
{
    ChildResult r = ParseInChild({"--samplerate", "179200"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("The sample rate must not be above 179199!\n", 0), 0u);
    EXPECT_EQ(ParseInChild({"--samplerate", "179199"}).status, 0);
}
#endif

// --- Data set ---------------------------------------------------------------

struct EpisodeCase {
    // Created with a single byte of content, because the choice depends on which names exist and
    // not on what they hold.
    std::vector<std::string> files;
    std::string extension; // empty: no data set
    // The expected numEpisodesMissing, out of six: 3 leaves episodes 1 to 3, and 5 leaves the
    // first alone.
    int missing;
};

class DataSetChoice : public ::testing::TestWithParam<EpisodeCase> {};

// The child prints everything that CheckForEpisodes derives from the extension on one line, so a
// single comparison covers the file names, the missing count and the episode flags.
TEST_P(DataSetChoice, TakesTheFirstPageFileThatExists)
{
    const EpisodeCase &c = GetParam();
    std::string dir = MakeTempDir("episodes");
    for (const std::string &f : c.files)
        WriteFileBytes(dir + "/" + f, "x");
    // CheckForEpisodes looks in the current directory, so the change must come before the child
    // starts and last until it has ended.
    ScopedCwd cwd(dir);
    PausesShow();
    ChildResult r = RunChild([] {
        CheckForEpisodes();
        printf("%s %s %s %d %s %s %s", extension, graphext, audioext, numEpisodesMissing, configname, SaveName,
               demoname);
        for (int i = 0; i < 6; i++)
            printf(" %d", EpisodeSelect[i]);
    });
    ASSERT_TRUE(r.exited);
    // With no usable page file CheckForEpisodes quits, so the line of names is not printed and the
    // message with its pause is the entire output.
    if (c.extension.empty()) {
        EXPECT_EQ(r.status, 1);
#if QD_SECOND_GAME
        EXPECT_EQ(r.out, "NO KELVANE DEMO DATA FILES TO BE FOUND!\n[pause 800]\n");
#else
        EXPECT_EQ(r.out, "NO HALVORSK 3-D DATA FILES to be found!\n[pause 800]\n");
#endif
        return;
    }
    EXPECT_EQ(r.status, 0);
    const std::string &e = c.extension;
    // Maps the missing count to the six EpisodeSelect flags: 0 gives all six, 3 gives the first
    // three, and the remaining case, 5, gives one.
    std::string select = c.missing == 0 ? "1 1 1 1 1 1" : c.missing == 3 ? "1 1 1 0 0 0" : "1 0 0 0 0 0";
#if QD_SECOND_GAME
    // The missing count is 0 for this game as well, which by the rule above would have selected
    // all six.
    select = "1 0 0 0 0 0"; // one demo episode
#endif
    // For hv3 this makes "hv3 hv3 hv3 3 config.hv3 savegam?.hv3 DEMO?.hv3 1 1 1 0 0 0".
    EXPECT_EQ(r.out, e + " " + e + " " + e + " " + std::to_string(c.missing) + " config." + e + " savegam?." + e +
                         " DEMO?." + e + " " + select);
}

#if QD_SECOND_GAME
// A page file of the first game does not count here: a folder holding just vswap.hv6 is treated
// like an empty one.
INSTANTIATE_TEST_SUITE_P(SecondGame, DataSetChoice,
                         ::testing::Values(EpisodeCase{{"vswap.kvd"}, "kvd", 0}, EpisodeCase{{"vswap.hv6"}, "", 0},
                                           EpisodeCase{{}, "", 0}));
#else
// The largest set wins when several are present: hv6 before hv3 before hv1. The second game's file
// and an upper-case name are both passed over, so a folder with those two alone has no data set.
INSTANTIATE_TEST_SUITE_P(FirstGame, DataSetChoice,
                         ::testing::Values(EpisodeCase{{"vswap.hv1", "vswap.hv3", "vswap.hv6"}, "hv6", 0},
                                           EpisodeCase{{"vswap.hv1", "vswap.hv3"}, "hv3", 3},
                                           EpisodeCase{{"vswap.hv1"}, "hv1", 5},
                                           EpisodeCase{{"vswap.kvd", "VSWAP.HV1"}, "", 0},
                                           EpisodeCase{{}, "", 0}));
#endif

// The extension is joined to base names kept in globals, so a second call must not add it again
// and turn config.hv1 into config.hv1hv1.
TEST(DataSet, ChoosingTwiceKeepsTheFileNames)
{
    std::string dir = MakeTempDir("episodes_twice");
#if QD_SECOND_GAME
    WriteFileBytes(dir + "/vswap.kvd", "x");
#else
    WriteFileBytes(dir + "/vswap.hv1", "x");
#endif
    ScopedCwd cwd(dir);
    ChildResult r = RunChild([] {
        CheckForEpisodes();
        CheckForEpisodes();
        printf("%s %s %s", configname, SaveName, demoname);
    });
#if QD_SECOND_GAME
    EXPECT_EQ(r.out, "config.kvd savegam?.kvd DEMO?.kvd");
#else
    EXPECT_EQ(r.out, "config.hv1 savegam?.hv1 DEMO?.hv1");
#endif
}

// --- Quit -------------------------------------------------------------------

class QuitTest : public ::testing::Test {
  protected:
    // Set before the children start, so the pause that follows a quit message shows in their
    // output and its length can be checked.
    void SetUp() override
    {
        PausesShow();
    }
};

// Even a quit without a message counts as a failure this early, hence status 1 for both children.
TEST_F(QuitTest, BeforeTheGraphicsHeaderEveryQuitEndsWithStatus1)
{
    // A precondition for the whole test: with the header loaded, a clean quit would give status 0
    // and the pause would be 1600.
    ASSERT_FALSE(CA_GraphicsHeaderLoaded());
    ChildResult clean = RunChild([] { Quit(NULL); });
    EXPECT_TRUE(clean.exited);
    EXPECT_EQ(clean.status, 1);
    EXPECT_EQ(clean.out, "") << "no message, no pause, no configuration";

    // The message is a printf format with its arguments. With the header not yet loaded the pause
    // after it is 800 ms.
    ChildResult failed = RunChild([] { Quit("Broken %s at %i", "thing", 42); });
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "Broken thing at 42\n[pause 800]\n");
}

TEST_F(QuitTest, AfterTheGraphicsHeaderACleanQuitEndsWithStatus0)
{
    ScopedCwd cwd(MakeTempDir("cleanquit")); // the clean quit writes the configuration here
    // Stands in for loading the header: one zeroed entry makes pictable non-null, and that alone
    // changes how Quit behaves. It runs inside each child, so the parent stays in the unloaded
    // state that the test above asserts.
    auto withHeader = [] { pictable = (picsizestruct *)calloc(1, sizeof(picsizestruct)); };
    ChildResult clean = RunChild([&] {
        withHeader();
        Quit(NULL);
    });
    EXPECT_TRUE(clean.exited);
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "");

    // A message still means status 1 after the header is loaded, but the pause doubles from 800 to
    // 1600 ms.
    ChildResult failed = RunChild([&] {
        withHeader();
        Quit("Bad chunk %d", 7);
    });
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "Bad chunk 7\n[pause 1600]\n");
}

// Of the 1000 characters 255 come out, and the newline still follows. The text arrives through %s,
// so the cut applies to the formatted result and not to the format string.
TEST_F(QuitTest, LongMessageIsCutToTheBuffer)
{
    std::string longText(1000, 'x');
    ChildResult r = RunChild([&] { Quit("%s", longText.c_str()); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string(255, 'x') + "\n[pause 800]\n");
}

TEST_F(QuitTest, OutOfMemoryNamesTheModuleAndLine)
{
    ChildResult r = RunChild([] { QD_OutOfMemory("/src/managers/qd_pm.cpp", 77); });
    EXPECT_EQ(r.out, "Out of memory at qd_pm:77\n[pause 800]\n");
}

} // namespace

// --- main -------------------------------------------------------------------

#include "gp2x.h"
#include "platform.h"

namespace {

#if !QD_SECOND_GAME
// Runs the whole start-up rather than the parser alone. The folder must already hold the files the
// case needs, since QdMain looks for its data in the current directory.
ChildResult RunMainIn(const std::string &dir, std::vector<std::string> args)
{
    ScopedCwd cwd(dir);
    PausesShow();
    return RunChild([&] { CallWithArgs(QdMain, args); });
}

// Here accepted means that the joystick check raises no objection, not that the start-up succeeds.
// The message is compared only for a refused index.
struct JoystickCase {
    std::string index;
    bool accepted;
    std::string message;
};

class StartupJoystick : public ::testing::TestWithParam<JoystickCase> {};

// The dummy driver offers no joystick at all.
TEST_P(StartupJoystick, IndexIsCheckedAgainstTheJoysticksPresent)
{
    std::string dir = MakeTempDir("joystick");
    WriteFileBytes(dir + "/vswap.hv1", "x");
    ChildResult r = RunMainIn(dir, {"--joystick", GetParam().index});
    ASSERT_TRUE(r.exited);
    // Both outcomes end with status 1: an accepted index gets past the check, but the start-up
    // still fails later on a folder whose one file is a single byte long. The output has to tell
    // the two apart.
    EXPECT_EQ(r.status, 1);
    if (GetParam().accepted)
        EXPECT_EQ(r.out.find("joystick"), std::string::npos) << r.out;
    else
        EXPECT_EQ(r.out, GetParam().message);
}

// Index 0, the default, and -1 pass although no joystick is present, so a machine without one can
// start. The neighbours on either side, 1 and -2, are refused.
INSTANTIATE_TEST_SUITE_P(Indexes, StartupJoystick,
                         ::testing::Values(JoystickCase{"0", true, ""}, JoystickCase{"-1", true, ""},
                                           JoystickCase{"1", false, "No joysticks are available to SDL!\n"},
                                           JoystickCase{"-2", false, "No joysticks are available to SDL!\n"}));

// The parser takes 13, as it lies within 0 to 59. Sixty levels over six episodes make ten each, so
// 13 falls in the second episode, which an hv1 set does not have. That is known only after the
// data set is chosen, so the refusal comes from a later step.
TEST(Startup, StartLevelOfAnEpisodeTheDataSetLacksIsRefused)
{
    std::string dir = MakeTempDir("velklevel");
    WriteFileBytes(dir + "/vswap.hv1", "x");
    ChildResult r = RunMainIn(dir, {"--velklevel", "13"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Level 13 is not part of this data set (episodes 1 to 1)!\n[pause 800]\n");
}

TEST(Startup, HandheldMemoryHookRunsBeforeTheVideoMode)
{
    std::string dir = MakeTempDir("gfxmem");
    WriteFileBytes(dir + "/vswap.hv1", "x");
    ScopedCwd cwd(dir);
    ChildResult r = RunChild([] {
        char prog[] = "korvath";
        char *argv[] = {prog, nullptr};
        // The record is reset in the child before QdMain, so the count printed below belongs to
        // this start-up.
        PLAT_Reset();
        test_clock::Use(0);
        // The record is printed from inside a sleep because QdMain ends the process when the
        // start-up fails, so a print placed after the call would not be reached.
        test_clock::onSleep = [](Uint32) {
            printf("[gfx %d %p %d]", platformRecord.gfxMemoryCalls, platformRecord.gfxMemory,
                   platformRecord.gfxMemorySize);
        };
        QdMain(1, argv);
    });
    // One call, with a null pointer and size 0; "(nil)" is how glibc prints a null pointer. A
    // search is used because other start-up output surrounds the marker.
    EXPECT_NE(r.out.find("[gfx 1 (nil) 0]"), std::string::npos) << r.out;
}
#else
// The folder is empty, so the start-up stops at the data-set choice. By then the module commands
// and the volume have already been issued, which is the order being tested.
TEST(Startup, SecondGameLoadsTheModuleFirstAndSetsTheVolume)
{
    std::string dir = MakeTempDir("mmuhack");
    ScopedCwd cwd(dir);
    ChildResult r = RunChild([] {
        char prog[] = "korvath-kvd";
        char *argv[] = {prog, nullptr};
        PLAT_Reset();
        test_clock::Use(0);
        // Prints the record at the moment of the pause, so the final rmmod in the expected text
        // shows that the shut-down had run before the quit message was held on screen.
        test_clock::onSleep = [](Uint32 ms) {
            for (const std::string &c : platformRecord.commands)
                printf("[cmd %s]", c.c_str());
            for (int v : platformRecord.mixerVolumes)
                printf("[mixer %d]", v);
            printf("[pause %u]\n", ms);
        };
        QdMain(1, argv);
    });
    // The mixer value carries the volume of 30 in both its low and its high byte: 30 * 256 + 30 =
    // 7710.
    EXPECT_EQ(r.status, 1);
    // No data set here: the module was loaded, then unloaded again by the shut-down.
    EXPECT_EQ(r.out, "MMU hack failed\nVolume Change: 30\nNO KELVANE DEMO DATA FILES TO BE FOUND!\n"
                     "[cmd /sbin/rmmod mmuhack][cmd /sbin/insmod mmuhack.o][cmd /sbin/rmmod mmuhack]"
                     "[mixer 7710][pause 800]\n");
}

// Calls the loader directly, without a start-up. With the device marked present it reports
// success; the test above leaves the flag as PLAT_Reset sets it and gets the failure message.
TEST(Startup, SecondGameReportsALoadedModule)
{
    ChildResult r = RunChild([] {
        PLAT_Reset();
        platformRecord.mmuDevicePresent = true;
        GP2X_LoadMMUHack();
    });
    EXPECT_EQ(r.out, "MMU hack loaded\n");
}
#endif

} // namespace

namespace {

#if !QD_SECOND_GAME
// The map header is read after the command line: a start level whose map it
// lacks is refused then, before the sign-on is finished.
TEST(Startup, StartLevelWithoutAMapIsRefusedOnceTheMapHeaderIsRead)
{
    std::string dir = MakeTempDir("nomap");
    // A complete set is needed so that the start-up gets as far as the map header; the header is
    // then shortened.
    ASSERT_TRUE(mk::WriteSet(dir, mk::SetId::HV1));
    std::string head = ReadFileBytes(dir + "/maphead.hv1");
    // Keeps 22 bytes: two leading bytes and five entries of four bytes, which leaves level 7
    // without an entry.
    WriteFileBytes(dir + "/maphead.hv1", head.substr(0, 2 + 4 * 5)); // maps 0..4 only
    // Level 7 belongs to the first episode, so it passes the earlier episode check and is refused
    // for its missing map alone.
    ChildResult r = RunMainIn(dir, {"--velklevel", "7", "--nowait"});
    EXPECT_EQ(r.status, 1);
    // The 1600 ms pause, not 800, shows that the graphics header was already loaded when the level
    // was refused.
    EXPECT_NE(r.out.find("Level 7 is not part of this data set (no such map)!\n[pause 1600]\n"), std::string::npos)
        << r.out;
}

// A FIFO or a folder in place of a data file is a file that cannot be
// opened: the start-up neither waits for a writer nor reads a length from a
// folder.
TEST(Startup, AFifoOrAFolderInPlaceOfADataFileCannotBeOpened)
{
    std::string dir = MakeTempDir("nodatafile");
    ASSERT_TRUE(mk::WriteSet(dir, mk::SetId::HV1));
    const std::string ext = "hv1";
    const char *files[] = {"vswap", "maphead", "gamemaps", "vgadict", "vgahead", "vgagraph", "audiohed", "audiot"};
    for (const char *base : files) {
        const std::string name = std::string(base) + "." + ext, path = dir + "/" + name;
        // The real file is moved aside and put back at the end of the round, so each round has
        // exactly one unusable file and the error must name that one.
        ASSERT_EQ(rename(path.c_str(), (path + ".real").c_str()), 0);
        for (bool fifo : {true, false}) {
            SCOPED_TRACE(name + (fifo ? " as a FIFO" : " as a folder"));
            ASSERT_EQ(fifo ? mkfifo(path.c_str(), 0644) : mkdir(path.c_str(), 0755), 0);
            ChildResult r = RunMainIn(dir, {"--nowait"});
            // Opening a FIFO for reading normally waits until someone opens it for writing, and
            // nobody does here, so a plain open would hang instead of exiting.
            EXPECT_TRUE(r.exited) << "blocked";
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.out.find("Can't open " + name + "!\n"), std::string::npos) << r.out;
            // The path must be free again for the folder pass and for the final rename. A folder
            // needs rmdir, as unlink does not remove it.
            fifo ? unlink(path.c_str()) : rmdir(path.c_str());
        }
        ASSERT_EQ(rename((path + ".real").c_str(), path.c_str()), 0);
    }
}

// A key held when start-up reaches the intro screen opens the jukebox: its
// press is still waiting in the event queue then. The first menu that waits
// for input shows which screen came up (the jukebox window is colour 45).
TEST(Startup, TheJukeboxKeyHeldAtStartUpOpensTheJukebox)
{
    std::string dir = MakeTempDir("jukebox");
    ASSERT_TRUE(mk::WriteSet(dir, mk::SetId::HV1));
    // The run without the key is the control: it shows that colour 45 comes from the jukebox and
    // not from the menu that opens otherwise.
    for (bool held : {true, false}) {
        ScopedCwd cwd(dir);
        ChildResult r = RunChild([held] {
            // The first of the menus' 5 ms polls.
            test_clock::Use(0);
            test_clock::onSleep = [](Uint32 ms) {
                static bool seen;
                // Sleeps of other lengths come from elsewhere in the start-up, before a menu is
                // waiting, and are ignored.
                if (ms != 5)
                    return;
                if (seen)
                    return;
                seen = true;
                const byte *px = (const byte *)screenBuffer->pixels;
                // Reads the pixel at x 295, y 160. The pitch gives the row length in bytes, and
                // one byte per pixel holds because the run keeps the default 8 bits.
                printf("[first menu at %d]\n", px[160 * screenBuffer->pitch + 295]);
                // Sends the line out before the quit event below can end the process.
                fflush(stdout);
                SDL_Event quit = {};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            };
            // Pressed while the managers start: at the first reading of the
            // clock once input is up, which leaves the key in the queue that
            // the jukebox check reads.
            if (held) {
                test_clock::readUs = 1;
                test_clock::onTime = [] {
                    static bool pushed;
                    // Pushes the key once, and not before input has started. The clock is read
                    // many times, so without the flag the queue would fill with repeated presses.
                    if (pushed || !IN_Started)
                        return;
                    pushed = true;
                    // Only the press is queued, with no release after it, so the key still counts
                    // as held when the intro screen checks it.
                    test_clock::PushKey(SDLK_m, true);
                };
            }
            // The 320 by 200 size is needed for the pixel position in the sleep hook to fall
            // inside the jukebox window.
            CallWithArgs(QdMain, {"--windowed", "--nowait", "--res", "320", "200"});
        });
        EXPECT_TRUE(r.exited) << held;
        // Compares presence with held, so one line requires the marker when the key is down and
        // forbids it when it is not.
        EXPECT_EQ(r.out.find("[first menu at 45]") != std::string::npos, held) << r.out;
    }
}
#endif

// On the built-in data the start-up runs all the way to the control panel;
// closing the window there ends the program cleanly and keeps the settings.
TEST(Startup, BuiltInDataStartsUpToTheControlPanelAndQuitsCleanly)
{
    std::string dir = MakeTempDir("fullstart");
#if QD_SECOND_GAME
    ASSERT_TRUE(mk::WriteSet(dir, mk::SetId::KVD));
    const char *config = "/config.kvd";
#else
    ASSERT_TRUE(mk::WriteSet(dir, mk::SetId::HV1));
    const char *config = "/config.hv1";
#endif
    ScopedCwd cwd(dir);
    ChildResult r = RunChild([] {
        // Must come before the hook below is installed, because it sets onSleep itself and would
        // replace it.
        PausesShow();
        // The panel waits for input: the first of its 5 ms polls closes the
        // window instead.
        test_clock::onSleep = [](Uint32 ms) {
            // Pauses of other lengths are still printed, so an error quit on the way shows up in
            // the output reported with a failed status.
            if (ms != 5) {
                PrintPause(ms);
                return;
            }
            SDL_Event quit = {};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        };
#if QD_SECOND_GAME
        param_nowait = true; // its command line is not read: skip the title pictures here
#endif
        CallWithArgs(QdMain, {"--windowed", "--nowait"});
    });
    EXPECT_TRUE(r.exited);
    // Status 0 needs both a quit without a message and a loaded graphics header, so it also shows
    // that the start-up got well past reading its data.
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("Start-up ends here"), std::string::npos) << r.out;
    // The clean quit writes the settings to the current directory. The exact size, which differs
    // between the two games, catches a file cut short as well as a field added to or dropped from
    // its layout.
    EXPECT_EQ(ReadFileBytes(dir + config).size(), QD_SECOND_GAME ? 738u : 724u);
}

} // namespace
