// Control polling: keyboard and joystick bindings into game buttons and
// movement deltas, the fixed demo frame, and the demo stream written and
// read back.
#include <gtest/gtest.h>

#include <vector>

#include "hv_draw.h"
#include "hv_game.h"
#include "hv_play.h"
#include "qd_in.h"
#include "test_clock.h"

namespace {

std::vector<Uint32> delays;
void RecordDelay(Uint32 ms) { delays.push_back(ms); }
[[maybe_unused]] void SetMs(Uint32 ms) { test_clock::nowUs = (uint64_t)ms * 1000; }

class Controls : public ::testing::Test {
  protected:
    int32_t savedscan[NUMBUTTONS];
    int32_t savedjoy[32];

    void SetUp() override
    {
        memcpy(savedscan, buttonscan, sizeof(savedscan));
        memcpy(savedjoy, buttonjoy, sizeof(savedjoy));
        memset((void *)Keyboard, 0, sizeof(Keyboard));
        memset(buttonstate, 0, sizeof(buttonstate));
        mouseenabled = false;
        joystickenabled = false;
        demoplayback = demorecord = false;
        playstate = ex_stillplaying;
        test_clock::Use(1000000);
        test_clock::onSleep = RecordDelay;
        delays.clear();
    }
    void TearDown() override
    {
        memcpy(buttonscan, savedscan, sizeof(savedscan));
        memcpy(buttonjoy, savedjoy, sizeof(savedjoy));
        memset((void *)Keyboard, 0, sizeof(Keyboard));
        test_clock::Restore();
        demoplayback = demorecord = false;
        joystickenabled = false;
    }

