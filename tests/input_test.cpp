// The input manager's key handling and menu reading, and the handheld button mapper.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>

#include "child.h"
#include "gp2x.h"
#include "hv_def.h"
#include "hv_draw.h"
#include "hv_main.h"
#include "platform.h"
#include "qd_in.h"
#include "qd_vl.h"
#include "screen_fixture.h"
#include "test_clock.h"

namespace {

// Drives the key handler, the cursor reading, the acknowledge calls and the handheld button
// mapper, and checks the global key state they leave behind. Key events go straight into
// IN_HandleEvent or through SDL's queue, while mapper presses go through GP2X_ButtonDown and
// GP2X_ButtonUp and end in the same Keyboard table. That state outlives a test, so set-up clears
// it once SDL is running. Calls that quit or print run in a child process, whose output is
// compared afterwards.
class Input : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        // Characters and keypad keys depend on SDL's modifier state, so a leftover modifier would
        // change the results of the next test.
        SDL_SetModState(KMOD_NONE);
        IN_ClearKeysDown();
        Paused = 0;
        test_clock::Use(0);
    }
    void TearDown() override { SDL_Quit(); }

    // Hands the event to the handler directly, so its effect is complete on return. SDL's own
    // modifier state does not follow from an event built by hand; a test that needs a modifier
    // there sets it separately.
    static void Key(SDLKey sym, bool down)
    {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        IN_HandleEvent(&e);
    }
};

struct KeyCase {
    const char *name;
    SDLKey sym;
    int mod;
    int scan;     // LastScan and the Keyboard entry set
    char ascii;   // LastASCII afterwards (starting from '#')
};

TEST_F(Input, KeyPressesAreRemappedAndGiveTheirCharacters)
{
    // The '#' rows are keys without a character, which must leave LastASCII as it was and not
    // clear it. Right-hand modifiers are stored under their left-hand twins, and keypad 8 becomes
    // the up arrow only while num lock is off.
    const KeyCase cases[] = {
        {"letter", SDLK_q, KMOD_NONE, SDLK_q, 'q'},
        {"caps lock letter", SDLK_q, KMOD_CAPS, SDLK_q, 'Q'},
        {"shifted digit", SDLK_2, KMOD_LSHIFT, SDLK_2, '@'},
        {"shifted quote", SDLK_QUOTE, KMOD_RSHIFT, SDLK_QUOTE, '"'},
        {"at sign key", SDLK_AT, KMOD_NONE, SDLK_AT, '`'},
        {"backslash shifted", SDLK_BACKSLASH, KMOD_LSHIFT, SDLK_BACKSLASH, '|'},
        {"F1 has no character", SDLK_F1, KMOD_NONE, SDLK_F1, '#'},
        {"keypad enter is return", SDLK_KP_ENTER, KMOD_NONE, SDLK_RETURN, 13},
        {"right shift is left shift", SDLK_RSHIFT, KMOD_NONE, SDLK_LSHIFT, '#'},
        {"right alt is left alt", SDLK_RALT, KMOD_NONE, SDLK_LALT, '#'},
        {"right ctrl is left ctrl", SDLK_RCTRL, KMOD_NONE, SDLK_LCTRL, '#'},
        {"keypad 8 without num lock", SDLK_KP8, KMOD_NONE, SDLK_UP, '#'},
        {"keypad 8 with num lock", SDLK_KP8, KMOD_NUM, SDLK_KP8, '#'},
        {"keypad 2", SDLK_KP2, KMOD_NONE, SDLK_DOWN, '#'},
        {"keypad 4", SDLK_KP4, KMOD_NONE, SDLK_LEFT, '#'},
        {"keypad 6", SDLK_KP6, KMOD_NONE, SDLK_RIGHT, '#'},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        IN_ClearKeysDown();
        LastASCII = '#';
        SDL_SetModState((SDLMod)c.mod);
        Key(c.sym, true);
        EXPECT_EQ(LastScan, c.scan);
        EXPECT_EQ(LastASCII, c.ascii);
        EXPECT_EQ(Keyboard[c.scan], 1);
        // The release has to go through the same remapping as the press. Stored under the raw
        // symbol, it would leave the mapped key down for good.
        Key(c.sym, false);
        EXPECT_EQ(Keyboard[c.scan], 0) << "the release clears the same entry";
        EXPECT_EQ(LastScan, c.scan) << "a release leaves LastScan";
    }
}

