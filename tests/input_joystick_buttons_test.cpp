// A joystick with as many buttons as the button word holds: the acknowledge
// takes its first fourteen buttons and ignores the rest without overflow.
// The dummy driver has no joystick, so this file stands in for the two
// joystick calls the input manager makes for buttons.
#include <gtest/gtest.h>

#include <SDL.h>

#include "qd_in.h"

namespace {

uint32_t held;   // button i is down when bit i is set

} // namespace

extern "C" void SDL_JoystickUpdate(void) {}

extern "C" Uint8 SDL_JoystickGetButton(SDL_Joystick *, int button)
{
    return (Uint8)((held >> button) & 1);
}

TEST(InputJoystickButtons, HighButtonsNeitherOverflowNorAcknowledge)
{
    static char device;
    Joystick = (SDL_Joystick *)&device;
    JoyNumButtons = 32;

    held = 0xFFFFFFFFu;
    EXPECT_EQ((uint32_t)IN_JoyButtons(), 0xFFFFFFFFu);
    // Joystick buttons 0 .. 13 are acknowledge buttons 4 .. 17; without a
    // mouse 0 .. 3 stay up.
    IN_StartAck();
    for (int i = 0; i < 18; i++)
        EXPECT_EQ(btnstate[i], i >= 4) << i;
    EXPECT_FALSE(IN_CheckAck()) << "buttons held before the start do not count";

    // Buttons 14 and up lie beyond the acknowledge's word: pressing them
    // anew is no acknowledge.
    held = 0;
    IN_StartAck();
    held = 0xFFFFC000u;
    EXPECT_FALSE(IN_CheckAck());
    held = 1u << 28;
    IN_StartAck();
    for (int i = 0; i < 18; i++)
        EXPECT_FALSE(btnstate[i]) << i;

    Joystick = NULL;
    JoyNumButtons = 0;
}