    // One frame of the given length in tics.
    void PollFrame(int frametics)
    {
        lasttimecount = DrawTimeCount() - frametics;
        PollControls();
        ASSERT_EQ(tics, frametics);
    }
};

TEST_F(Controls, KeyboardBindingsGiveButtonsAndDeltas)
{
    struct Case {
        std::vector<int> keys;
        int frametics;
        int32_t x, y;
    };
    const Case cases[] = {
        {{SDLK_UP}, 1, 0, -35},
        {{SDLK_UP, SDLK_LSHIFT}, 2, 0, -140},   // run doubles the step
        {{SDLK_DOWN, SDLK_RIGHT}, 3, 105, 105},
        {{SDLK_LEFT, SDLK_LSHIFT}, 1, -70, 0},
        {{SDLK_UP, SDLK_DOWN}, 2, 0, 0},        // opposite keys cancel
        {{SDLK_LEFT, SDLK_RIGHT, SDLK_LSHIFT}, 2, 0, 0},
    };
    for (const Case &c : cases) {
        memset((void *)Keyboard, 0, sizeof(Keyboard));
        for (int k : c.keys)
            Keyboard[k] = 1;
        PollFrame(c.frametics);
        EXPECT_EQ(controlx, c.x) << c.keys[0];
        EXPECT_EQ(controly, c.y) << c.keys[0];
    }

    memset((void *)Keyboard, 0, sizeof(Keyboard));
    Keyboard[SDLK_LCTRL] = Keyboard[SDLK_SPACE] = Keyboard[SDLK_3] = 1;
    PollFrame(1);
    for (int i = 0; i < NUMBUTTONS; i++)
        EXPECT_EQ(buttonstate[i], i == bt_attack || i == bt_use || i == bt_readymachinegun) << i;

    // The previous frame's buttons move to buttonheld.
    Keyboard[SDLK_LCTRL] = 0;
    PollFrame(1);
    EXPECT_EQ(buttonheld[bt_attack], 1);
    EXPECT_EQ(buttonstate[bt_attack], 0);
    EXPECT_EQ(buttonheld[bt_use], 1);
}

TEST_F(Controls, TheJoystickMovementButtonsAddUpAndTheSumIsClamped)
{
    // The joystick path reads the movement buttons, here bound to a key.
    buttonscan[bt_moveforward] = SDLK_w;
    joystickenabled = true;
    Keyboard[SDLK_UP] = Keyboard[SDLK_w] = Keyboard[SDLK_LSHIFT] = 1;
    PollFrame(2);
    EXPECT_EQ(controly, -200); // -140 keyboard, -140 joystick, at most 100 a tic

    // Without the joystick the movement buttons do nothing.
    joystickenabled = false;
    Keyboard[SDLK_UP] = 0;
    PollFrame(2);
    EXPECT_EQ(buttonstate[bt_moveforward], 1);
    EXPECT_EQ(controly, 0);
}

TEST_F(Controls, BindingsOutsideTheirTablesPressNothing)
{
    // A damaged configuration file may hold any number.
    buttonscan[bt_attack] = 5000;
    buttonscan[bt_strafe] = -3;
    // Every joystick button held; each bound just outside the table, one
    // to nothing, one to something real so the joystick is seen to be read.
    for (int i = 0; i < 32; i++)
        buttonjoy[i] = i < 16 ? NUMBUTTONS + i : -1 - (i - 16);
    buttonjoy[31] = bt_use;
    IN_FakeDevices fake = {};
    fake.joybuttons = 0xFFFFFFFFu;
    IN_Fake = &fake;
    JoyNumButtons = 32;
    joystickenabled = true;
    Keyboard[0] = 1;
    PollFrame(1);
    IN_Fake = NULL;
    JoyNumButtons = 0;
    EXPECT_EQ(buttonstate[bt_attack], 0);
    EXPECT_EQ(buttonstate[bt_strafe], 0);
    EXPECT_EQ(buttonstate[bt_use], 1);
    // A binding of 0 names key entry 0.
    EXPECT_EQ(buttonstate[bt_nextweapon], 1);
    for (int i = 0; i < NUMBUTTONS; i++) {
        EXPECT_EQ(buttonheld[i], 0) << i;
        if (i != bt_use && i < bt_nextweapon) {
            EXPECT_EQ(buttonstate[i], 0) << i;
        }
    }
}

TEST_F(Controls, DemoFramesLastFourTicsPacedAgainstTheClock)
{
    demoplayback = true;
    std::vector<byte> demo(4 + 3 * 8, 0);
    demoptr = demo.data() + 4;
    lastdemoptr = demo.data() + demo.size();

#if QD_SECOND_GAME
    // Waits for what is left of four tics from the last frame, to the first
    // millisecond of the fourth tic (57 ms would end in the third), then
    // starts the next from the current time.
    lasttimecount = DrawTimeCount();
    PollControls();
    EXPECT_EQ(tics, 4);
    ASSERT_EQ(delays.size(), 1u);
    EXPECT_EQ(delays[0], 58u);
    EXPECT_EQ(lasttimecount, 70004);

    delays.clear();
    lasttimecount = DrawTimeCount() - 9; // late: no wait
    PollControls();
    EXPECT_TRUE(delays.empty());
    EXPECT_EQ(lasttimecount, DrawTimeCount());
#else
    // Each frame is due 4 tics after the last; an early machine waits.
    SetMs(700000);
    lasttimecount = 49000;
    PollControls();
    EXPECT_EQ(tics, 4);
    EXPECT_EQ(lasttimecount, 49004);
    ASSERT_EQ(delays.size(), 1u);
    EXPECT_EQ(delays[0], 49004u * 100 / 7 - 700000);

    // Up to 8 ms late the schedule holds ...
    delays.clear();
    SetMs(49008 * 100 / 7 + 8);
    PollControls();
    EXPECT_EQ(lasttimecount, 49008);
    EXPECT_TRUE(delays.empty());

    // ... beyond that it starts over from the current time.
    SetMs(49012 * 100 / 7 + 50);
    PollControls();
    EXPECT_EQ(lasttimecount, (int32_t)CLK_Tics());
    EXPECT_TRUE(delays.empty());
    EXPECT_EQ(tics, 4);
#endif
}

struct Frame {
    std::vector<int> keys;
};

TEST_F(Controls, ARecordedDemoPlaysBackTheSameButtonsAndDeltas)
{
    buttonscan[bt_nextweapon] = SDLK_n;
    buttonscan[bt_pause] = SDLK_p;
    const std::vector<Frame> frames = {
        {{SDLK_UP}},
        {{SDLK_UP, SDLK_LSHIFT, SDLK_LCTRL}},
        {{SDLK_LEFT, SDLK_LALT}},
        {{SDLK_RIGHT, SDLK_SPACE, SDLK_1}},
        {{SDLK_4, SDLK_n, SDLK_p}}, // next weapon and pause are not kept
        {{}},
        {{SDLK_DOWN, SDLK_2, SDLK_3}},
    };

    StartDemoRecord(14);
    ASSERT_TRUE(demorecord);
    EXPECT_EQ(demobuffer[0], 14);
    std::vector<std::vector<byte>> recorded;
    std::vector<int32_t> rx, ry;
    for (const Frame &f : frames) {
        memset((void *)Keyboard, 0, sizeof(Keyboard));
        for (int k : f.keys)
            Keyboard[k] = 1;
        PollControls();
        ASSERT_EQ(tics, 4);
        recorded.push_back(std::vector<byte>(buttonstate, buttonstate + NUMBUTTONS));
        rx.push_back(controlx);
        ry.push_back(controly);
    }
    EXPECT_EQ(playstate, ex_stillplaying);
    const int length = (int)(demoptr - demobuffer);
    EXPECT_EQ(length, 4 + 3 * (int)frames.size());
    // The stored deltas are per tic.
    EXPECT_EQ((int8_t)demobuffer[4 + 2], -35);
    EXPECT_EQ((int8_t)demobuffer[4 + 3 + 2], -70);
    EXPECT_EQ(demobuffer[4 + 3], 0x01 | 0x04);
    EXPECT_EQ((int8_t)demobuffer[4 + 6 + 1], -35);

    std::vector<byte> stream(demobuffer, demobuffer + length);
    demorecord = false;
    free(demobuffer);
    demobuffer = NULL;

    memset((void *)Keyboard, 0, sizeof(Keyboard));
    Keyboard[SDLK_UP] = 1; // the devices are not read during playback
    demoplayback = true;
    demoptr = stream.data() + 4;
    lastdemoptr = stream.data() + stream.size();
    for (size_t i = 0; i < frames.size(); i++) {
        EXPECT_EQ(playstate, ex_stillplaying) << i;
        PollControls();
        ASSERT_EQ(tics, 4);
        for (int b = 0; b < NUMBUTTONS; b++)
            EXPECT_EQ(buttonstate[b], b < 8 ? recorded[i][b] : 0) << "frame " << i << " button " << b;
        EXPECT_EQ(controlx, rx[i]) << i;
        EXPECT_EQ(controly, ry[i]) << i;
    }
    EXPECT_EQ(playstate, ex_completed);
    EXPECT_EQ(demoptr, lastdemoptr);
}

TEST_F(Controls, RecordingStopsByItselfBeforeTheBufferEnds)
{
    StartDemoRecord(0);
    Keyboard[SDLK_LEFT] = 1;
    int frames = 0;
    while (playstate == ex_stillplaying && frames < 5000) {
        PollControls();
        frames++;
    }
    EXPECT_EQ(frames, 2727);
    EXPECT_EQ(demoptr - demobuffer, 8185);
    EXPECT_EQ(playstate, ex_completed);
    // The last frame keeps its per-tic deltas.
    EXPECT_EQ(controlx, -35);
    demorecord = false;
    free(demobuffer);
    demobuffer = NULL;
}

TEST_F(Controls, PlaybackNeverReadsPastTheStream)
{
    // Two whole records and a stray byte: the last is never read.
    std::vector<byte> *stream = new std::vector<byte>{0, 0, 0, 0, 0x01, 10, 20, 0x02, (byte)-5, 0, 0x7f};
    demoplayback = true;
    demoptr = stream->data() + 4;
    lastdemoptr = stream->data() + stream->size();
    PollControls();
    EXPECT_EQ(buttonstate[bt_attack], 1);
    EXPECT_EQ(controlx, 40);
    EXPECT_EQ(controly, 80);
    PollControls();
    EXPECT_EQ(buttonstate[bt_strafe], 1);
    EXPECT_EQ(controlx, -20);
    EXPECT_EQ(playstate, ex_stillplaying);
    PollControls();
    EXPECT_EQ(playstate, ex_completed);
    EXPECT_EQ(demoptr, stream->data() + 10);
    EXPECT_EQ(controlx, 0);
    for (int b = 0; b < NUMBUTTONS; b++)
        EXPECT_EQ(buttonstate[b], 0);
    delete stream;
}

} // namespace
