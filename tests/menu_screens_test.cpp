// The screens behind the main menu: sound, view size, new game, load and
// save slots, and control customisation, driven by scripted key presses.
// This program opens the (dummy) audio device, so it never forks.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <signal.h>
#include <sys/resource.h>

#include <map>
#include <string>
#include <vector>

#include "hv_agent.h"
#include "hv_def.h"
#include "hv_game.h"
#include "hv_play.h"
#include "menu_fixture.h"

using namespace menu_fixture;

namespace {

class MenuScreens : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        StartPanel("menu_screens", true);
        // What the play screen needs, as the start-up leaves it.
        CA_CacheGrChunk(STATUSBARPIC);
        LoadLatchMem();
#if QD_SECOND_GAME
        CacheLump(9, 15); // the control screens' pictures, cached by CP_Control
#endif
    }
    void SetUp() override
    {
        ingame = false;
        WindowX = 0;
        WindowY = 0;
        WindowW = 320;
        WindowH = 200;
        fontnumber = 1;
    }
};

int Count(const std::string &s)
{
    int n = 0;
    for (const std::string &d : drawn)
        n += d == s;
    return n;
}

TEST_F(MenuScreens, SoundChoicesChangeTheModes)
{
    ASSERT_TRUE(AdLibPresent);
    ASSERT_TRUE(SoundBlasterPresent);
    SD_SetSoundMode(fx_AdLib);
    SD_SetDigiDevice(digi_SoundBlaster);
    SD_SetMusicMode(music_AdLib);
    CA_LoadAllSounds();
    SndItems.curpos = 0;

    // Effects off, digitized off, digitized on, music off.
    SetScript({{100, SDLK_RETURN, 50},
               {700, SDLK_DOWN, 50},
               {1300, SDLK_DOWN, 50},
               {1900, SDLK_RETURN, 50},
               {2500, SDLK_DOWN, 50},
               {3100, SDLK_RETURN, 50},
               {3700, SDLK_DOWN, 50},
               {4300, SDLK_RETURN, 50},
               {4900, SDLK_ESCAPE, 50}});
    CP_Sound(0);
    EXPECT_EQ(SoundMode, fx_Off);
    EXPECT_EQ(DigiMode, digi_SoundBlaster);
    EXPECT_EQ(MusicMode, music_Off);
    EXPECT_EQ(SndItems.curpos, 10);
    // One redraw per change, besides the first drawing.
    EXPECT_EQ(Count("Disney Sound Source"), 5);

    // The setting already active: no redraw.
    SndItems.curpos = 0;
    SetScript({{100, SDLK_RETURN, 50}, {700, SDLK_ESCAPE, 50}});
    CP_Sound(0);
    EXPECT_EQ(Count("Disney Sound Source"), 1);

    // Back on: effects reloaded for the mode, music started again.
    SndItems.curpos = 2;
    SetScript({{100, SDLK_RETURN, 50}, {700, SDLK_ESCAPE, 50}});
    CP_Sound(0);
    EXPECT_EQ(SoundMode, fx_AdLib);
    EXPECT_NE(audiosegs[STARTADLIBSOUNDS + 32], nullptr);
    SndItems.curpos = 11;
    SetScript({{100, SDLK_RETURN, 50}, {700, SDLK_ESCAPE, 50}});
    CP_Sound(0);
    EXPECT_EQ(MusicMode, music_AdLib);
    EXPECT_EQ(lastmusic, 14);
}

// A key that the menus ignore answers every acknowledge: it is pressed
// whenever the game waits for an event.
struct Acker {
    static void PressF11(void)
    {
        PushKey(SDLK_F11, true);
        PushKey(SDLK_F11, false);
    }
    Acker() { standingWait = test_clock::onWaitEvent = PressF11; }
    ~Acker() { standingWait = test_clock::onWaitEvent = nullptr; }
};

struct ViewCase {
    const char *what;
    int start;
    std::vector<Tap> taps;
    int result;
    bool thinking;
};

