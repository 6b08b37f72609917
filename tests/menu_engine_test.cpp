// The menu driver, the menu input reader, the dialogues, key names and the
// line editor, driven by scripted key presses on a fake clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hv_def.h"
#include "hv_play.h"
#include "menu_fixture.h"

using namespace menu_fixture;

namespace {

// Checks the menu code by scripting key presses on a fake clock and then looking at return values,
// globals, drawn text and pixels. Each test loads a script first and then calls the blocking
// routine, which has to find its way out through a scripted key. Callbacks passed to the menu note
// the item index or the time in file-level variables, so a test clears those before each run it
// measures. Paths that end the process, or that change start-up state, run in a child process and
// are judged by its output and exit status.
class MenuEngine : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { StartPanel("menu_engine", false); }
    void SetUp() override
    {
        // Tests here change these globals: the dialogues move the window and the quick-key tests
        // set ingame. Each test therefore starts from the full 320 by 200 window, outside a game.
        ingame = false;
        // With both devices off, a scripted key is the only input that can move or answer a menu.
        mouseenabled = joystickenabled = 0;
        WindowX = 0;
        WindowY = 0;
        WindowW = 320;
        WindowH = 200;
        fontnumber = 1;
    }
};

std::vector<int> routineCalls;
void CountRoutine(int which) { routineCalls.push_back(which); }
// The menu passes 0 to an item's routine, so -1 can stand for "not called".
int chosenWith = -1;
void ChosenRoutine(int arg) { chosenWith = arg; }

// Six items whose first field covers 0 to 3. Only 0 makes the cursor pass an item by: Bravo (3)
// and Apex (2) can still be reached. HandleMenu writes the cursor back into info, so tests take a
// fresh copy or set curpos again.
struct TestMenu {
    CP_iteminfo info = {76, 55, 6, 0, 24};
    CP_itemtype items[6] = {
        {1, "Alpha", NULL}, {0, "Beta", NULL}, {1, "Gamma", NULL},
        {1, "Delta", NULL}, {3, "Bravo", ChosenRoutine}, {2, "Apex", NULL},
    };
};

// One run of the menu: the starting item, the keys, and the expected return value, which is the
// chosen index or -1 for leaving.
struct MenuCase {
    const char *what;
    int start;
    std::vector<Tap> taps;
    int result;
};

TEST_F(MenuEngine, CursorMovesSkipsAndJumps)
{
    // The second key comes well after the first, so the move is finished before the choice.
    // Example: B from Alpha (0) passes Beta (1), which is off, and lands on Bravo (4); A from
    // Alpha goes on to Apex (5), and A from Apex wraps to Alpha.
    const std::vector<MenuCase> cases = {
        {"south skips the unavailable item", 0, {{100, SDLK_DOWN, 50}, {1000, SDLK_RETURN, 50}}, 2},
        {"north from the first wraps to the last", 0, {{100, SDLK_UP, 50}, {1000, SDLK_RETURN, 50}}, 5},
        {"south from the last wraps to the first", 5, {{100, SDLK_DOWN, 50}, {1000, SDLK_RETURN, 50}}, 0},
        {"north skips the unavailable item", 2, {{100, SDLK_UP, 50}, {1000, SDLK_RETURN, 50}}, 0},
        {"letter jump in lower case", 0, {{100, SDLK_d, 50}, {1000, SDLK_SPACE, 50}}, 3},
        {"letter jump passes unavailable items", 0, {{100, SDLK_b, 50}, {1000, SDLK_RETURN, 50}}, 4},
        {"letter jump takes the next, not the current", 0, {{100, SDLK_a, 50}, {1000, SDLK_RETURN, 50}}, 5},
        {"letter jump wraps round", 5, {{100, SDLK_a, 50}, {1000, SDLK_RETURN, 50}}, 0},
        {"the current item's own letter stays", 2, {{100, SDLK_g, 50}, {1000, SDLK_RETURN, 50}}, 2},
        {"a letter no item begins with stays", 3, {{100, SDLK_z, 50}, {1000, SDLK_RETURN, 50}}, 3},
        {"keyboard button 0 selects", 3, {{100, SDLK_LCTRL, 50}}, 3},
        {"escape leaves", 2, {{100, SDLK_ESCAPE, 50}}, -1},
    };
    for (const MenuCase &c : cases) {
        SCOPED_TRACE(c.what);
        TestMenu m;
        m.info.curpos = (int16_t)c.start;
        SetScript(c.taps, 20000);
        chosenWith = -1;
        EXPECT_EQ(HandleMenu(&m.info, m.items, NULL), c.result);
        // Leaving gives -1, which is no item index, so the cursor is compared only after a choice.
        if (c.result >= 0) {
            EXPECT_EQ(m.info.curpos, c.result);
        }
    }
}

