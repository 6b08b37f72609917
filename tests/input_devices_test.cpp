// The joystick and mouse paths: stick deflection and hat, the play loop's
// move thresholds and the menus' reading of pointer, stick and buttons,
// with the input manager's stand-in in place of real devices.
#include <gtest/gtest.h>

#include "hv_draw.h"
#include "hv_main.h"
#include "hv_menu.h"
#include "hv_play.h"
#include "qd_in.h"
#include "qd_vl.h"
#include "test_clock.h"

namespace {

// Feeds scripted device readings to the input code through one record that IN_Fake points to, and
// checks the result at three levels: the raw deflection from IN_GetJoyDelta, the controlx,
// controly and buttonstate left by a play frame, and the CursorInfo filled in by a menu read. A
// table case writes the record and the global switches, runs one read and compares. Readings stay
// in the record until overwritten, so a case sets the fields it depends on. The record must be
// installed before the first read and taken away again before the fixture that owns it is
// destroyed.
class Devices : public ::testing::Test {
  protected:
    IN_FakeDevices fake = {};

    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        IN_ClearKeysDown();
        memset(buttonstate, 0, sizeof(buttonstate));
        fake = {};
        IN_Fake = &fake;
        // The button loop is bounded by this count and not by the width of the record's button
        // word, so a test that needs a smaller joystick lowers it.
        JoyNumButtons = 12;
        // With -1 no hat is configured, and hat bits in the record have no effect until a test
        // selects hat 0.
        param_joystickhat = -1;
        mouseenabled = joystickenabled = false;
        GrabInput = false;
        demoplayback = demorecord = false;
        // The pointer's rest position is half of this size, 160,100, and the mouse cases are
        // measured from that point.
        screenWidth = 320;
        screenHeight = 200;
        test_clock::Use(1000000);
    }
    void TearDown() override
    {
        IN_Fake = NULL;
        JoyNumButtons = 0;
        param_joystickhat = -1;
        mouseenabled = joystickenabled = false;
        GrabInput = false;
        test_clock::Restore();
        IN_ClearKeysDown();
    }
    // Backdates lasttimecount so that the poll finds the wanted number of tics elapsed, then
    // confirms it. Movement scales with tics, so the expected distances hold only for that frame
    // length. A failed ASSERT leaves this helper only; the calling test carries on.
    void PollFrame(int frametics)
    {
        lasttimecount = DrawTimeCount() - frametics;
        PollControls();
        ASSERT_EQ(tics, frametics);
    }
};

TEST_F(Devices, StickDeflectionIsTheAxisHighByteAndTheHatAddsAFullPush)
{
    struct Case {
        const char *name;
        Sint16 x, y;
        int hat;      // -1: none configured
        Uint8 hatbits;
        int dx, dy;
    };
    // A deflection is the axis shifted right by eight: 32767 gives 127 and -32768 gives -128. A
    // hat push adds 127 with its sign and the sum is held to -128..127. In the last row -64 + 127
    // is 63 and 64 - 127 is -63.
    const Case cases[] = {
        {"centre", 0, 0, -1, 0, 0, 0},
        {"full right and up", 32767, -32768, -1, 0, 127, -128},
        {"just below one step", 255, -1, -1, 0, 0, -1},   // arithmetic shift
        {"hat ignored when none is configured", 0, 0, -1, SDL_HAT_RIGHT, 0, 0},
        {"hat right", 0, 0, 0, SDL_HAT_RIGHT, 127, 0},
        {"hat left and down", 0, 0, 0, SDL_HAT_LEFTDOWN, -127, 127},
        {"hat up with the stick up is held to -128", 0, -32768, 0, SDL_HAT_UP, 0, -128},
        {"hat right with the stick right is held to 127", 32767, 0, 0, SDL_HAT_RIGHT, 127, 0},
        {"hat against the stick", -16384, 16384, 0, SDL_HAT_RIGHTUP, 63, -63},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake.axis[0] = c.x;
        fake.axis[1] = c.y;
        fake.hat = c.hatbits;
        param_joystickhat = c.hat;
        // No row expects 99, so an output that is left unwritten fails its case.
        int dx = 99, dy = 99;
        IN_GetJoyDelta(&dx, &dy);
        EXPECT_EQ(dx, c.dx);
        EXPECT_EQ(dy, c.dy);
    }
    IN_Fake = NULL;
    int dx = 99, dy = 99;
    IN_GetJoyDelta(&dx, &dy);
    EXPECT_EQ(dx, 0) << "no joystick";
    EXPECT_EQ(dy, 0);
}