TEST_F(Input, PauseKeySetsPaused)
{
    Key(SDLK_PAUSE, true);
    EXPECT_EQ(Paused, 1);
}

TEST_F(Input, GrabKeysToggleTheGrabWithoutRecordingTheKey)
{
    GrabInput = false;
    Key(SDLK_F12, true);
    EXPECT_TRUE(GrabInput);
    // Still zero from set-up, so the toggle key is consumed before the key state is recorded.
    EXPECT_EQ(LastScan, 0);
    EXPECT_EQ(Keyboard[SDLK_F12], 0);
    Key(SDLK_SCROLLOCK, true);
    EXPECT_FALSE(GrabInput);
}

TEST_F(Input, AltF4AndTheWindowCloseQuitCleanly)
{
    // The handler ends the process, hence the child. If it returned instead, the text printed
    // after the key presses would turn up in the output.
    ChildResult altF4 = RunChild([] {
        // Alt arrives as its own event first, because the handler must already know it is down
        // when F4 comes.
        Key(SDLK_LALT, true);
        Key(SDLK_F4, true);
        printf("still running");
    });
    EXPECT_TRUE(altF4.exited);
    EXPECT_EQ(altF4.out, "") << "a quit without a message";
    ChildResult close = RunChild([] {
        SDL_Event e = {};
        e.type = SDL_QUIT;
        IN_HandleEvent(&e);
        printf("still running");
    });
    EXPECT_EQ(close.out, "");
}

TEST_F(Input, PumpsTakeEventsFromTheQueue)
{
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_SPACE;
    // SDL copies the event into its queue, so the same structure can be changed and pushed again
    // for the release.
    SDL_PushEvent(&e);
    IN_ProcessEvents();
    EXPECT_EQ(Keyboard[SDLK_SPACE], 1);
    EXPECT_EQ(LastASCII, ' ');
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    // The release is already queued at this point, so the waiting pump has something to return
    // for.
    IN_WaitAndProcessEvents();
    EXPECT_EQ(Keyboard[SDLK_SPACE], 0);
}

struct ControlCase {
    const char *name;
    std::vector<SDLKey> held;
    // x and y hold the deflection, 127 either way; xaxis and yaxis hold its sign, and dir is the
    // compass direction of the two.
    int x, y, xaxis, yaxis, dir;
    bool button0, button1;
};

TEST_F(Input, ReadControlReadsTheKeyboardAsACursor)
{
    // Home, End, Page Up and Page Down set both axes at once, and an arrow key overrides them on
    // its own axis. Home alone would be up and left, but with Down held the result is -127, 127,
    // which is south-west.
    const ControlCase cases[] = {
        {"nothing", {}, 0, 0, 0, 0, dir_None, false, false},
        {"up", {SDLK_UP}, 0, -127, 0, -1, dir_North, false, false},
        {"home and down", {SDLK_HOME, SDLK_DOWN}, -127, 127, -1, 1, dir_SouthWest, false, false},
        {"page up", {SDLK_PAGEUP}, 127, -127, 1, -1, dir_NorthEast, false, false},
        {"end", {SDLK_END}, -127, 127, -1, 1, dir_SouthWest, false, false},
        {"page down and left", {SDLK_PAGEDOWN, SDLK_LEFT}, -127, 127, -1, 1, dir_SouthWest, false, false},
        {"right", {SDLK_RIGHT}, 127, 0, 1, 0, dir_East, false, false},
        {"buttons", {SDLK_LCTRL, SDLK_LALT}, 0, 0, 0, 0, dir_None, true, true},
    };
    for (const ControlCase &c : cases) {
        SCOPED_TRACE(c.name);
        IN_ClearKeysDown();
        for (SDLKey k : c.held)
            Keyboard[k] = 1;
        // Uninitialised on purpose of the check: even the row with no keys expects written zeros.
        CursorInfo info;
        IN_ReadControl(0, &info);
        EXPECT_EQ(info.x, c.x);
        EXPECT_EQ(info.y, c.y);
        EXPECT_EQ(info.xaxis, c.xaxis);
        EXPECT_EQ(info.yaxis, c.yaxis);
        EXPECT_EQ(info.dir, c.dir);
        EXPECT_EQ(info.button0, c.button0);
        EXPECT_EQ(info.button1, c.button1);
        EXPECT_FALSE(info.button2 || info.button3);
    }
}

