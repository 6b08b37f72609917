// Rebinding the mouse and joystick buttons on the customisation screen:
// scripted keys as SDL events and scripted device buttons through the input
// manager's stand-in, both on the test clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "hv_def.h"
#include "hv_play.h"
#include "qd_sd.h"
#include "menu_fixture.h"

using namespace menu_fixture;

namespace {

IN_FakeDevices fake;

// From ms on, these device buttons are held (until the next entry).
struct Press {
    uint32_t ms;
    Uint8 mouse;
    Uint32 joy;
};
std::vector<Press> presses;

void Devices(void)
{
    for (const Press &p : presses)
        if (p.ms <= NowMs()) {
            fake.mousebuttons = p.mouse;
            fake.joybuttons = p.joy;
        }
}

const Uint8 LEFT = SDL_BUTTON(SDL_BUTTON_LEFT), MIDDLE = SDL_BUTTON(SDL_BUTTON_MIDDLE);

class Rebind : public ::testing::Test {
  protected:
    int32_t savedmouse[4], savedjoy[32];

    static void SetUpTestSuite()
    {
        StartPanel("menu_rebind", false);
#if QD_SECOND_GAME
        CacheLump(9, 15); // the control screens' pictures, cached by CP_Control
#endif
    }
    void SetUp() override
    {
        memcpy(savedmouse, buttonmouse, sizeof(savedmouse));
        memcpy(savedjoy, buttonjoy, sizeof(savedjoy));
        fake = {};
        fake.mousex = 160;
        fake.mousey = 100;
        IN_Fake = &fake;
        JoyNumButtons = 12;
        MousePresent = true;
        GrabInput = true;
        WindowX = 0;
        WindowW = 320;
        DrawCustomScreen();
    }
    void TearDown() override
    {
        memcpy(buttonmouse, savedmouse, sizeof(savedmouse));
        memcpy(buttonjoy, savedjoy, sizeof(savedjoy));
        IN_Fake = NULL;
        test_clock::onTime = nullptr;
        JoyNumButtons = 0;
        MousePresent = false;
        GrabInput = false;
        mouseenabled = joystickenabled = false;
    }
    void Script(const std::vector<Tap> &keys, const std::vector<Press> &buttons)
    {
        SetScript(keys, 60000);
        test_clock::onTime = Devices;
        presses = buttons;
        fake.mousebuttons = 0;
        fake.joybuttons = 0;
    }
};

TEST_F(Rebind, MouseButtonTakesTheColumnsActionFromTheButtonThatHadIt)
{
    // Mouse bindings start as {attack, strafe, use, none}.
    struct Case {
        const char *name;
        std::vector<Tap> keys;   // moves before the press, and Escape to leave
        Uint8 button;
        int32_t after[4];
    };
    const Case cases[] = {
        // The first column allowed is Open (use): Run has no mouse column.
        {"left on Open", {{3000, SDLK_ESCAPE, 50}}, LEFT, {bt_use, bt_strafe, bt_nobutton, bt_nobutton}},
        // One right is Fire (attack): the middle button takes it from the left.
        {"middle on Fire", {{300, SDLK_RIGHT, 50}, {3000, SDLK_ESCAPE, 50}}, MIDDLE,
         {bt_nobutton, bt_strafe, bt_attack, bt_nobutton}},
        // Left from Open skips Run and wraps round to Strafe.
        {"left on Strafe", {{300, SDLK_LEFT, 50}, {3000, SDLK_ESCAPE, 50}}, LEFT,
         {bt_strafe, bt_nobutton, bt_use, bt_nobutton}},
    };
    mouseenabled = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        memcpy(buttonmouse, savedmouse, sizeof(savedmouse));
        Script(c.keys, {{1000, c.button, 0}, {1100, 0, 0}});
        DefineMouseBtns();
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(buttonmouse[i], c.after[i]) << i;
        EXPECT_GE(NowMs(), 3000u) << "left by Escape, not earlier";
    }
}

TEST_F(Rebind, EscapeWhileWaitingForTheMouseLeavesTheBindings)
{
    mouseenabled = true;
    // A click of 5 ms starts the wait and is gone before the button is read.
    Script({{1500, SDLK_ESCAPE, 50}, {3000, SDLK_ESCAPE, 50}}, {{1000, LEFT, 0}, {1005, 0, 0}});
    DefineMouseBtns();
    EXPECT_TRUE(Drew("?")) << "the column asked for a button";
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(buttonmouse[i], savedmouse[i]) << i;
}

TEST_F(Rebind, JoystickButtonOneCanBeBoundAndOnlyTheFirstFourAreSearched)
{
    joystickenabled = true;
    // Run is on button 3 by default; button 6 is given run too, beyond the
    // four buttons the screen handles.
    buttonjoy[6] = bt_run;
    static std::vector<int> played;
    played.clear();
    SD_PlayWatch = [](soundnames sound, int, int) { played.push_back(sound); };
    Script({{3000, SDLK_ESCAPE, 50}}, {{1000, 0, 1u << 1}, {1100, 0, 0}});
    DefineJoyBtns();
    SD_PlayWatch = NULL;
    // Bound (28), not cancelled: the one "back" sound (39) is the leaving.
    EXPECT_EQ(std::count(played.begin(), played.end(), 28), 1);
    EXPECT_EQ(std::count(played.begin(), played.end(), 39), 1);
    EXPECT_EQ(buttonjoy[0], bt_attack);
    EXPECT_EQ(buttonjoy[1], bt_run);
    EXPECT_EQ(buttonjoy[2], bt_use);
    EXPECT_EQ(buttonjoy[3], bt_nobutton);
    EXPECT_EQ(buttonjoy[6], bt_run);
    EXPECT_EQ(buttonjoy[4], savedjoy[4]);

    // With run on button 6 only, it stays there: the search ends at 3.
    memcpy(buttonjoy, savedjoy, sizeof(savedjoy));
    buttonjoy[3] = bt_nobutton;
    buttonjoy[6] = bt_run;
    Script({{3000, SDLK_ESCAPE, 50}}, {{1000, 0, 1u << 1}, {1100, 0, 0}});
    DefineJoyBtns();
    EXPECT_EQ(buttonjoy[1], bt_run);
    EXPECT_EQ(buttonjoy[6], bt_run);

    // Button 3 on the Strafe column (three to the right).
    memcpy(buttonjoy, savedjoy, sizeof(savedjoy));
    Script({{300, SDLK_RIGHT, 50}, {600, SDLK_RIGHT, 50}, {900, SDLK_RIGHT, 50}, {3000, SDLK_ESCAPE, 50}},
           {{1200, 0, 1u << 3}, {1300, 0, 0}});
    DefineJoyBtns();
    EXPECT_EQ(buttonjoy[0], bt_attack);
    EXPECT_EQ(buttonjoy[1], bt_nobutton);
    EXPECT_EQ(buttonjoy[2], bt_use);
    EXPECT_EQ(buttonjoy[3], bt_strafe);
}

} // namespace
