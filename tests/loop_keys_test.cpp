// The keys that leave normal play (pause, the control-panel keys, the quick
// keys, the hidden combinations), the level music and the centred window,
// on the built-in data set with keys scripted on the test clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hv_agent.h"
#include "hv_def.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_play.h"
#include "menu_fixture.h"

using namespace menu_fixture;

namespace {

#if QD_SECOND_GAME
// The audiosegs index of song 0. Song n is chunk kFirstSong + n, so song 4 is chunk 247 here.
constexpr int kFirstSong = 243;
// latchpics is indexed by picture number less the base: 126 - 77 = 49 here, 142 - 98 = 44 in the
// other branch.
constexpr int kPausePic = 126, kLatchBase = 77;
#else
constexpr int kFirstSong = 261;
constexpr int kPausePic = 142, kLatchBase = 98;
#endif

// These do-nothing chip functions go into SD_Chip for the whole suite, so the music code runs
// without driving the chip behind SD_DefaultChip.
int NoInit(int, int, int) { return 0; }
int NoWrite(int, int, int) { return 0; }
void NoUpdate(int, int16_t *, int) {}

// What the screen showed and which song chunk was cached when the first
// acknowledge wait began; every wait brings a key press, ten seconds on.
int waits;
// Rows lie bufferPitch bytes apart, so pixel (x, y) is at y * bufferPitch + x. It is a copy
// because the screen is drawn again after the wait.
std::vector<byte> shotAtWait;
bool songCachedAtWait;
int songAtWait;
void AckWithAKey(void)
{
    // The count is compared before it is raised, so only the first wait takes the picture. Later
    // waits just add to the count and cannot overwrite what the first one saw.
    if (waits++ == 0) {
        shotAtWait.assign((byte *)screenBuffer->pixels, (byte *)screenBuffer->pixels + bufferPitch * screenHeight);
        songAtWait = lastmusicchunk;
        songCachedAtWait = audiosegs[kFirstSong + lastmusicchunk] != NULL;
    }
    // The jump makes a wait visible in the clock: afterwards lasttimecount equals CLK_Tics() only
    // if the code under test set it again.
    test_clock::nowUs += 10000000;
    PushKey(SDLK_SPACE, true);
    PushKey(SDLK_SPACE, false);
}

// An empty script on a clock half an hour into play; every wait for an
// event is answered by AckWithAKey.
void AckingScript(void)
{
    SetScript({});
    test_clock::nowUs = 500000000;
    test_clock::onWaitEvent = AckWithAKey;
}

// Where the song stands, in words from its first event.
int SongPosition(void) { return (int)(sqHackPtr - sqHack); }

// The song of the chunk is the one playing.
bool Playing(int song)
{
    // A chunk that was let go is NULL and counts as not playing. The song data may begin at the
    // chunk itself or two bytes into it, and either start is accepted.
    const byte *chunk = audiosegs[kFirstSong + song];
    return sqActive && chunk && ((const byte *)sqHack == chunk || (const byte *)sqHack == chunk + 2);
}

class InPlayKeys : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        StartPanel("loop_keys", false);
        CA_CacheGrChunk(STATUSBARPIC);
        LoadLatchMem();
        SD_Chip = {NoInit, NoWrite, NoUpdate, NULL, NULL};
        MusicMode = music_AdLib;
    }
    static void TearDownTestSuite()
    {
        // The music stops while the do-nothing chip is still installed. Putting SD_DefaultChip
        // back first would leave a running song on the real chip functions.
        SD_MusicOff();
        MusicMode = music_Off;
        SD_Chip = SD_DefaultChip;
    }
    // Tests with several cases call this again at the start of each one, so it must reset whatever
    // a case can change, including the wait count and the picture. godmode is not reset here; the
    // test that changes it clears it itself.
    void SetUp() override
    {
        memset(&gamestate, 0, sizeof(gamestate));
        gamestate.difficulty = 2;
        gamestate.health = 100;
        gamestate.ammo = 8;
        gamestate.lives = 3;
        gamestate.mapon = 1;
        loadedgame = false;
        startgame = false;
        SetupGameLevel();
        NewViewSize(15);
        DrawPlayScreen();
        ingame = true;
        demoplayback = false;
        screenfaded = false;
        Paused = false;
        DebugOk = 0;
        param_debugmode = false;
        playstate = ex_stillplaying;
        memset(buttonstate, 0, sizeof(buttonstate));
        AckingScript();
        WindowX = 0;
        WindowY = 0;
        WindowW = 320;
        WindowH = 160;
        // 7 is neither of the colours the tests look for afterwards (0 for the font, 15 for the
        // back), so finding those proves that CheckKeys set them.
        fontcolor = 7;
        backcolor = 7;
        waits = 0;
        shotAtWait.clear();
        // 12 is far from the tics of the scripted clock. A test that still finds 12 knows the
        // frame timing was left alone; one that finds CLK_Tics() knows it was resynchronised.
        lasttimecount = 12;

        // The song follows from episode 0 and mapon 1 set above: song 0 in the second game, song
        // 11 otherwise, as in the table of EveryLevelStartsItsOwnSong.
        StartMusic();
        // Somewhere into the song, as if it had played a while.
        SDL_LockAudio();
        // The pointer moves 6 words and the length, kept in bytes, drops by 12, so the end of the
        // song stays where it was. The audio lock keeps the audio callback from seeing one changed
        // without the other.
        sqHackPtr = sqHack + 6;
        sqHackLen -= 12;
        SDL_UnlockAudio();
    }
    void TearDown() override
    {
        ingame = false;
        IN_ClearKeysDown();
        SetupControlPanel();
    }
    void Hold(std::initializer_list<int> keys)
    {
        // This writes the key state directly, without events, and only adds keys. Call
        // IN_ClearKeysDown before holding another combination, or the old keys still count.
        for (int k : keys)
            Keyboard[k] = 1;
    }
};