TEST_F(Input, WithoutAJoystickOrMouseNothingElseReports)
{
    IN_Startup();
    EXPECT_TRUE(IN_Started);
    EXPECT_FALSE(IN_JoyPresent()) << "the dummy driver has no joystick";
    EXPECT_FALSE(MousePresent);
    EXPECT_EQ(IN_JoyButtons(), 0);
    EXPECT_EQ(IN_MouseButtons(), 0);
    // Values other than zero show that the call writes its outputs even without a joystick.
    int dx = 5, dy = 5;
    IN_GetJoyDelta(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    // Start-up takes the grab from the display mode: grabbed in full screen, free in a window.
    EXPECT_EQ(GrabInput, fullscreen);
    EXPECT_FALSE(IN_UserInput(0)) << "no input: gives up after one look";
    IN_Shutdown();
    EXPECT_FALSE(IN_Started);
}

TEST_F(Input, AcknowledgeTakesAKeyPressedAfterItStarted)
{
    IN_StartAck();
    // Nothing has been pressed yet, so starting alone must not count as an answer. No pump is
    // called before the second check either, which means IN_CheckAck has to take the event from
    // the queue itself.
    EXPECT_FALSE(IN_CheckAck());
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&e);
    EXPECT_TRUE(IN_CheckAck());
}

// --- Button mapper ------------------------------------------------------------

class Buttons : public Input {
  protected:
    void SetUp() override
    {
        Input::SetUp();
        // The mapper remembers held buttons apart from Keyboard. They are released before the keys
        // are cleared, because each release works out the mapping again and can write keys.
        for (int b = 0; b <= 18; b++)
            GP2X_ButtonUp(b);
        IN_ClearKeysDown();
        PLAT_Reset();
    }
};

TEST(Volume, StepsAndClamps)
{
    // Mode 2 raises the volume, mode 1 lowers it and mode 0 leaves it. The step is 1 at 10 and 2
    // from 11 on, so 11 goes to 13 or 9. Results are held to 0..100: 99 + 2 stops at 100.
    struct { int from, mode, to; } cases[] = {
        {10, 2, 11}, {11, 2, 13}, {11, 1, 9}, {0, 1, 0}, {99, 2, 100}, {100, 2, 100}, {1, 1, 0}, {50, 0, 50},
    };
    for (auto c : cases) {
        // A process for each row captures the printed line and keeps the changed global volume
        // away from the next row.
        ChildResult r = RunChild([&] {
            volume = c.from;
            PLAT_Reset();
            GP2X_AdjustVolume(c.mode);
            printf("[%d]", platformRecord.mixerVolumes.at(0));
        });
        // Multiplying by 257 puts the level into both low bytes: 11 becomes 2827, which is 0x0B0B.
        EXPECT_EQ(r.out, "Volume Change: " + std::to_string(c.to) + "\n[" + std::to_string(c.to * 257) + "]")
            << c.from << " mode " << c.mode;
    }
}

TEST(Volume, MissingMixerDeviceStillChangesTheVolume)
{
    ChildResult r = RunChild([] {
        volume = 20;
        PLAT_Reset();
        platformRecord.mixerPresent = false;
        // The new level is stored and printed although no mixer write is recorded.
        GP2X_AdjustVolume(2);
        printf("[%d %zu]", volume, platformRecord.mixerVolumes.size());
    });
    EXPECT_EQ(r.out, "Volume Change: 22\n[22 0]");
}

#if !QD_SECOND_GAME
TEST(Volume, FirstButtonPressAppliesTheStartVolumeFirst)
{
    ChildResult r = RunChild([] {
        PLAT_Reset();
        GP2X_ButtonDown(GP2X_BUTTON_VOLUP);
        GP2X_ButtonDown(GP2X_BUTTON_A);
        for (int v : platformRecord.mixerVolumes)
            printf("[%d]", v);
    });
    // The start volume 70 is written first and one step of 2 follows, giving 70 * 257 = 17990 and
    // 72 * 257 = 18504.
    EXPECT_EQ(r.out, "Volume Change: 70\nVolume Change: 72\n[17990][18504]");
}
#endif