TEST_F(Devices, StickMovesTheFullStepOnlyBeyondHalfWay)
{
    // The deflection must be beyond 64 either way: axis 16640 is 65,
    // 16639 is 64; -16385 is -65, -16384 is -64.
    struct Case {
        Sint16 x, y;
        bool run;
        int frametics;
        int32_t cx, cy;
    };
    // Past the threshold the step does not depend on how far the stick is pushed. Walking is 35 a
    // tic, so three tics at full deflection give 105.
    const Case cases[] = {
        {16640, 0, false, 1, 35, 0},       {16639, 0, false, 1, 0, 0},
        {-16385, 0, false, 1, -35, 0},     {-16384, 0, false, 1, 0, 0},
        {0, 16640, false, 1, 0, 35},       {0, 16639, false, 1, 0, 0},
        {0, -16385, false, 1, 0, -35},     {0, -16384, false, 1, 0, 0},
        {32767, -32768, false, 3, 105, -105},
        {32767, 32767, true, 2, 140, 140},   // run: 70 a tic
    };
    joystickenabled = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        fake.axis[0] = c.x;
        fake.axis[1] = c.y;
        // Written for each row because the key state carries over from one poll to the next.
        Keyboard[SDLK_LSHIFT] = c.run;
        PollFrame(c.frametics);
        EXPECT_EQ(controlx, c.cx);
        EXPECT_EQ(controly, c.cy);
    }
    // The same stick with the joystick switched off moves nothing.
    joystickenabled = false;
    // The axes still hold the last row's full deflection and the run key is still down, so the
    // zeros come from the switch alone.
    PollFrame(1);
    EXPECT_EQ(controlx, 0);
    EXPECT_EQ(controly, 0);
}

TEST_F(Devices, JoystickButtonsPressTheirBindingsUpToTheButtonCount)
{
    joystickenabled = true;
    JoyNumButtons = 4;
    fake.joybuttons = (1u << 0) | (1u << 3) | (1u << 6);   // 6 is past the count
    PollFrame(1);
    EXPECT_EQ(buttonstate[bt_attack], 1);   // button 0
    EXPECT_EQ(buttonstate[bt_run], 1);      // button 3
    EXPECT_EQ(buttonstate[bt_esc], 0);      // button 6 is not read
    EXPECT_EQ(buttonstate[bt_strafe], 0);
}

TEST_F(Devices, MouseMovesByItsDistanceFromTheCentre)
{
    struct Case {
        int x, y, adjustment;
        int32_t cx, cy;
    };
    // The horizontal distance is multiplied by 10 and the vertical by 20, then both are divided by
    // 13 less the adjustment. In the third row -10 * 10 / 8 is cut to -12 and 20 * 20 / 8 is 50.
    const Case cases[] = {
        {160, 100, 5, 0, 0},
        {173, 100, 0, 10, 0},         // 13 * 10 / 13
        {150, 120, 5, -12, 50},       // -100 / 8 toward zero, 400 / 8
        {0, 0, 9, -200, -200},        // -400 and -500, held to 100 a tic... times 2 tics
    };
    mouseenabled = true;
    MousePresent = true;
    GrabInput = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        fake.mousex = c.x;
        fake.mousey = c.y;
        fake.centred = 0;
        mouseadjustment = c.adjustment;
        // Two tics for the last row show that the limit grows with the frame length: 200 and not
        // 100.
        PollFrame(c.x == 0 ? 2 : 1);
        EXPECT_EQ(controlx, c.cx);
        EXPECT_EQ(controly, c.cy);
        EXPECT_EQ(fake.centred, 1) << "warped back while grabbed";
        EXPECT_EQ(fake.mousex, 160);
    }
    // Mouse buttons: left, right, middle press the first three bindings.
    fake.mousebuttons = SDL_BUTTON(SDL_BUTTON_RIGHT) | SDL_BUTTON(SDL_BUTTON_MIDDLE);
    PollFrame(1);
    EXPECT_EQ(buttonstate[buttonmouse[1]], 1);
    EXPECT_EQ(buttonstate[buttonmouse[2]], 1);
    EXPECT_EQ(buttonstate[buttonmouse[0]], 0);
    // Not grabbed: the mouse is not read at all.
    GrabInput = false;
    // The pointer is now far off centre and the buttons are still down in the record, so a read of
    // either would show.
    fake.mousex = 0;
    PollFrame(1);
    EXPECT_EQ(controlx, 0);
    EXPECT_EQ(buttonstate[buttonmouse[1]], 0);
    // The fixture does not reset these two globals, so the test puts them back itself.
    MousePresent = false;
    mouseadjustment = 5;
}

struct MenuCase {
    const char *name;
    int mx, my;
    Uint8 mouse;
    Sint16 jx, jy;
    Uint32 joy;
    int dir;
    bool b0, b1, b2, b3;
    // Set when the read warps the pointer back. That follows a direction taken from the pointer; a
    // stick direction or a mouse button alone leaves the pointer where it is.
    bool centred;
};