TEST_F(InPlayKeys, PauseShowsTheSignAndResumesTheSongWhereItStopped)
{
    const int song = lastmusicchunk;
    for (bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "pause button" : "pause key");
        // Starts the level afresh for the second way of pausing. It is the same level, so the song
        // number saved above still holds.
        SetUp();
        if (byButton)
            buttonstate[bt_pause] = 1;
        else
            Paused = true;
        CheckKeys();
        EXPECT_EQ(waits, 1);
        EXPECT_FALSE(Paused);
        // While paused the song was stopped and its chunk let go.
        EXPECT_FALSE(songCachedAtWait);
        EXPECT_EQ(songAtWait, song);
        EXPECT_TRUE(Playing(song));
        EXPECT_EQ(SongPosition(), 6);
        // The ten seconds of the pause are not one long frame.
        EXPECT_EQ(lasttimecount, (int32_t)CLK_Tics());

        // The pause sign, whole, at (128, 64).
        SDL_Surface *sign = latchpics[kPausePic - kLatchBase];
        ASSERT_TRUE(sign);
        // Mismatches are summed and checked once, so a misplaced sign gives one failure with a
        // count instead of one for each pixel. The sign and the picture have different row
        // pitches.
        int wrong = 0;
        for (int y = 0; y < sign->h; y++)
            for (int x = 0; x < sign->w; x++)
                wrong += shotAtWait[(64 + y) * bufferPitch + 128 + x] != ((byte *)sign->pixels)[y * sign->pitch + x];
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(InPlayKeys, NothingIsHandledWhileFadedOrInADemo)
{
    for (int which = 0; which < 2; which++) {
        SetUp();
        if (which)
            demoplayback = true;
        else
            screenfaded = true;
        Paused = true;
        // A pause and an Escape are both pending, so handling either would show as a wait, a
        // cleared Paused or a changed lasttimecount.
        LastScan = SDLK_ESCAPE;
        CheckKeys();
        EXPECT_EQ(waits, 0) << which;
        EXPECT_TRUE(Paused) << which;
        EXPECT_EQ(lasttimecount, 12) << which;
        demoplayback = false;
        screenfaded = false;
    }
    Paused = false;
}

TEST_F(InPlayKeys, QuickKeyGoesStraightToItsScreenLeavingMusicAndClock)
{
    // F7 asks whether to end the game; "n" keeps playing.
    SetScript({{300, SDLK_n, 50}});
    LastScan = SDLK_F7;
    const int song = lastmusicchunk;
    CheckKeys();
    EXPECT_TRUE(Drew("Are you sure you want"));
    EXPECT_EQ(playstate, ex_stillplaying);
    EXPECT_TRUE(Playing(song));
    EXPECT_EQ(SongPosition(), 6);
    EXPECT_FALSE(screenfaded);
    EXPECT_EQ(lasttimecount, 12) << "the frame timing is not resynchronised";
    EXPECT_EQ(fontcolor, 0);
    EXPECT_EQ(backcolor, 15);
    // The key is used up, so the next frame does not open the same question again.
    EXPECT_EQ(LastScan, 0);
}

TEST_F(InPlayKeys, PanelKeysStopTheSongAndResumeItAfterThePanel)
{
    struct Case {
        const char *name;
        int scan;
        bool menubutton;
        std::vector<Tap> script;
        const char *shown;
    };
    const Case cases[] = {
        {"F4 opens the sound screen", SDLK_F4, false, {{1000, SDLK_ESCAPE, 50}}, "AdLib/Sound Blaster"},
        {"Escape opens the main menu", SDLK_ESCAPE, false, {{1000, SDLK_RETURN, 50}}, "Back to Game"},
        {"the menu button acts like Escape", 0, true, {{1000, SDLK_RETURN, 50}}, "Back to Game"},
        {"F6 opens the control screen", SDLK_F6, false, {{1000, SDLK_ESCAPE, 50}}, "Customize controls"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const int song = lastmusicchunk;
        // With the cursor already on this item, the single Return in the Escape scripts picks it
        // and leaves the menu.
        MainItems.curpos = mi_backtodemo;
        SetScript(c.script);
        LastScan = c.scan;
        // In the menu button case LastScan is 0, so the button alone has to open the panel.
        buttonstate[bt_esc] = c.menubutton;
        CheckKeys();
        EXPECT_TRUE(Drew(c.shown));
        EXPECT_TRUE(Playing(song));
        EXPECT_EQ(SongPosition(), 6);
        EXPECT_TRUE(screenfaded) << "the play loop fades back in";
        EXPECT_EQ(playstate, ex_stillplaying);
        EXPECT_EQ(lasttimecount, (int32_t)CLK_Tics());
        EXPECT_EQ(fontcolor, 0);
        EXPECT_EQ(backcolor, 15);
        screenfaded = false;
    }
}

TEST_F(InPlayKeys, LoadingFromThePanelEndsThePlayLoopWithoutTheOldSong)
{
    // A saved game of this level in the first slot.
    SaveGamesAvail[0] = 1;
    strcpy(SaveGameNames[0], "here");
    LSItems.curpos = 0;
    // Stops the test here if the save fails, because the load below would have nothing to read.
    ASSERT_EQ(CP_SaveGame(1), 1);
    // Starts the song again after the save, so that a later false from Playing comes from the load
    // and not from the save.
    StartMusic();
    const int song = lastmusicchunk;

    MainItems.curpos = mi_loadgame;
    // The first Return opens the load screen, where the main menu cursor stands; the second picks
    // slot 0, still selected from the save.
    SetScript({{300, SDLK_RETURN, 50}, {900, SDLK_RETURN, 50}});
    LastScan = SDLK_ESCAPE;
    CheckKeys();
    EXPECT_TRUE(loadedgame);
    EXPECT_EQ(playstate, 7);
    EXPECT_FALSE(Playing(song)) << "the old song was not started again";
    loadedgame = false;
}

TEST_F(InPlayKeys, DebugCombinationNeedsTheDebugSwitch)
{
    Hold({SDLK_d, SDLK_b, SDLK_g});
    CheckKeys();
    EXPECT_EQ(DebugOk, 0);
    EXPECT_EQ(waits, 0);
    EXPECT_TRUE(drawn.empty());
    // Nor does the debug key do anything yet.
    IN_ClearKeysDown();
    // DebugOk is still 0 here, so the debug key with a second key must neither wait nor touch the
    // timing.
    Hold({SDLK_BACKQUOTE, SDLK_i});
    CheckKeys();
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(lasttimecount, 12);

#if !QD_SECOND_GAME
    IN_ClearKeysDown();
    // The same three keys now set DebugOk. The count of waits reaches 1 only because the two
    // attempts above never waited.
    param_debugmode = true;
    Hold({SDLK_d, SDLK_b, SDLK_g});
    CheckKeys();
    EXPECT_EQ(DebugOk, 1);
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(Drew("Debugging keys are"));
    EXPECT_TRUE(Drew("now available!"));
    EXPECT_EQ(lasttimecount, 12) << "the combinations leave the frame timing";
    param_debugmode = false;
    DebugOk = 0;
#endif
}

TEST_F(InPlayKeys, FreeItemsCombinationGivesEverythingButTheScore)
{
    gamestate.score = 5000;
    gamestate.TimeCount = 100;
    gamestate.health = 10;
    gamestate.ammo = 3;
    gamestate.keys = 0;
    gamestate.bestweapon = gamestate.weapon = gamestate.chosenweapon = 1;
    Hold({SDLK_f, SDLK_u, SDLK_l});
    CheckKeys();
    // The unary plus yields a temporary value, so EXPECT_EQ binds its reference parameters to that
    // and not to the field itself.
    EXPECT_EQ(+gamestate.score, 0);
    // The combination adds 42000 to the time: 100 + 42000.
    EXPECT_EQ(+gamestate.TimeCount, 42100);
    EXPECT_EQ(+gamestate.health, 100);
    EXPECT_EQ(+gamestate.ammo, 99) << "the chain gun's ammunition does not go past 99";
    EXPECT_EQ(+gamestate.keys, 3);
    EXPECT_EQ(+gamestate.bestweapon, 3);
    EXPECT_EQ(+gamestate.weapon, 3);
    for (const char *line : {"You now have 100% Health,", "99 Ammo and both Keys!", "Note that you have basically",
                             "eliminated your chances of", "getting a high score!"})
        EXPECT_TRUE(Drew(line)) << line;
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(lasttimecount, 12) << "the combinations leave the frame timing";

    IN_ClearKeysDown();
    AckingScript();
    Hold({SDLK_b, SDLK_r, SDLK_k});
    CheckKeys();
    for (const char *line : {"Brisklet is also", "available from Brennor, but", "then, you already know",
                             "that - right, Cheatmeister?!"})
        EXPECT_TRUE(Drew(line)) << line;
    // waits is not reset between the two combinations, so this is one acknowledge for each.
    EXPECT_EQ(waits, 2);
}

#if QD_SECOND_GAME
TEST_F(InPlayKeys, GodModeCombinationTogglesAndEndsTheFrame)
{
    static std::vector<int> played;
    // played is static so that the lambda needs no capture and can convert to a plain function
    // pointer.
    SD_PlayWatch = [](soundnames sound, int, int) { played.push_back(sound); };
    godmode = 0;
    for (const char *text : {"God mode ON", "God mode OFF"}) {
        SCOPED_TRACE(text);
        played.clear();
        AckingScript();
        waits = 0;
        // A height other than the usual one, to show that the combination puts it back to 160.
        WindowH = 200;
        Hold({SDLK_g, SDLK_o, SDLK_d});
        Paused = true;   // not looked at in this frame
        CheckKeys();
        EXPECT_TRUE(Drew(text));
        EXPECT_EQ(waits, 1);
        EXPECT_EQ(WindowH, 160);
        EXPECT_TRUE(Paused);
        // The scan code and the held keys are cleared, otherwise the next frame would toggle the
        // mode straight back.
        EXPECT_EQ(LastScan, 0);
        EXPECT_EQ(Keyboard[SDLK_g], 0);
        // godmode is read after the toggle: exactly one sound, 43 when it has just gone on and 47
        // when it has gone off.
        EXPECT_EQ(played, std::vector<int>{godmode ? 43 : 47});
        Paused = false;
    }
    SD_PlayWatch = NULL;
    EXPECT_EQ(godmode, 0);
    Hold({SDLK_g, SDLK_o, SDLK_d});
    CheckKeys();
    EXPECT_EQ(godmode, 1);
    // SetUp does not touch godmode, so leaving it on would carry over into later tests.
    godmode = 0;
}
#endif

/*
=============================================================================
                                 MUSIC
=============================================================================
*/

TEST_F(InPlayKeys, EveryLevelStartsItsOwnSong)
{
#if QD_SECOND_GAME
    const int songs[1][21] = {
        {4, 0, 2, 22, 15, 1, 5, 9, 10, 15, 8, 3, 12, 11, 13, 15, 21, 15, 18, 0, 17},
    };
    const int episodes = 1, maps = 21;
#else
    const int songs[6][10] = {
        {3, 11, 9, 12, 3, 11, 9, 12, 2, 0},   {8, 18, 17, 4, 8, 18, 4, 17, 2, 1},
        {6, 20, 22, 21, 6, 20, 22, 21, 19, 26}, {3, 11, 9, 12, 3, 11, 9, 12, 2, 0},
        {8, 18, 17, 4, 8, 18, 4, 17, 2, 1},   {6, 20, 22, 21, 6, 20, 22, 21, 19, 15},
    };
    const int episodes = 6, maps = 10;
#endif
    for (int e = 0; e < episodes; e++) {
        for (int m = 0; m < maps; m++) {
            gamestate.episode = (int16_t)e;
            gamestate.mapon = (int16_t)m;
            StartMusic();
            const int song = songs[e][m];
            EXPECT_EQ(lastmusicchunk, song) << e << "/" << m;
            EXPECT_TRUE(Playing(song)) << e << "/" << m;
            EXPECT_EQ(SongPosition(), 0);

            // Stopping gives the position and lets the chunk go; continuing
            // picks the song up there.
            SDL_LockAudio();
            // A different place for each level, 2 words in for map 0 and 20 for map 9, so a
            // position left over from the level before would show.
            sqHackPtr = sqHack + 2 * (m + 1);
            SDL_UnlockAudio();
            EXPECT_EQ(StopMusic(), 2 * (m + 1));
            EXPECT_FALSE(sqActive);
            EXPECT_EQ(audiosegs[kFirstSong + song], nullptr);
            ContinueMusic(2 * (m + 1));
            EXPECT_TRUE(Playing(song));
            EXPECT_EQ(SongPosition(), 2 * (m + 1));
            // Lets the chunk go again, so the next round starts with no song playing.
            StopMusic();
        }
    }
}

TEST_F(InPlayKeys, CenterWindowCentresInTheUpperScreen)
{
    struct Case {
        int w, h;
        int x, y;   // in pixels
    };
    // The corner is worked out in 8-pixel cells on a field 40 wide and 20 high. For 17 by 3, (40 -
    // 17) / 2 = 11 and (20 - 3) / 2 = 8, which is pixel (88, 64).
    const Case cases[] = {
        {20, 4, 80, 64},
        {17, 3, 88, 64},   // odd sizes round the corner cell down
        {26, 9, 56, 40},
        {38, 18, 8, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.w);
        // Fills the screen with a marker colour, so any other value outside the frame is drawing
        // that strayed.
        memset(screenBuffer->pixels, 3, bufferPitch * screenHeight);
        CenterWindow(c.w, c.h);
        EXPECT_EQ(WindowX, c.x);
        EXPECT_EQ(WindowY, c.y);
        EXPECT_EQ(WindowW, c.w * 8);
        EXPECT_EQ(WindowH, c.h * 8);
        const byte *p = (const byte *)screenBuffer->pixels;
        // Cleared inside, the frame one cell around it, nothing beyond.
        EXPECT_EQ(p[c.y * bufferPitch + c.x], 15);
        EXPECT_EQ(p[(c.y + c.h * 8 - 1) * bufferPitch + c.x + c.w * 8 - 1], 15);
        int outside = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                // The window plus its 8-pixel frame. For the first case that is x from 72 to 247
                // and y from 56 to 103.
                bool in = x >= c.x - 8 && x < c.x + c.w * 8 + 8 && y >= c.y - 8 && y < c.y + c.h * 8 + 8;
                outside += !in && p[y * bufferPitch + x] != 3;
            }
        EXPECT_EQ(outside, 0);
    }
}

} // namespace