TEST_F(MenuScreens, ViewSizeStaysWithinBounds)
{
    std::vector<Tap> ups, downs;
    for (int i = 0; i < 8; i++) {
        ups.push_back({100u + 300u * i, SDLK_UP, 100});
        downs.push_back({100u + 300u * i, SDLK_DOWN, 100});
    }
    std::vector<Tap> upsEnter = ups, downsEnter = downs, upsEsc = ups;
    upsEnter.push_back({3000, SDLK_RETURN, 50});
    downsEnter.push_back({3000, SDLK_RETURN, 50});
    upsEsc.push_back({3000, SDLK_ESCAPE, 50});
    const std::vector<ViewCase> cases = {
        {"up stops at 21", 16, upsEnter, 21, true},
        {"down stops at 4", 9, downsEnter, 4, true},
        {"escape discards the new size", 16, upsEsc, 16, false},
        {"return without a change", 12, {{100, SDLK_RETURN, 50}}, 12, false},
        {"one step", 12, {{100, SDLK_RIGHT, 50}, {800, SDLK_RETURN, 50}}, 13, true},
    };
    for (const ViewCase &c : cases) {
        SCOPED_TRACE(c.what);
        NewViewSize(c.start);
        SetScript(c.taps);
        CP_ChangeView(0);
        EXPECT_EQ(viewsize, c.result);
        EXPECT_EQ(Drew("Thinking..."), c.thinking);
    }
    NewViewSize(19);
}

#if !QD_SECOND_GAME
TEST_F(MenuScreens, NewGameBackingOut)
{
    NewEitems.curpos = 0;
    StartGame = 0;
    // Episode 1, then back from the difficulties to the episodes, then back.
    SetScript({{300, SDLK_RETURN, 50}, {900, SDLK_ESCAPE, 50}, {1500, SDLK_ESCAPE, 50}});
    EXPECT_EQ(CP_NewGame(0), 0);
    EXPECT_EQ(Count("Which episode to play?"), 2);
    EXPECT_EQ(Count("How tough are you?"), 1);
    EXPECT_EQ(StartGame, 0);

    // An episode the data set lacks: a message, then the episode screen again.
    {
        Acker acker;
        NewEitems.curpos = 2;
        SetScript({{300, SDLK_RETURN, 50}, {900, SDLK_ESCAPE, 50}});
        EXPECT_EQ(CP_NewGame(0), 0);
        EXPECT_TRUE(Drew("This episode is not part"));
        EXPECT_EQ(Count("Which episode to play?"), 2);
        EXPECT_EQ(Count("How tough are you?"), 0);
        EXPECT_EQ(StartGame, 0);
        NewEitems.curpos = 0;
    }

    // In a game, refusing the question leaves the game alone.
    ingame = true;
    SetScript({{300, SDLK_RETURN, 50}, {900, SDLK_n, 50}});
    EXPECT_EQ(CP_NewGame(0), 0);
    EXPECT_EQ(Count("How tough are you?"), 0);
    EXPECT_EQ(StartGame, 0);
    ingame = false;
}
#endif

/*
=============================================================================

                            LOAD AND SAVE

=============================================================================
*/

std::string SlotFile(int slot)
{
    std::string name = SaveName;
    name[7] = (char)('0' + slot);
    return name;
}

bool Exists(const std::string &name) { return access(name.c_str(), F_OK) == 0; }

// A level in play, for the saved games to hold.
void StartLevel()
{
    memset(&gamestate, 0, sizeof(gamestate));
    gamestate.difficulty = 2;
    gamestate.health = 100;
    gamestate.ammo = 8;
    gamestate.lives = 3;
    loadedgame = false;
    SetupGameLevel();
}