TEST_F(MenuEngine, AltHeldIsNotTheBackButton)
{
    TestMenu m;
    // Alt is down from 100 to 2100 ms and Escape comes at 1500 ms, inside that time. If Alt
    // counted as "back", the menu would end near 100 ms and the time check below would fail.
    SetScript({{100, SDLK_LALT, 2000}, {1500, SDLK_ESCAPE, 50}}, 20000);
    EXPECT_EQ(HandleMenu(&m.info, m.items, NULL), -1);
    EXPECT_GE(NowMs(), 1500u);
}

TEST_F(MenuEngine, ChoosingRunsTheItemRoutineWithZero)
{
    TestMenu m;
    m.info.curpos = 4;
    chosenWith = -1;
    SetScript({{100, SDLK_RETURN, 50}}, 20000);
    EXPECT_EQ(HandleMenu(&m.info, m.items, NULL), 4);
    EXPECT_EQ(chosenWith, 0);

    // Without a routine the index comes back and nothing runs.
    m.info.curpos = 3;
    // The first half left 0 here, so the mark has to be set again to show that no routine ran.
    chosenWith = -1;
    SetScript({{100, SDLK_RETURN, 50}}, 20000);
    EXPECT_EQ(HandleMenu(&m.info, m.items, NULL), 3);
    EXPECT_EQ(chosenWith, -1);
}

TEST_F(MenuEngine, ItemRoutineFollowsTheCursor)
{
    TestMenu m;
    routineCalls.clear();
    // Two presses go from 0 to 2 to 3, because item 1 is unavailable. The routine must see 0
    // first, 2 on the way and 3 last, and must not see 1.
    SetScript({{100, SDLK_DOWN, 50}, {1000, SDLK_DOWN, 50}, {2000, SDLK_ESCAPE, 50}}, 20000);
    EXPECT_EQ(HandleMenu(&m.info, m.items, CountRoutine), -1);
    ASSERT_FALSE(routineCalls.empty());
    EXPECT_EQ(routineCalls.front(), 0);
    EXPECT_EQ(routineCalls.back(), 3);
    EXPECT_NE(std::find(routineCalls.begin(), routineCalls.end(), 2), routineCalls.end());
    EXPECT_EQ(std::find(routineCalls.begin(), routineCalls.end(), 1), routineCalls.end());
}

// Times (ms) at which the cursor reached a new item.
std::vector<uint32_t> moveTimes;
// Set this to the starting item before each run; otherwise the menu's first drawing would be
// recorded as a move.
int lastSeen;
// The menu also calls its item routine when it redraws the same item for the blinking cursor, so
// only a change of index counts as a move.
void RecordMoves(int which)
{
    if (which != lastSeen)
        moveTimes.push_back(NowMs());
    lastSeen = which;
}