TEST_F(Buttons, LeftShoulderAloneStrafesLeft)
{
    // A strafe is Alt together with an arrow, so both keys must go down and come up together. An
    // Alt left behind would turn later steering into strafing.
    GP2X_ButtonDown(GP2X_BUTTON_L);
    EXPECT_EQ(Keyboard[SDLK_LALT], 1);
    EXPECT_EQ(Keyboard[SDLK_LEFT], 1);
    GP2X_ButtonUp(GP2X_BUTTON_L);
    EXPECT_EQ(Keyboard[SDLK_LALT], 0);
    EXPECT_EQ(Keyboard[SDLK_LEFT], 0);
}

TEST_F(Buttons, StickOverridesTheShoulderStrafe)
{
    GP2X_ButtonDown(GP2X_BUTTON_R);
    // The stick takes back the Alt and the right arrow that the shoulder had set, leaving a plain
    // turn to the left.
    GP2X_ButtonDown(GP2X_BUTTON_LEFT);
    EXPECT_EQ(Keyboard[SDLK_LALT], 0);
    EXPECT_EQ(Keyboard[SDLK_RIGHT], 0);
    EXPECT_EQ(Keyboard[SDLK_LEFT], 1);
    GP2X_ButtonUp(GP2X_BUTTON_R);
    EXPECT_EQ(Keyboard[SDLK_LEFT], 1) << "the stick is still held left";
}

TEST_F(Buttons, BothShouldersShowTheStatusBarAndMap)
{
    GP2X_ButtonDown(GP2X_BUTTON_L);
    // The second shoulder replaces the strafe with Tab and M, so the Alt from the first has to be
    // lifted.
    GP2X_ButtonDown(GP2X_BUTTON_R);
    EXPECT_EQ(Keyboard[SDLK_TAB], 1);
    EXPECT_EQ(Keyboard[SDLK_m], 1);
    EXPECT_EQ(Keyboard[SDLK_LALT], 0);
    GP2X_ButtonUp(GP2X_BUTTON_L);
    EXPECT_EQ(Keyboard[SDLK_TAB], 0);
    EXPECT_EQ(Keyboard[SDLK_m], 0);
    EXPECT_EQ(Keyboard[SDLK_LALT], 1) << "R alone strafes right again";
    EXPECT_EQ(Keyboard[SDLK_RIGHT], 1);
}

TEST_F(Buttons, FaceButtonsPressTheirKeysAndCharacters)
{
    // Rows with a zero character also check that nothing remains from the row before. Diagonal
    // stick positions are buttons of their own that hold two arrows.
    struct { int button; std::vector<SDLKey> keys; char ascii; } cases[] = {
        {GP2X_BUTTON_A, {SDLK_SPACE}, 'a'},
        {GP2X_BUTTON_B, {SDLK_n, SDLK_LSHIFT}, 'b'},
        {GP2X_BUTTON_X, {SDLK_LCTRL}, 'x'},
        {GP2X_BUTTON_SELECT, {SDLK_ESCAPE}, 0},
        {GP2X_BUTTON_START, {SDLK_RETURN}, 0},
        {GP2X_BUTTON_UPRIGHT, {SDLK_UP, SDLK_RIGHT}, 0},
        {GP2X_BUTTON_DOWNLEFT, {SDLK_DOWN, SDLK_LEFT}, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.button);
        IN_ClearKeysDown();
        GP2X_ButtonDown(c.button);
        for (SDLKey k : c.keys)
            EXPECT_EQ(Keyboard[k], 1) << k;
        EXPECT_EQ(LastASCII, c.ascii);
        GP2X_ButtonUp(c.button);
        for (SDLKey k : c.keys)
            EXPECT_EQ(Keyboard[k], 0) << k;
    }
}

TEST_F(Buttons, YPressesTheNextWeaponsKey)
{
    // Weapon numbers start at 0 and their keys at 1: after weapon 1 comes weapon 2, on key 3.
    gamestate.chosenweapon = 1;
    gamestate.bestweapon = 2;
    GP2X_ButtonDown(GP2X_BUTTON_Y);
    EXPECT_EQ(Keyboard[SDLK_y], 1);
    EXPECT_EQ(Keyboard[SDLK_3], 1);
    EXPECT_EQ(LastScan, SDLK_3);
    GP2X_ButtonUp(GP2X_BUTTON_Y);
    gamestate.chosenweapon = 2;
    GP2X_ButtonDown(GP2X_BUTTON_Y);
    EXPECT_EQ(Keyboard[SDLK_1], 1) << "wraps to the knife after the best weapon";
    GP2X_ButtonUp(GP2X_BUTTON_Y);
    EXPECT_EQ(Keyboard[SDLK_1], 0);
}