TEST_F(MenuScreens, SaveSlotsNamesAndOverwrite)
{
    StartLevel();
    for (int i = 0; i < NUMSAVESLOTS; i++) {
        unlink(SlotFile(i).c_str());
        SaveGamesAvail[i] = 0;
        SaveGameNames[i][0] = 0;
    }
    LSItems.curpos = 0;

    // Slot 0: a name typed in, the file written with it.
    SetScript({{300, SDLK_RETURN, 50}, {700, SDLK_h, 50}, {900, SDLK_i, 50}, {1100, SDLK_RETURN, 50}});
    EXPECT_EQ(CP_SaveGame(0), 1);
    EXPECT_EQ(SaveGamesAvail[0], 1);
    EXPECT_STREQ(SaveGameNames[0], "hi");
    std::string bytes = ReadFileBytes(SlotFile(0));
    ASSERT_GT(bytes.size(), 32u);
    EXPECT_EQ(bytes.substr(0, 3), std::string("hi\0", 3));
    EXPECT_EQ(bytes.substr(2, 30), std::string(30, '\0'));

    // An occupied slot asks first; refusing writes nothing.
    WriteFileBytes(SlotFile(0), "marker");
    SetScript({{300, SDLK_RETURN, 50}, {900, SDLK_n, 50}, {1500, SDLK_ESCAPE, 50}});
    EXPECT_EQ(CP_SaveGame(0), 0);
    EXPECT_EQ(ReadFileBytes(SlotFile(0)), "marker");

    // Escape in the name editor keeps the slot as it was.
    SetScript({{300, SDLK_DOWN, 50}, {900, SDLK_RETURN, 50}, {1300, SDLK_x, 50}, {1500, SDLK_ESCAPE, 50},
               {2100, SDLK_ESCAPE, 50}});
    EXPECT_EQ(CP_SaveGame(0), 0);
    EXPECT_FALSE(Exists(SlotFile(1)));
    EXPECT_EQ(SaveGamesAvail[1], 0);
    EXPECT_EQ(LSItems.curpos, 1);

    // Overwriting after yes: the long old file goes, the name is edited.
    WriteFileBytes(SlotFile(0), std::string(200000, 'x'));
    LSItems.curpos = 0;
    SetScript({{300, SDLK_RETURN, 50}, {900, SDLK_y, 50}, {1700, SDLK_BACKSPACE, 50}, {1900, SDLK_RETURN, 50}});
    EXPECT_EQ(CP_SaveGame(0), 1);
    EXPECT_STREQ(SaveGameNames[0], "h");
    EXPECT_EQ(ReadFileBytes(SlotFile(0)).size(), bytes.size());

    // Quick save into the slot under the cursor: no questions, same name.
    WriteFileBytes(SlotFile(0), std::string(200000, 'x'));
    SetScript({});
    EXPECT_EQ(CP_SaveGame(1), 1);
    std::string quick = ReadFileBytes(SlotFile(0));
    EXPECT_EQ(quick.size(), bytes.size());
    EXPECT_EQ(quick.substr(0, 2), std::string("h\0", 2));

    // Quick save with an empty slot under the cursor opens the screen.
    LSItems.curpos = 2;
    SetScript({{300, SDLK_ESCAPE, 50}});
    EXPECT_EQ(CP_SaveGame(1), 0);
    EXPECT_GE(NowMs(), 300u);
    EXPECT_FALSE(Exists(SlotFile(2)));

    // Loading the saved slot leaves the panel with the game loaded.
    LSItems.curpos = 0;
    StartGame = 0;
    gamestate.score = 0;
    SetScript({{300, SDLK_RETURN, 50}});
    EXPECT_EQ(CP_LoadGame(0), 1);
    EXPECT_TRUE(loadedgame);
    EXPECT_EQ(StartGame, 1);
    loadedgame = false;
    StartGame = 0;
}

TEST_F(MenuScreens, QuickSaveAndLoadKeys)
{
    StartLevel();
    ingame = true;
    for (int i = 0; i < 3; i++) {
        unlink(SlotFile(i).c_str());
        SaveGamesAvail[i] = 0;
    }
    SaveGamesAvail[0] = 1;
    strcpy(SaveGameNames[0], "quick");
    LSItems.curpos = 0;

    // Before any save or load through the screens, F8 opens the save screen
    // (after a fade out and a fade in, 336 ms).
    pickquick = 0;
    SetScript({{1000, SDLK_ESCAPE, 50}});
    EXPECT_EQ(CP_CheckQuick(SDLK_F8), 1);
    EXPECT_FALSE(Exists(SlotFile(0)));
    EXPECT_EQ(pickquick, 0);

    // Once a slot was picked, F8 saves into it at once under its name.
    pickquick = 1;
    SetScript({});
    EXPECT_EQ(CP_CheckQuick(SDLK_F8), 1);
    EXPECT_TRUE(Drew("Saving..."));
    EXPECT_EQ(ReadFileBytes(SlotFile(0)).substr(0, 6), std::string("quick\0", 6));

    // F9 asks by name, then loads that slot at once.
    gamestate.score = 777;
    SetScript({{300, SDLK_y, 50}});
    EXPECT_EQ(CP_CheckQuick(SDLK_F9), 1);
    EXPECT_TRUE(Drew("Load Game called"));
    EXPECT_TRUE(Drew("\"quick\"?"));
    EXPECT_EQ(gamestate.score, 0);
    EXPECT_FALSE(loadedgame);

    // An empty slot under the cursor: F9 opens the load screen.
    LSItems.curpos = 2;
    SetScript({{1000, SDLK_ESCAPE, 50}});
    EXPECT_EQ(CP_CheckQuick(SDLK_F9), 1);
    EXPECT_EQ(pickquick, 0);
    EXPECT_GE(NowMs(), 1000u);

    ingame = false;
    SetupControlPanel();
}