TEST_F(MenuEngine, HeldDirectionRepeatsEveryTwentyTicsTapsAtOnce)
{
    // Ten available items leave room for the whole 1500 ms hold. The cursor neither wraps nor
    // skips, so its final index equals the number of moves.
    CP_iteminfo info = {76, 55, 10, 0, 24};
    CP_itemtype items[10];
    for (auto &it : items)
        it = {1, "Item", NULL};

    // Held: a move, then one per 20 tics (plus the 8-tic half step).
    moveTimes.clear();
    lastSeen = 0;
    SetScript({{100, SDLK_DOWN, 1500}, {2500, SDLK_ESCAPE, 50}}, 20000);
    HandleMenu(&info, items, RecordMoves);
    ASSERT_GE(moveTimes.size(), 3u);
    for (size_t i = 1; i < moveTimes.size(); i++) {
        const uint32_t gap = moveTimes[i] - moveTimes[i - 1];
        // A tic is 100/7 ms, so 20 tics come to 285 ms in whole numbers. The upper limit is 285 +
        // 114 + 30 = 429 ms: the 8-tic half step plus some slack.
        EXPECT_GE(gap, 20u * 100 / 7);
        EXPECT_LE(gap, 20u * 100 / 7 + 114 + 30);
    }
    EXPECT_EQ((int)moveTimes.size(), info.curpos);

    // Taps 200 ms apart move once each, sooner than a held repeat.
    info.curpos = 0;
    moveTimes.clear();
    lastSeen = 0;
    // Each key is released 70 ms before the next press. The presses are 200 ms apart, less than
    // the 285 ms repeat, so a menu that waited out the repeat delay after a release would fail.
    SetScript({{100, SDLK_DOWN, 130}, {300, SDLK_DOWN, 130}, {500, SDLK_DOWN, 130}, {1000, SDLK_ESCAPE, 50}},
              20000);
    HandleMenu(&info, items, RecordMoves);
    EXPECT_EQ(info.curpos, 3);
    ASSERT_EQ(moveTimes.size(), 3u);
    EXPECT_LT(moveTimes[1] - moveTimes[0], 20u * 100 / 7);
}

// The gun blinks: open for 70 tics, shut for 8, redrawing the item each time.
std::vector<uint32_t> drawTimes;
void RecordDraws(int) { drawTimes.push_back(NowMs()); }

TEST_F(MenuEngine, TheCursorBlinksSeventyTicsOpenAndEightShut)
{
    CP_iteminfo info = {76, 55, 3, 0, 24};
    CP_itemtype items[3];
    for (auto &it : items)
        it = {1, "Item", NULL};
    drawTimes.clear();
    // No key is pressed before Escape at 3000 ms, so the redraws up to then come from the blink
    // alone. Changes at about 1000, 1114, 2114 and 2228 ms plus the first drawing make the five
    // calls required below.
    SetScript({{3000, SDLK_ESCAPE, 50}}, 20000);
    HandleMenu(&info, items, RecordDraws);
    // The first call is the menu's own drawing, then shut, open, shut ...
    ASSERT_GE(drawTimes.size(), 5u);
    // Index 1 is the first shut cursor, so the first gap measured is the one from shut to open, at
    // index 2.
    for (size_t i = 2; i + 1 < drawTimes.size(); i++) {
        const uint32_t gap = drawTimes[i] - drawTimes[i - 1];
        const uint32_t tics = i % 2 ? 70 : 8;   // open after shut, shut after open
        // For i = 2 the gap is 8 tics, allowed from 114 to 152 ms; for i = 3 it is 70 tics,
        // allowed from 1000 to 1038 ms.
        EXPECT_GE(gap, tics * 100 / 7) << i;
        EXPECT_LE(gap, (tics + 2) * 100 / 7 + 10) << i;
    }
}

TEST_F(MenuEngine, TicDelayEndsWithTheDirection)
{
    SetScript({{0, SDLK_UP, 100}}, 20000);
    // Moves the clock past 0 ms, so that the key scripted for that moment is due before the delay
    // starts.
    test_clock::Sleep(1);
    TicDelay(20);
    // The key is released at 100 ms, long before 20 tics (about 286 ms) are over, so the release
    // must be what ends the delay.
    EXPECT_GE(NowMs(), 100u);
    EXPECT_LT(NowMs(), 130u);

    SetScript({{0, SDLK_UP, 5000}}, 20000);
    test_clock::Sleep(1);
    TicDelay(20);
    // Here the key outlasts the delay, so the full 20 tics must pass, with one tic of tolerance.
    EXPECT_GE(CLK_Tics(), 20u);
    EXPECT_LE(CLK_Tics(), 21u);
}