// The pointer is tried first, and the stick counts only if the pointer gave neither a direction
// nor a button.
TEST_F(Devices, MenusReadThePointerThenTheStick)
{
    const int R = SDL_BUTTON(SDL_BUTTON_RIGHT), M = SDL_BUTTON(SDL_BUTTON_MIDDLE), L = SDL_BUTTON(SDL_BUTTON_LEFT);
    // A direction needs more than 60 units: 100 - 39 is 61 and counts, 100 - 40 is 60 and does
    // not. For the stick 15616 >> 8 is 61 and 15360 >> 8 is 60.
    const MenuCase cases[] = {
        {"pointer at the centre", 160, 100, 0, 0, 0, 0, dir_None, 0, 0, 0, 0, false},
        {"61 up is north", 160, 39, 0, 0, 0, 0, dir_North, 0, 0, 0, 0, true},
        {"60 up is nothing", 160, 40, 0, 0, 0, 0, dir_None, 0, 0, 0, 0, false},
        {"61 down is south", 160, 161, 0, 0, 0, 0, dir_South, 0, 0, 0, 0, true},
        {"61 left is west", 99, 100, 0, 0, 0, 0, dir_West, 0, 0, 0, 0, true},
        {"61 right is east", 221, 100, 0, 0, 0, 0, dir_East, 0, 0, 0, 0, true},
        {"sideways wins over up", 99, 39, 0, 0, 0, 0, dir_West, 0, 0, 0, 0, true},
        {"right mouse button is button 1", 160, 100, (Uint8)R, 0, 0, 0, dir_None, 0, 1, 0, 0, false},
        {"middle mouse button is button 2", 160, 100, (Uint8)M, 0, 0, 0, dir_None, 0, 0, 1, 0, false},
        {"left mouse button is button 0", 160, 100, (Uint8)L, 0, 0, 0, dir_None, 1, 0, 0, 0, false},
        {"a mouse button keeps the stick out", 160, 100, (Uint8)L, -32768, 0, 0xF, dir_None, 1, 0, 0, 0, false},
        {"a pointer move keeps the stick out", 160, 39, 0, 0, 32767, 0xF, dir_North, 0, 0, 0, 0, true},
        {"stick 61 up is north", 160, 100, 0, 0, -15616, 0, dir_North, 0, 0, 0, 0, false},
        {"stick 60 up is nothing", 160, 100, 0, 0, -15360, 0, dir_None, 0, 0, 0, 0, false},
        {"stick 61 down is south", 160, 100, 0, 0, 15616, 0, dir_South, 0, 0, 0, 0, false},
        {"stick sideways wins", 160, 100, 0, -15616, 15616, 0, dir_West, 0, 0, 0, 0, false},
        {"stick right", 160, 100, 0, 15616, 0, 0, dir_East, 0, 0, 0, 0, false},
        {"stick buttons 0 to 3", 160, 100, 0, 0, 0, 0xF, dir_None, 1, 1, 1, 1, false},
        {"stick buttons 1 and 3", 160, 100, 0, 0, 0, 0xA, dir_None, 0, 1, 0, 1, false},
    };
    mouseenabled = joystickenabled = true;
    GrabInput = true;
    for (const MenuCase &c : cases) {
        SCOPED_TRACE(c.name);
        fake.mousex = c.mx;
        fake.mousey = c.my;
        fake.mousebuttons = c.mouse;
        fake.axis[0] = c.jx;
        fake.axis[1] = c.jy;
        fake.joybuttons = c.joy;
        fake.centred = 0;
        // Not initialised here, so the read must write the direction and the buttons even when no
        // device reports.
        CursorInfo ci;
        ReadAnyControl(&ci);
        EXPECT_EQ(ci.dir, c.dir);
        EXPECT_EQ((bool)ci.button0, c.b0);
        EXPECT_EQ((bool)ci.button1, c.b1);
        EXPECT_EQ((bool)ci.button2, c.b2);
        EXPECT_EQ((bool)ci.button3, c.b3);
        EXPECT_EQ(fake.centred > 0, c.centred);
    }

    // Switched off or not grabbed, the pointer is not read; the stick is
    // read only while enabled.
    fake = {};
    // If it were read, this pointer at 0,0 would give west and keep the stick out, so east below
    // proves that it was skipped.
    fake.mousey = 0;
    fake.mousebuttons = (Uint8)L;
    fake.axis[0] = 32767;
    GrabInput = false;
    CursorInfo ci;
    ReadAnyControl(&ci);
    EXPECT_EQ(ci.dir, dir_East);
    EXPECT_FALSE(ci.button0);
    joystickenabled = false;
    ReadAnyControl(&ci);
    EXPECT_EQ(ci.dir, dir_None);
}

} // namespace