TEST_F(Buttons, StartAndSelectPause)
{
    GP2X_ButtonDown(GP2X_BUTTON_START);
    GP2X_ButtonDown(GP2X_BUTTON_SELECT);
    // Alone these buttons give Return and Escape; held together they also give Pause.
    EXPECT_EQ(Keyboard[SDLK_PAUSE], 1);
    GP2X_ButtonUp(GP2X_BUTTON_START);
    EXPECT_EQ(Keyboard[SDLK_PAUSE], 1) << "released only once neither is held";
    GP2X_ButtonUp(GP2X_BUTTON_SELECT);
    EXPECT_EQ(Keyboard[SDLK_PAUSE], 0);
}

TEST_F(Buttons, CombinationsToggleTheCounterAndSaveScreenshots)
{
#if QD_SECOND_GAME
    const int counterButton = GP2X_BUTTON_CLICK;
#else
    const int counterButton = GP2X_BUTTON_L;
#endif
    bool before = fpscounter;
    GP2X_ButtonDown(counterButton);
    GP2X_ButtonDown(GP2X_BUTTON_SELECT);
    EXPECT_NE(fpscounter, before);
    GP2X_ButtonDown(GP2X_BUTTON_A); // each further press acts again
    EXPECT_EQ(fpscounter, before);
    GP2X_ButtonUp(GP2X_BUTTON_SELECT);
    GP2X_ButtonUp(GP2X_BUTTON_A);

    // A real 8-bit screen with a pattern no two neighbours share.
    ASSERT_TRUE(screen_fixture::OpenScreen(320, 200)) << SDL_GetError();
    // Cut to eight bits: at 100,10 the sum 370 becomes 114. Neighbours differ by 3 across and 7
    // down, so a picture shifted by a pixel or a row cannot match.
    auto pattern = [](int x, int y) { return (Uint8)(x * 3 + y * 7); };
    // Pixels may be written only between lock and unlock, and rows lie pitch bytes apart, which
    // can be more than the width.
    SDL_LockSurface(screen);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            ((Uint8 *)screen->pixels)[y * screen->pitch + x] = pattern(x, y);
    SDL_UnlockSurface(screen);

    std::string dir = MakeTempDir("screenshot");
    // The picture is written to the working directory, so the test moves into a temporary one.
    ScopedCwd cwd(dir);
    // The file name carries the count from before the save, so it is kept here for loading the
    // picture.
    int count = screenshot_count;
    GP2X_ButtonDown(GP2X_BUTTON_START); // with the counter button still held
    EXPECT_EQ(screenshot_count, count + 1);
    GP2X_ButtonUp(GP2X_BUTTON_START);
    GP2X_ButtonUp(counterButton);

    SDL_Surface *shot = SDL_LoadBMP(("Screenshot_" + std::to_string(count) + ".bmp").c_str());
    ASSERT_TRUE(shot) << "no picture written";
    EXPECT_EQ(shot->w, 320);
    EXPECT_EQ(shot->h, 200);
    // The comparison reads one byte for each pixel, so another depth has to end the test here.
    ASSERT_EQ(shot->format->BitsPerPixel, 8);
    int wrong = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            wrong += ((Uint8 *)shot->pixels)[y * shot->pitch + x] != pattern(x, y);
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(shot);
    screen = NULL; // goes with the video subsystem
}

TEST_F(Buttons, UnknownButtonsHoldNothingButStillEvaluate)
{
    GP2X_ButtonDown(GP2X_BUTTON_A);
    // This number belongs to no button and holds nothing, yet the press works out the keys again
    // from the buttons held. Space from A must survive that.
    GP2X_ButtonDown(40);
    EXPECT_EQ(Keyboard[SDLK_SPACE], 1);
    GP2X_ButtonUp(40);
    EXPECT_EQ(Keyboard[SDLK_SPACE], 1);
}

} // namespace