TEST_F(MenuEngine, ReadAnyControlReadsTheKeyboard)
{
    struct Case {
        SDLKey key;
        int dir;
        bool b0, b1;
    };
    const Case cases[] = {
        {SDLK_UP, dir_North, false, false},    {SDLK_DOWN, dir_South, false, false},
        {SDLK_LEFT, dir_West, false, false},   {SDLK_RIGHT, dir_East, false, false},
        {SDLK_LCTRL, dir_None, true, false},   {SDLK_LALT, dir_None, false, true},
        {SDLK_SPACE, dir_None, false, false},
    };
    joystickenabled = 1; // no stick is open: it adds nothing
    for (const Case &c : cases) {
        // A hold time of 0 leaves the key down with no release, which is why the test clears the
        // keys at its end.
        SetScript({{0, c.key, 0}}, 20000);
        test_clock::Sleep(1);
        CursorInfo ci;
        ReadAnyControl(&ci);
        EXPECT_EQ(ci.dir, c.dir) << c.key;
        EXPECT_EQ((bool)ci.button0, c.b0) << c.key;
        EXPECT_EQ((bool)ci.button1, c.b1) << c.key;
        EXPECT_FALSE(ci.button2);
    }
    IN_ClearKeysDown();
}

TEST_F(MenuEngine, MessageBoxIsCentredAroundItsText)
{
    const fontstruct *font = (const fontstruct *)grsegs[STARTFONT + 1];
    // SetUp selects font 1, so the expected sizes are taken from that font's own height and
    // widths.
    const int fh = font->height;

    // Clears the screen to colour 0, so that pixels outside the box can be told from its fill and
    // its top edge.
    VL_BarScaledCoord(0, 0, 320, 200, 0);
    Message("");
    // An empty text: 20 wide, one line plus 10 high.
    EXPECT_EQ(WindowX, 155);
    EXPECT_EQ(PrintY, 100 - fh / 2);
    const int top = 100 - fh / 2 - 5;
    EXPECT_EQ(VL_GetPixel(150, top), 19);          // top edge
    EXPECT_EQ(VL_GetPixel(152, top + 3), 23);      // inside
    EXPECT_EQ(VL_GetPixel(170, top + fh + 10), 0); // bottom-right edge
    EXPECT_EQ(VL_GetPixel(149, top + 3), 0);       // outside
    EXPECT_EQ(VL_GetPixel(171, top + 3), 0);

    // Two lines: the last line's width plus 10 when that is wider.
    auto W = [&](char c) { return (int)font->width[(unsigned char)c]; };
    // Widths come from the font's table, so the test holds for any font data. The cast in the
    // helper keeps the table index from going negative.
    const int wab = W('a') + W('b');
    const int wcdef = W('c') + W('d') + W('e') + W('f');
    Message("ab\ncdef");
    // The 10 extra pixels go to the last line only. If "ab" were 14 wide and "cdef" 28, the width
    // would be 38 and the window would start at 160 - 19 = 141.
    const int mw = std::max(wab, wcdef + 10);
    EXPECT_EQ(WindowX, 160 - mw / 2);
    // Two lines start one line above the middle; the print ends a line lower.
    EXPECT_EQ(PrintY, 100 - fh + fh);
}

TEST_F(MenuEngine, ConfirmAnswers)
{
    struct Case {
        SDLKey key;
        int answer;
    };
    const Case cases[] = {
        {SDLK_y, 1}, {SDLK_n, 0}, {SDLK_ESCAPE, 0}, {SDLK_LCTRL, 1}, {SDLK_LALT, 0},
    };
    for (const Case &c : cases) {
        SetScript({{300, c.key, 100}}, 20000);
        EXPECT_EQ(Confirm("Sure?"), c.answer) << c.key;
        // Shows that the answer came from the scripted press and not from a key left over from an
        // earlier case.
        EXPECT_GE(NowMs(), 300u);
    }
    // Other keys do not answer.
    SetScript({{100, SDLK_a, 50}, {200, SDLK_RETURN, 50}, {300, SDLK_SPACE, 50}, {1000, SDLK_y, 50}}, 20000);
    // A, Return and Space are pressed up to 300 ms, so an answer from any of them would fail the
    // time check that follows.
    EXPECT_EQ(Confirm("Sure?"), 1);
    EXPECT_GE(NowMs(), 1000u);
}