// Files larger than this cannot be written while it lasts (a real write
// error: root ignores a read-only folder, not a size limit). The signal the
// limit raises is left as it is: the engine must keep it from ending the
// program.
struct FileSizeCap {
    struct rlimit old;
    explicit FileSizeCap(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        struct rlimit lim = {bytes, old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeCap() { setrlimit(RLIMIT_FSIZE, &old); }
};

TEST_F(MenuScreens, FailedSavesKeepTheOldFileAndSlot)
{
    StartLevel();
    for (int i = 0; i < 2; i++) {
        unlink(SlotFile(i).c_str());
        SaveGamesAvail[i] = 0;
        SaveGameNames[i][0] = 0;
    }
    LSItems.curpos = 0;
    SetScript({{300, SDLK_RETURN, 50}, {700, SDLK_o, 50}, {900, SDLK_k, 50}, {1100, SDLK_RETURN, 50}});
    ASSERT_EQ(CP_SaveGame(0), 1);
    const std::string old = ReadFileBytes(SlotFile(0));
    ASSERT_GT(old.size(), 12288u);

    Acker acker;
    FileSizeCap cap(12288);
    // Over the saved slot, with a new name.
    SetScript({{300, SDLK_RETURN, 50}, {900, SDLK_y, 50}, {1700, SDLK_x, 50}, {1900, SDLK_RETURN, 50},
               {4000, SDLK_ESCAPE, 50}});
    EXPECT_EQ(CP_SaveGame(0), 0);
    EXPECT_TRUE(Drew("The game could not"));
    EXPECT_EQ(ReadFileBytes(SlotFile(0)), old);
    EXPECT_STREQ(SaveGameNames[0], "ok");
    EXPECT_EQ(SaveGamesAvail[0], 1);

    // Into an empty slot: it stays empty.
    LSItems.curpos = 1;
    SetScript({{300, SDLK_RETURN, 50}, {700, SDLK_z, 50}, {900, SDLK_RETURN, 50}, {3000, SDLK_ESCAPE, 50}});
    EXPECT_EQ(CP_SaveGame(0), 0);
    EXPECT_EQ(SaveGamesAvail[1], 0);
    EXPECT_STREQ(SaveGameNames[1], "");
    EXPECT_FALSE(Exists(SlotFile(1)));

    // The quick save tells the player too.
    LSItems.curpos = 0;
    SetScript({});
    EXPECT_EQ(CP_SaveGame(1), 0);
    EXPECT_TRUE(Drew("The game could not"));
    EXPECT_EQ(ReadFileBytes(SlotFile(0)), old);
    EXPECT_FALSE(Exists(SlotFile(0) + ".tmp"));
}

// A slot file the player made read-only, and a game the loader would refuse,
// are never written: the player is told and the slot stays as it was.
TEST_F(MenuScreens, ReadOnlySlotsAndRefusedGamesAreNotSaved)
{
    StartLevel();
    SaveGamesAvail[0] = 1;
    strcpy(SaveGameNames[0], "kept");
    LSItems.curpos = 0;
    SetScript({});
    ASSERT_EQ(CP_SaveGame(1), 1);
    const std::string old = ReadFileBytes(SlotFile(0));
    Acker acker;

    ASSERT_EQ(chmod(SlotFile(0).c_str(), 0444), 0);
    gamestate.score += 100;
    EXPECT_EQ(CP_SaveGame(1), 0);
    EXPECT_TRUE(Drew("The game could not"));
    EXPECT_EQ(ReadFileBytes(SlotFile(0)), old);
    struct stat st;
    ASSERT_EQ(stat(SlotFile(0).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    ASSERT_EQ(chmod(SlotFile(0).c_str(), 0644), 0);

    ASSERT_TRUE(player->next != nullptr);
    const int32_t dir = player->next->dir;
    player->next->dir = 99;
    EXPECT_EQ(CP_SaveGame(1), 0);
    EXPECT_TRUE(Drew("The game could not"));
    EXPECT_EQ(ReadFileBytes(SlotFile(0)), old);
    player->next->dir = dir;
    EXPECT_EQ(CP_SaveGame(1), 1);
    EXPECT_NE(ReadFileBytes(SlotFile(0)), old);
}

TEST_F(MenuScreens, DamagedSaveIsRefusedWithTheGameIntact)
{
    StartLevel();
    SaveGamesAvail[0] = 1;
    strcpy(SaveGameNames[0], "damaged");
    LSItems.curpos = 0;
    SetScript({});
    ASSERT_EQ(CP_SaveGame(1), 1);
    const std::string good = ReadFileBytes(SlotFile(0));
    // Cut short, and a level time no game could have (the checksum fixed up
    // would not matter: the range refuses it first).
    std::string cut = good.substr(0, 5000), negative = good;
    for (int i = 0; i < 4; i++)
        negative[32 + 58 + i] = (char)0xFF;

    Acker acker;
    for (const std::string *bytes : {&cut, &negative}) {
        WriteFileBytes(SlotFile(0), *bytes);
        gamestate.score = 4242;
        const int killtotal = gamestate.killtotal;
        loadedgame = false;
        StartGame = 0;
        SetScript({{300, SDLK_RETURN, 50}, {3000, SDLK_ESCAPE, 50}});
        EXPECT_EQ(CP_LoadGame(0), 0);
        EXPECT_TRUE(Drew("The game could not"));
        EXPECT_GE(NowMs(), 3000u) << "back in the slot list after the message";
        EXPECT_FALSE(loadedgame);
        EXPECT_EQ(StartGame, 0);
        EXPECT_EQ(gamestate.score, 4242);
        EXPECT_EQ(gamestate.killtotal, killtotal);

        // Quick load: the message, and play goes on in the running game.
        SetScript({});
        EXPECT_EQ(CP_LoadGame(1), 0);
        EXPECT_TRUE(Drew("The game could not"));
        EXPECT_EQ(gamestate.score, 4242);
    }
    unlink(SlotFile(0).c_str());
    SaveGamesAvail[0] = 0;
}

// Names come from the files: they end at the slot's box, and a control
// character draws as nothing (a newline would print over the next slot).
TEST_F(MenuScreens, SlotNamesStayInTheirBox)
{
    SaveGamesAvail[4] = SaveGamesAvail[5] = 1;
    memset(SaveGameNames[4], 'W', 31);
    SaveGameNames[4][31] = 0;
    strcpy(SaveGameNames[5], "ab\ncd\tef\x01");
    ClearMScreen();
    std::vector<byte> before((byte *)screenBuffer->pixels, (byte *)screenBuffer->pixels + bufferPitch * screenHeight);
    drawn.clear();
    PrintLSEntry(4, 23);
    PrintLSEntry(5, 23);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1], "abcdef");
    fontnumber = 0;
    word w, h;
    VW_MeasurePropString(drawn[0].c_str(), &w, &h);
    const int outline = 85 + 160;   // the box's right edge
    EXPECT_LE(87 + LSItems.indent + w, outline);
    EXPECT_GT(drawn[0].size(), 10u) << "as much of the name as fits";
    VW_MeasurePropString((drawn[0] + "W").c_str(), &w, &h);
    EXPECT_GT(87 + LSItems.indent + w, outline - 4) << "not cut much shorter than the box";
    fontnumber = 1;
    // Nothing right of the box, nor below slot 5's box, changed.
    const byte *px = (const byte *)screenBuffer->pixels;
    for (int y = 0; y < 200; y++) {
        for (int x = 0; x < 320; x++) {
            if (x > outline || y > 55 + 13 * 5 + 11) {
                ASSERT_EQ(px[y * bufferPitch + x], before[y * bufferPitch + x]) << x << "," << y;
            }
        }
    }
    SaveGamesAvail[4] = SaveGamesAvail[5] = 0;
}

TEST_F(MenuScreens, LoadingAnEmptySlotDoesNothing)
{
    unlink(SlotFile(3).c_str());
    SaveGamesAvail[3] = 0;
    LSItems.curpos = 3;
    loadedgame = false;
    StartGame = 0;
    SetScript({{300, SDLK_RETURN, 50}, {900, SDLK_RETURN, 50}, {1500, SDLK_ESCAPE, 50}});
    EXPECT_EQ(CP_LoadGame(0), 0);
    EXPECT_FALSE(loadedgame);
    EXPECT_EQ(StartGame, 0);
    EXPECT_EQ(LSItems.curpos, 3);
    EXPECT_GE(NowMs(), 1500u);
}

TEST_F(MenuScreens, SlotScanCutsLongNames)
{
    WriteFileBytes(SlotFile(5), std::string(32, 'N') + "rest");
    WriteFileBytes(SlotFile(6), "short");
    unlink(SlotFile(7).c_str());
    SaveGamesAvail[5] = SaveGamesAvail[6] = SaveGamesAvail[7] = 0;
    SetupSaveGames();
    EXPECT_EQ(SaveGamesAvail[5], 1);
    EXPECT_EQ(std::string(SaveGameNames[5]), std::string(31, 'N'));
    EXPECT_EQ(SaveGamesAvail[6], 1);
    EXPECT_STREQ(SaveGameNames[6], "short");
    EXPECT_EQ(SaveGamesAvail[7], 0);
    unlink(SlotFile(5).c_str());
    unlink(SlotFile(6).c_str());
}

/*
=============================================================================

                              CONTROLS

=============================================================================
*/

// Where each text of the customisation screen lands, by its print line.
std::vector<std::pair<std::string, int>> placed;
void RecordPlaced(const char *s)
{
    placed.push_back({s, (int)py});
    VWB_DrawPropString(s);
}

TEST_F(MenuScreens, CustomScreenLinesStayOnTheirRows)
{
    placed.clear();
    USL_DrawString = RecordPlaced;
    DrawCustomScreen();
    USL_DrawString = RecordDraw;
    std::vector<int> labels, moves;
    for (const auto &p : placed) {
        if (p.first == "Run")
            labels.push_back(p.second);
        if (p.first == "Left")
            moves.push_back(p.second);
    }
    // The label line of each group sits just above its row (74, 113, 152),
    // the movement labels above the movement row (178).
    EXPECT_EQ(labels, (std::vector<int>{61, 100, 139}));
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.front(), 165);
#if !QD_SECOND_GAME
    // Each group's heading, once, on its own line.
    std::map<std::string, std::vector<int>> headings;
    for (const auto &p : placed)
        if (p.first == "Mouse" || p.first == "Joystick/Gravis GamePad" || p.first == "Keyboard")
            headings[p.first].push_back(p.second);
    EXPECT_EQ(headings, (std::map<std::string, std::vector<int>>{
                            {"Mouse", {48}}, {"Joystick/Gravis GamePad", {87}}, {"Keyboard", {126}}}));
#endif
}

TEST_F(MenuScreens, KeyBindingsTakeAnyKeyButEscape)
{
    DrawCustomScreen();
    const int32_t oldfire = buttonscan[bt_attack];

    // Run gets K; Open (one column right) gets K too: no conflict check.
    SetScript({{300, SDLK_RETURN, 50}, {700, SDLK_k, 50}, {1200, SDLK_RIGHT, 50}, {1800, SDLK_RETURN, 50},
               {2200, SDLK_k, 50}, {2800, SDLK_RIGHT, 50}, {3400, SDLK_RETURN, 50}, {3800, SDLK_ESCAPE, 50},
               {4400, SDLK_UP, 50}});
    DefineKeyBtns();
    EXPECT_EQ(buttonscan[bt_run], SDLK_k);
    EXPECT_EQ(buttonscan[bt_use], SDLK_k);
    // Escape while waiting leaves Fire alone.
    EXPECT_EQ(buttonscan[bt_attack], oldfire);

    // Movement keys: the columns are west, east, north, south.
    SetScript({{300, SDLK_LEFT, 50}, {900, SDLK_RETURN, 50}, {1300, SDLK_s, 50}, {1900, SDLK_DOWN, 50}});
    DefineKeyMove();
    EXPECT_EQ(dirscan[di_south], SDLK_s);
}

TEST_F(MenuScreens, DeviceRowsFollowTheirSwitches)
{
    joystickenabled = 0;
    DrawCustJoy(0);
    EXPECT_EQ(CusMenu[3].active, 0);
    joystickenabled = 1;
    DrawCustJoy(0);
    EXPECT_EQ(CusMenu[3].active, 1);
    joystickenabled = 0;
    DrawCustJoy(0);

    mouseenabled = 0;
    CtlItems.curpos = -1;
    DrawCtlScreen();
    EXPECT_EQ(CtlMenu[1].active, 0);
    EXPECT_EQ(CtlItems.curpos, 3);
}

TEST_F(MenuScreens, MouseSensitivitySlider)
{
    struct Case {
        int start;
        SDLKey dir;
        int steps;
        SDLKey leave;
        int result;
    };
    const Case cases[] = {
        {5, SDLK_RIGHT, 3, SDLK_RETURN, 8}, {7, SDLK_DOWN, 5, SDLK_SPACE, 9}, {2, SDLK_LEFT, 4, SDLK_RETURN, 0},
        {3, SDLK_UP, 1, SDLK_RETURN, 2},    {5, SDLK_RIGHT, 2, SDLK_ESCAPE, 5},
    };
    for (const Case &c : cases) {
        mouseadjustment = c.start;
        std::vector<Tap> taps;
        for (int i = 0; i < c.steps; i++)
            taps.push_back({100u + 400u * i, c.dir, 100});
        taps.push_back({100u + 400u * c.steps + 200, c.leave, 50});
        SetScript(taps);
        MouseSensitivity(0);
        EXPECT_EQ(mouseadjustment, c.result) << c.start << " " << c.dir;
    }
    mouseadjustment = 5;
}

/*
=============================================================================

                             THE PANEL

=============================================================================
*/

TEST_F(MenuScreens, PanelBackToDemoAndStraightKeys)
{
    MainItems.curpos = mi_backtodemo;
    SetScript({{300, SDLK_RETURN, 50}});
    US_ControlPanel(0);
    EXPECT_EQ(StartGame, 1);
    EXPECT_EQ(lastmusic, QD_SECOND_GAME ? 23 : 7);

    // F5 opens the view screen alone; Escape returns from the panel.
    NewViewSize(12);
    SetScript({{300, SDLK_UP, 50}, {900, SDLK_ESCAPE, 50}});
    US_ControlPanel(SDLK_F5);
    EXPECT_EQ(viewsize, 12);
    EXPECT_EQ(fontnumber, 0);
    NewViewSize(19);
    SetupControlPanel();
}

TEST_F(MenuScreens, NewGameFromThePanel)
{
    startgame = false;
    MainItems.curpos = mi_newgame;
    NewItems.curpos = 2;
#if QD_SECOND_GAME
    SetScript({{300, SDLK_RETURN, 50}, {900, SDLK_UP, 50}, {1500, SDLK_RETURN, 50}});
#else
    NewEitems.curpos = 0;
    SetScript({{300, SDLK_RETURN, 50}, {900, SDLK_RETURN, 50}, {1500, SDLK_UP, 50}, {2100, SDLK_RETURN, 50}});
#endif
    US_ControlPanel(0);
    EXPECT_TRUE(startgame);
    EXPECT_EQ(gamestate.difficulty, 1);
    EXPECT_EQ(NewItems.curpos, 1);
    EXPECT_STREQ(MainMenu[mi_viewscores].string, "End Game");
#if !QD_SECOND_GAME
    EXPECT_EQ(MainMenu[mi_readthis].active, 1);
#endif
    startgame = false;
    MainMenu[mi_viewscores].routine = CP_MenuRoutine<CP_ViewScores>;
    strcpy(MainMenu[mi_viewscores].string, "View Scores");
    SetupControlPanel();
}

#if !QD_SECOND_GAME
TEST_F(MenuScreens, JukeboxPlaysTheChosenSong)
{
    // The page of six songs comes from the clock after the fade out
    // (88 ms): started at 2 ms, it reads 90, the first page.
    SetScript({{300, SDLK_DOWN, 50}, {900, SDLK_RETURN, 50}, {1500, SDLK_ESCAPE, 50}});
    test_clock::nowUs = 2000;
    DoJukebox();
    EXPECT_EQ(lastmusic, 11);
    EXPECT_TRUE(Drew("Corvin's Jukebox"));
    SetupControlPanel();
}
#endif

} // namespace