TEST_F(MenuEngine, ScanNames)
{
    // The key is a plain int so that values outside the key range, such as -1, can be passed.
    // Codes without a name must give "?": 293 is F12, but 294 is already "?".
    struct Case {
        int key;
        const char *name;
    };
    const Case cases[] = {
        {8, "BkSp"},   {9, "Tab"},      {13, "Return"},  {19, "Pause"}, {27, "Esc"},   {32, "Space"},
        {33, "!"},     {34, "\""},      {37, "?"},       {48, "0"},     {65, "A"},     {90, "Z"},
        {97, "a"},     {126, "~"},      {127, "?"},      {271, "Enter"}, {273, "Up"},   {281, "PgDn"},
        {282, "F1"},   {293, "F12"},    {294, "?"},      {300, "NumLk"}, {304, "Shift"}, {308, "Alt"},
        {316, "PrtSc"}, {322, "?"},     {0, "?"},        {-1, "?"},     {323, "?"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(IN_GetScanName(c.key), c.name) << c.key;
}

/*
=============================================================================

                              LINE INPUT

=============================================================================
*/

struct LineCase {
    const char *what;
    // Starting text, with the cursor placed at its end; NULL starts empty.
    const char *def;
    bool escok;
    int maxchars;
    // A limit in pixels; the rows with 0 type freely, so 0 means no limit.
    int maxwidth;
    std::vector<Tap> taps;
    bool result;
    const char *text; // buf afterwards
};

TEST_F(MenuEngine, LineInputEdits)
{
    // Up and down turn the character at the cursor through a ring: space, A to Z, a point and
    // onwards to 9, then space again. At the end of the text the turn starts from a space, so up
    // appends A and down appends 9. Right at the end appends a space and steps past it, which is
    // why right and then up turns "AB" into "AB A".
    const std::vector<LineCase> cases = {
        {"up at the end appends A", "AB", true, 31, 0, {{100, SDLK_UP, 50}, {500, SDLK_RETURN, 50}}, true, "ABA"},
        {"down at the end appends 9", "AB", true, 31, 0, {{100, SDLK_DOWN, 50}, {500, SDLK_RETURN, 50}}, true, "AB9"},
        {"up on Z gives a point", "AZ", true, 31, 0,
         {{100, SDLK_LEFT, 50}, {300, SDLK_UP, 50}, {600, SDLK_RETURN, 50}}, true, "A."},
        {"down on a space gives 9", "A B", true, 31, 0,
         {{100, SDLK_LEFT, 50}, {300, SDLK_LEFT, 50}, {500, SDLK_DOWN, 50}, {800, SDLK_RETURN, 50}}, true, "A9B"},
        {"up on 9 wraps to a space", "A9", true, 31, 0,
         {{100, SDLK_LEFT, 50}, {300, SDLK_UP, 50}, {600, SDLK_RETURN, 50}}, true, "A "},
        {"a character outside the set counts as a space", "a", true, 31, 0,
         {{100, SDLK_LEFT, 50}, {300, SDLK_UP, 50}, {600, SDLK_RETURN, 50}}, true, "A"},
        {"right at the end appends a space", "AB", true, 31, 0,
         {{100, SDLK_RIGHT, 50}, {300, SDLK_UP, 50}, {600, SDLK_RETURN, 50}}, true, "AB A"},
        {"left removes a trailing space", "AB ", true, 31, 0,
         {{100, SDLK_LEFT, 50}, {300, SDLK_LEFT, 50}, {600, SDLK_RETURN, 50}}, true, "AB"},
        {"typing inserts at the cursor", "AB", true, 31, 0,
         {{100, SDLK_HOME, 50}, {300, SDLK_x, 50}, {600, SDLK_RETURN, 50}}, true, "xAB"},
        {"typing stops at maxchars", "ABC", true, 3, 0, {{100, SDLK_d, 50}, {400, SDLK_RETURN, 50}}, true, "ABC"},
        {"up stops at maxchars", "ABC", true, 3, 0, {{100, SDLK_UP, 50}, {400, SDLK_RETURN, 50}}, true, "ABC"},
        {"backspace at the start deletes nothing", "ABC", true, 31, 0,
         {{100, SDLK_HOME, 50}, {300, SDLK_BACKSPACE, 50}, {600, SDLK_RETURN, 50}}, true, "ABC"},
        {"backspace deletes before the cursor", "ABC", true, 31, 0,
         {{100, SDLK_BACKSPACE, 50}, {400, SDLK_RETURN, 50}}, true, "AB"},
        {"delete takes the character under the cursor", "ABC", true, 31, 0,
         {{100, SDLK_HOME, 50}, {300, SDLK_DELETE, 50}, {600, SDLK_RETURN, 50}}, true, "BC"},
        {"escape cancels and leaves buf alone", "ABC", true, 31, 0, {{100, SDLK_ESCAPE, 50}}, false, "old"},
        {"escape without escok does nothing", "ABC", false, 31, 0,
         {{100, SDLK_ESCAPE, 50}, {400, SDLK_RETURN, 50}}, true, "ABC"},
        {"no default starts empty", NULL, true, 31, 0, {{100, SDLK_k, 50}, {400, SDLK_RETURN, 50}}, true, "k"},
        {"a width limit stops typing", "WWWWWWWWWW", true, 31, 20,
         {{100, SDLK_a, 50}, {400, SDLK_RETURN, 50}}, true, "WWWWWWWWWW"},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Text that differs from every default, so a cancelled edit that still wrote to the buffer
        // would show.
        char buf[128] = "old";
        SetScript(c.taps, 20000);
        EXPECT_EQ(US_LineInput(90, 60, buf, c.def, c.escok, c.maxchars, c.maxwidth), c.result);
        EXPECT_STREQ(buf, c.text);
    }
}

TEST_F(MenuEngine, LineInputHeldStickRotatesAtOnceThenAfter18ThenEvery9Tics)
{
    // Pressed at tic 7: acts at 7, 25, 34, 43 ...; released at tic 38.
    char buf[128] = "";
    // Released at 550 ms (tic 38), before the step at 43. Three steps turn the same character to
    // A, B and C; they do not append three letters.
    SetScript({{100, SDLK_UP, 450}, {900, SDLK_RETURN, 50}}, 20000);
    EXPECT_TRUE(US_LineInput(90, 60, buf, "", true, 31, 0));
    EXPECT_STREQ(buf, "C");

    // Held one tic longer than the fourth step.
    SetScript({{100, SDLK_UP, 640}, {1000, SDLK_RETURN, 50}}, 20000);
    EXPECT_TRUE(US_LineInput(90, 60, buf, "", true, 31, 0));
    EXPECT_STREQ(buf, "D");
}

TEST_F(MenuEngine, LineInputButtonsWait35Tics)
{
    // Ctrl is the keyboard's button 0: held from the start, it accepts at tic 35.
    char buf[128] = "";
    SetScript({{0, SDLK_LCTRL, 0}}, 20000);
    EXPECT_TRUE(US_LineInput(90, 60, buf, "HI", true, 31, 0));
    EXPECT_STREQ(buf, "HI");
    // 35 tics are 500 ms. The button is down from the start, so returning earlier would mean the
    // lock was not kept.
    EXPECT_GE(CLK_Tics(), 35u);
    EXPECT_LE(CLK_Tics(), 36u);

    // Alt (button 1) cancels, also only after the lock.
    strcpy(buf, "old");
    // The accepted text above went into buf, so it was set back to "old" to show that cancelling
    // leaves it alone.
    SetScript({{0, SDLK_LALT, 0}}, 20000);
    EXPECT_FALSE(US_LineInput(90, 60, buf, "HI", true, 31, 0));
    EXPECT_STREQ(buf, "old");
    EXPECT_GE(CLK_Tics(), 35u);

    // Return is read at once.
    SetScript({{50, SDLK_RETURN, 30}}, 20000);
    EXPECT_TRUE(US_LineInput(90, 60, buf, "OK", true, 31, 0));
    EXPECT_LT(NowMs(), 200u);
    // Ctrl and Alt were scripted without a release and would otherwise still be down in the next
    // test.
    IN_ClearKeysDown();
}

/*
=============================================================================

                          QUIT AND QUICK KEYS

=============================================================================
*/

TEST_F(MenuEngine, QuitTextFollowsTwoRandomValues)
{
    // Started at 0 the table gives 8, 109 (odd: index 8 & 8 = 8), then
    // 220, 222 (even: 220 & 7 = 4).
    US_InitRndT(false);
    SetScript({{300, SDLK_n, 50}}, 20000);
    EXPECT_EQ(CP_Quit(0), 0);
    EXPECT_TRUE(Drew("For guns and glory, press B.") || Drew("Sure. Fine. Quit."));
    // The second question must follow the first without restarting the table, since its text
    // depends on the next two values.
    SetScript({{300, SDLK_n, 50}}, 20000);
    EXPECT_EQ(CP_Quit(0), 0);
#if QD_SECOND_GAME
    EXPECT_TRUE(Drew("Sure you don't want to"));
#else
    EXPECT_TRUE(Drew("Press B to save the world."));
#endif
}

TEST_F(MenuEngine, QuitConfirmedEndsCleanlyAndWritesTheConfiguration)
{
    // Removes any earlier file, so that finding one at the end proves the quit wrote it.
    unlink(configname);
    ChildResult r = RunChild([] {
        SetScript({{300, SDLK_y, 50}}, 20000);
        CP_Quit(0);
        // Reached only if CP_Quit comes back after a yes. The text and the exit status 3 then make
        // the checks below fail.
        printf("returned\n");
        exit(3);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("returned"), std::string::npos);
    EXPECT_EQ(access(configname, F_OK), 0);
}

TEST_F(MenuEngine, QuickQuitKey)
{
    ChildResult r = RunChild([] {
        // Set in the child only, so the test process keeps its own value and needs no clean-up.
        ingame = true;
        SetScript({{300, SDLK_y, 50}}, 20000);
        CP_CheckQuick(SDLK_F10);
        exit(3);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
}

TEST_F(MenuEngine, QuickEndGameKey)
{
    ingame = true;
    MainMenu[mi_savegame].active = 1;
    gamestate.lives = 3;
    playstate = ex_stillplaying;
    pickquick = 1;

    // Refused: the game goes on, but "Save Game" is off until the panel reopens.
    SetScript({{300, SDLK_n, 50}}, 20000);
    // The result 1 says that the key was handled, not that the game ended: it is the same for no
    // and for yes.
    EXPECT_EQ(CP_CheckQuick(SDLK_F7), 1);
    EXPECT_EQ(playstate, ex_stillplaying);
    EXPECT_EQ(gamestate.lives, 3);
    EXPECT_EQ(MainMenu[mi_savegame].active, 0);
    EXPECT_EQ(WindowH, 200);

    SetScript({{300, SDLK_y, 50}}, 20000);
    EXPECT_EQ(CP_CheckQuick(SDLK_F7), 1);
    EXPECT_EQ(playstate, ex_died);
    EXPECT_EQ(gamestate.lives, 0);
    // Ending the game also clears the quick-save choice that was set above.
    EXPECT_EQ(pickquick, 0);

    // Other keys are not quick keys.
    EXPECT_EQ(CP_CheckQuick(SDLK_F6), 0);
    EXPECT_EQ(CP_CheckQuick(SDLK_ESCAPE), 0);
    ingame = false;
    // SetUp does not reset playstate, so the test puts it back for those that follow.
    playstate = ex_stillplaying;
}

TEST_F(MenuEngine, EndGameItemComesAndGoes)
{
    EnableEndGameMenuItem();
    EXPECT_STREQ(MainMenu[mi_viewscores].string, "End Game");
    // While the slot reads "End Game" it has no routine of its own; ending the game puts back both
    // the "View Scores" text and a routine.
    EXPECT_EQ(MainMenu[mi_viewscores].routine, nullptr);

    ingame = true;
    SetScript({{300, SDLK_y, 50}}, 20000);
    EXPECT_EQ(CP_EndGame(0), 1);
    EXPECT_STREQ(MainMenu[mi_viewscores].string, "View Scores");
    EXPECT_NE(MainMenu[mi_viewscores].routine, nullptr);
    EXPECT_EQ(MainMenu[mi_savegame].active, 0);
    EXPECT_EQ(playstate, ex_died);
    ingame = false;
    playstate = ex_stillplaying;
}

TEST_F(MenuEngine, MainMenuBackItemFollowsTheGame)
{
    ingame = true;
    DrawMainMenu();
    EXPECT_STREQ(MainMenu[mi_backtodemo].string, "Back to Game");
    EXPECT_EQ(MainMenu[mi_backtodemo].active, 2);
    ingame = false;
    DrawMainMenu();
    EXPECT_STREQ(MainMenu[mi_backtodemo].string, "Back to Demo");
    EXPECT_EQ(MainMenu[mi_backtodemo].active, 1);
}

#if !QD_SECOND_GAME
TEST_F(MenuEngine, DataSetSetsTheEpisodeItems)
{
    struct Case {
        const char *ext;
        int active[6];
    };
    const Case cases[] = {
        {"hv6", {1, 1, 1, 1, 1, 1}},
        {"hv3", {1, 1, 1, 3, 3, 3}},
        {"hv1", {1, 3, 3, 3, 3, 3}},
    };
    for (const Case &c : cases) {
        std::string dir = MakeTempDir(std::string("menu_episodes_") + c.ext);
        // An empty file is enough: the set is recognised by the file's extension, not its
        // contents.
        WriteFileBytes(dir + "/vswap." + c.ext, "");
        ChildResult r = RunChild([&] {
            ScopedCwd here(dir);
            // The fixture chose its data set already: start from the bare names.
            strcpy(configname, "config.");
            strcpy(SaveName, "savegam?.");
            strcpy(demoname, "DEMO?.");
            // The six episodes sit at the even entries 0 to 10. Those after the first are set to
            // 3, the value expected for a missing episode, so a 1 printed later was set by the
            // check.
            NewEmenu[2].active = NewEmenu[4].active = NewEmenu[6].active = NewEmenu[8].active =
                NewEmenu[10].active = 3;
            CheckForEpisodes();
            // Prints one digit for each episode, so the "hv3" set has to give 111333.
            for (int i = 0; i < 6; i++)
                printf("%d", NewEmenu[2 * i].active);
            fflush(stdout);
            exit(0);
        });
        std::string want;
        for (int a : c.active)
            want += std::to_string(a);
        EXPECT_EQ(r.out, want) << c.ext;
    }
}
#endif

TEST_F(MenuEngine, ConfigFileResetsTheMainMenuCursor)
{
    // Only the signature: the rest keeps its values, the menu forgets the
    // first-run highlight.
    std::string dir = MakeTempDir("menu_config");
    ChildResult r = RunChild([&] {
        ScopedCwd here(dir);
        WriteFileBytes(configname, std::string("\xFA\xFE", 2));
        // Starts away from 0, so that the reset on reading the file can be seen.
        MainItems.curpos = 6;
        ReadConfig();
        printf("%d", MainItems.curpos);
#if !QD_SECOND_GAME
        printf(" %d", MainMenu[mi_readthis].active);
#endif
        fflush(stdout);
        exit(0);
    });
    EXPECT_EQ(r.out, QD_SECOND_GAME ? "0" : "0 1");

    // Without a file both keep their built-in state.
    ChildResult none = RunChild([&] {
        ScopedCwd here(dir);
        // The first child left a file in this folder, and it has to go for the case without one.
        // That child's cursor change ended with it, so this one starts from the built-in values.
        unlink(configname);
        ReadConfig();
        printf("%d", MainItems.curpos);
#if !QD_SECOND_GAME
        printf(" %d", MainMenu[mi_readthis].active);
#endif
        fflush(stdout);
        exit(0);
    });
    EXPECT_EQ(none.out, QD_SECOND_GAME ? "0" : "6 2");
}

} // namespace
