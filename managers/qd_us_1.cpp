/*
 * Draws text and framed windows on the screen, runs an editable input line, and hands out
 * table-driven random numbers. The window rectangle and the print position are shared globals in
 * pixels: US_DrawWindow sets the rectangle, US_ClearWindow puts the print position at its top
 * left, and the print functions then move that position on. Text is measured and drawn through two
 * function pointers, with px and py set before each draw. US_LineInput keeps its own text and
 * cursor and runs its own loop until the entry is accepted or cancelled.
 */
#include "qd_us_1.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <SDL.h>

#include "qd_clock.h"
#include "qd_in.h"
#include "qd_vh.h"

boolean US_Started;
word WindowX, WindowY, WindowW, WindowH;
word PrintX, PrintY;

// Change these two as a pair: centring, line advance and the input cursor all rely on the measured
// size matching what is drawn.
void (*USL_MeasureString)(const char *, word *, word *) = VW_MeasurePropString;
void (*USL_DrawString)(const char *) = VWB_DrawPropString;

highscorestruct Scores[MaxScores] = {
    {"qd software-'92", 10000, 1, 0},
    {"Edrik Orrel", 10000, 1, 0},
    {"Tavin Orrel", 10000, 1, 0},
    {"Mael Stroud", 10000, 1, 0},
    {"Ebb Tallow", 10000, 1, 0},
    {"Tavin Korm", 10000, 1, 0},
    {"Jessa Pruett", 10000, 1, 0},
};

/*
=============================================================================

                             RANDOM NUMBERS

=============================================================================
*/

// Recorded demos replay only while every consumer draws these same values.
static const byte rndtable[256] = {
    0,   8,   109, 220, 222, 241, 149, 107, 75,  248, 254, 140, 16,  66,  74,  21,
    211, 47,  80,  242, 154, 27,  205, 128, 161, 89,  77,  36,  95,  110, 85,  48,
    212, 140, 211, 249, 22,  79,  200, 50,  28,  188, 52,  140, 202, 120, 68,  145,
    62,  70,  184, 190, 91,  197, 152, 224, 149, 104, 25,  178, 252, 182, 202, 182,
    141, 197, 4,   81,  181, 242, 145, 42,  39,  227, 156, 198, 225, 193, 219, 93,
    122, 175, 249, 0,   175, 143, 70,  239, 46,  246, 163, 53,  163, 109, 168, 135,
    2,   235, 25,  92,  20,  145, 138, 77,  69,  166, 78,  176, 173, 212, 166, 113,
    94,  161, 41,  50,  239, 49,  111, 164, 70,  60,  2,   37,  171, 75,  136, 156,
    11,  56,  42,  146, 138, 229, 73,  146, 77,  61,  98,  196, 135, 106, 63,  197,
    195, 86,  96,  203, 113, 101, 170, 247, 181, 113, 80,  250, 108, 7,   255, 237,
    129, 226, 79,  107, 112, 166, 103, 241, 24,  223, 239, 120, 198, 58,  60,  82,
    128, 3,   184, 66,  143, 224, 145, 224, 81,  206, 163, 45,  63,  90,  168, 114,
    59,  33,  159, 95,  28,  139, 123, 98,  125, 196, 15,  70,  194, 253, 54,  14,
    109, 226, 71,  17,  161, 93,  186, 87,  244, 138, 20,  52,  123, 251, 26,  36,
    17,  46,  52,  231, 232, 76,  31,  221, 84,  37,  216, 165, 212, 106, 197, 242,
    98,  43,  39,  175, 254, 145, 190, 84,  118, 222, 187, 136, 120, 163, 236, 249,
};
// Position of the value returned last, shared by all callers, so one extra draw anywhere shifts
// every later result.
static int rndindex;

void US_InitRndT(bool randomize)
{
    // The time seed changes every 16 ms and wraps at 256: 1000 ms gives index 62. The fixed seed 0
    // makes the sequence repeatable.
    rndindex = randomize ? (int)((CLK_Ms() >> 4) & 0xFF) : 0;
}

int US_RndT(void)
{
    // Steps before reading, so after a fixed seed the first value is rndtable[1], which is 8;
    // entry 0 comes up only on the 256th call.
    rndindex = (rndindex + 1) & 0xFF;
    return rndtable[rndindex];
}

/*
=============================================================================

                             START-UP AND SHUT-DOWN

=============================================================================
*/

void US_Startup(void)
{
    // A repeated call must not seed again, as that would break into the running random sequence.
    if (US_Started)
        return;
    US_InitRndT(true);
    US_Started = true;
}

void US_Shutdown(void)
{
    US_Started = false;
}

/*
=============================================================================

                             PRINTING

=============================================================================
*/

// Calls line(part, endsInBreak) for each part of s split at line breaks; a
// last part without a break is passed only when it is not empty.
template <typename LineFunc> static void ForEachLine(const char *s, LineFunc line)
{
    // "ab\ncd" gives ("ab", true) and then ("cd", false), while "ab\n" gives one call only. Two
    // breaks in a row pass an empty part, so blank lines reach the callback.
    char part[256];
    while (*s) {
        const char *end = strchr(s, '\n');
        size_t len = end ? (size_t)(end - s) : strlen(s);
        // A line longer than the screen could ever show is cut, never overflowed.
        size_t copy = len < sizeof(part) - 1 ? len : sizeof(part) - 1;
        memcpy(part, s, copy);
        part[copy] = 0;
        line(part, end != NULL);
        // Advances by the full length, not the copied one, so the tail of a cut line is dropped
        // instead of turning up as another line.
        s += len + (end ? 1 : 0);
    }
}

void US_Print(const char *s)
{
    ForEachLine(s, [](const char *part, bool endsInBreak) {
        word w, h;
        USL_MeasureString(part, &w, &h);
        px = PrintX;
        py = PrintY;
        USL_DrawString(part);
        // A break returns to the window's left edge one text height down; without one, the next
        // US_Print goes on right behind this text.
        if (endsInBreak) {
            PrintY += h;
            PrintX = WindowX;
        } else
            PrintX += w;
    });
}

void US_PrintUnsigned(unsigned long n)
{
    // The longest 64-bit value takes 20 characters, sign included, so 32 bytes are enough.
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%lu", n);
    US_Print(buffer);
}

void US_PrintSigned(long n)
{
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%ld", n);
    US_Print(buffer);
}

void USL_PrintInCenter(const char *s, Rect r)
{
    word w, h;
    USL_MeasureString(s, &w, &h);
    word rw = (word)(r.lr_x - r.ul_x), rh = (word)(r.lr_y - r.ul_y);
    // Half of the spare room goes before the text: a left edge of 10, a width of 100 and a text 40
    // wide give px = 10 + 30 = 40. The print position is left alone.
    px = r.ul_x + (word)(rw - w) / 2;
    py = r.ul_y + (word)(rh - h) / 2;
    USL_DrawString(s);
}

// Centres in both directions and treats the string as one piece, without splitting it at line
// breaks.
void US_PrintCentered(const char *s)
{
    Rect r;
    r.ul_x = WindowX;
    r.ul_y = WindowY;
    r.lr_x = r.ul_x + WindowW;
    r.lr_y = r.ul_y + WindowH;
    USL_PrintInCenter(s, r);
}

void US_CPrintLine(const char *s)
{
    word w, h;
    USL_MeasureString(s, &w, &h);
    // Checked before the subtraction below, which needs a text no wider than the window. PrintX is
    // not used or changed here, only PrintY moves.
    if (w > WindowW)
        Quit("US_CPrintLine() - String exceeds width");
    px = WindowX + ((WindowW - w) / 2);
    py = PrintY;
    USL_DrawString(s);
    PrintY += h;
}

void US_CPrint(const char *s)
{
    // The break flag is ignored: each part ends its line, so "a" and "a\n" both move PrintY down
    // once.
    ForEachLine(s, [](const char *part, bool) { US_CPrintLine(part); });
}

/*
=============================================================================

                             WINDOWS

=============================================================================
*/

void US_ClearWindow(void)
{
    VWB_Bar(WindowX, WindowY, WindowW, WindowH, 15);
    PrintX = WindowX;
    PrintY = WindowY;
}

// Arguments count 8-pixel tiles and describe the inside of the window. The frame lies one tile
// outside it, so x and y must be at least 1 to keep the frame's top and left on the screen. With x
// = 1 and w = 10 the inside runs from pixel 8 to 87, and the side tiles stand at 0 and 88.
void US_DrawWindow(word x, word y, word w, word h)
{
    WindowX = x * 8;
    WindowY = y * 8;
    WindowW = w * 8;
    WindowH = h * 8;
    US_ClearWindow();

    int sx = WindowX - 8, sy = WindowY - 8;
    int ex = WindowX + WindowW, ey = WindowY + WindowH;
    VWB_DrawTile8(sx, sy, 0);
    VWB_DrawTile8(sx, ey, 5);
    // Covers the edge between the corners: for an inside from 8 to 87 the last tile goes to 80,
    // ten tiles in all.
    for (int i = WindowX; i <= ex - 8; i += 8) {
        VWB_DrawTile8(i, sy, 1);
        VWB_DrawTile8(i, ey, 6);
    }
    VWB_DrawTile8(ex, sy, 2);
    VWB_DrawTile8(ex, ey, 7);
    for (int i = WindowY; i <= ey - 8; i += 8) {
        VWB_DrawTile8(sx, i, 3);
        VWB_DrawTile8(ex, i, 4);
    }
}

/*
=============================================================================

                              LINE INPUT

=============================================================================
*/

// The letters the stick steps through, space first.
static const char USL_Letters[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ.,-!?0123456789";
// Leaves out the terminating zero, so that rotation can never land on it.
constexpr int USL_NUMLETTERS = (int)sizeof(USL_Letters) - 1;

static char USL_RotateChar(char ch, int step)
{
    // A zero needs its own test because strchr would find the string's terminator. Characters not
    // in the list, such as lower-case letters, count as the space at index 0.
    const char *at = ch ? strchr(USL_Letters, ch) : NULL;
    int i = at ? (int)(at - USL_Letters) : 0;
    // Adding the count first keeps the remainder from going negative: from space, step -1 gives
    // 41, the '9'.
    i = (i + step + USL_NUMLETTERS) % USL_NUMLETTERS;
    return USL_Letters[i];
}

// Draws the cursor glyph and erases it again on the next call.
static void USL_XORICursor(int x, int y, const char *s, int cursor)
{
    // Flips on every call and outlives US_LineInput, so calls must come in pairs with the same
    // text and cursor; an odd one would swap drawing and erasing from then on.
    static bool status;
    char buf[128];
    memcpy(buf, s, (size_t)cursor);
    buf[cursor] = 0;
    word w, h;
    USL_MeasureString(buf, &w, &h);
    px = x + w - 1;
    py = y;
    status = !status;
    if (status)
        USL_DrawString("\x80");
    else {
        const byte temp = fontcolor;
        fontcolor = backcolor;
        USL_DrawString("\x80");
        fontcolor = temp;
    }
}

// Whether one more character fits the limits (measured before adding it).
static bool USL_RoomFor(const char *s, int maxchars, int maxwidth)
{
    const int len = (int)strlen(s);
    // 127 characters plus the terminator fill the caller's 128-byte buffer.
    if (len >= 127 || len >= maxchars)
        return false;
    // A maxwidth of 0 means no width limit. Otherwise the final text may pass the limit by part of
    // its last character.
    if (maxwidth) {
        word w, h;
        USL_MeasureString(s, &w, &h);
        if (w >= maxwidth)
            return false;
    }
    return true;
}

// Returns true with the text in buf, or false with buf untouched. The default is copied first, so
// def may point to buf itself. It is not shortened to maxchars, so buf needs room for the longer
// of the two plus the terminator.
bool US_LineInput(int x, int y, char *buf, const char *def, bool escok, int maxchars, int maxwidth)
{
    char s[128], olds[128];
    if (def)
        snprintf(s, sizeof s, "%s", def);
    else
        s[0] = 0;
    olds[0] = 0;
    int cursor = (int)strlen(s);
    bool cursormoved = true, redraw = true, cursorvis = false;
    bool done = false, result = false;

    LastScan = 0;
    LastASCII = 0;
    // Starting from no direction makes one already held on entry act in the first pass.
    int lastdir = dir_None;
    uint32_t curtime = CLK_Tics();
    uint32_t lasttime = curtime;
    uint32_t lastdirtime = curtime, lastdirmovetime = curtime;
    uint32_t lastbuttontime = curtime + 17; // the buttons wait 35 tics at first

    CursorInfo ci;
    while (!done) {
        ReadAnyControl(&ci);
        // Must come before any edit, since the glyph's place is worked out from the text and
        // cursor it was drawn with.
        if (cursorvis)
            USL_XORICursor(x, y, s, cursor);

        const ScanCode sc = LastScan;
        LastScan = 0;
        const char c = LastASCII;
        LastASCII = 0;
        curtime = CLK_Tics();

        bool taken = false;
        bool act = false;
        // A new direction acts at once; a held one repeats after 18 tics and then every 9.
        if (ci.dir != lastdir) {
            lastdir = ci.dir;
            lastdirtime = lastdirmovetime = curtime;
            act = true;
        } else if (curtime - lastdirtime >= 18 && curtime - lastdirmovetime >= 9) {
            lastdirmovetime = curtime;
            act = true;
        }
        if (act) {
            const int len = (int)strlen(s);
            switch (ci.dir) {
            case dir_North:
            case dir_South: {
                const int step = ci.dir == dir_North ? 1 : -1;
                // Inside the text the character is changed in place. At the end a new one is
                // added, starting from space: north gives 'A', south gives '9'.
                if (cursor < len) {
                    s[cursor] = USL_RotateChar(s[cursor], step);
                    redraw = taken = true;
                } else if (USL_RoomFor(s, maxchars, maxwidth)) {
                    s[cursor] = USL_RotateChar(' ', step);
                    s[cursor + 1] = 0;
                    redraw = taken = true;
                }
                break;
            }
            case dir_East:
                if (cursor < len) {
                    cursor++;
                    cursormoved = taken = true;
                } else if (cursor < 127 && USL_RoomFor(s, maxchars, maxwidth)) {
                    s[cursor] = ' ';
                    s[cursor + 1] = 0;
                    cursor++;
                    redraw = cursormoved = taken = true;
                }
                break;
            case dir_West:
                if (cursor) {
                    // Moving left off a trailing space removes it, which takes back the spaces
                    // that moving right adds at the end.
                    if (s[cursor] == ' ' && !s[cursor + 1]) {
                        s[cursor] = 0;
                        redraw = true;
                    }
                    cursor--;
                    cursormoved = true;
                }
                // Set even at the left end: taken skips the key switch below, so a key read in the
                // same pass is dropped.
                taken = true;
                break;
            default:
                break;
            }
        }

        // Signed: the button time starts in the future.
        if ((int32_t)(curtime - lastbuttontime) >= 18) {
            if (ci.button0) {
                strcpy(buf, s);
                done = result = true;
                taken = true;
            } else if (ci.button1 && escok) {
                done = true;
                result = false;
                taken = true;
            } else if (ci.button2) {
                if (cursor) {
                    memmove(s + cursor - 1, s + cursor, strlen(s + cursor) + 1);
                    cursor--;
                    redraw = cursormoved = true;
                }
                // Spaces out repeated deletes while the button is held, one per 18 tics.
                lastbuttontime = curtime;
                taken = true;
            }
        }

        if (!taken && !done) {
            const int len = (int)strlen(s);
            switch (sc) {
            case SDLK_RETURN:
                strcpy(buf, s);
                done = result = true;
                break;
            case SDLK_ESCAPE:
                if (escok) {
                    done = true;
                    result = false;
                }
                break;
            case SDLK_BACKSPACE:
                if (cursor) {
                    // The extra byte carries the terminator along with the tail.
                    memmove(s + cursor - 1, s + cursor, strlen(s + cursor) + 1);
                    cursor--;
                    redraw = cursormoved = true;
                }
                break;
            case SDLK_DELETE:
                if (s[cursor]) {
                    memmove(s + cursor, s + cursor + 1, strlen(s + cursor + 1) + 1);
                    redraw = true;
                }
                break;
            case SDLK_LEFT:
                if (cursor) {
                    cursor--;
                    cursormoved = true;
                }
                break;
            case SDLK_RIGHT:
                if (s[cursor]) {
                    cursor++;
                    cursormoved = true;
                }
                break;
            case SDLK_HOME:
                cursor = 0;
                cursormoved = true;
                break;
            case SDLK_END:
                cursor = len;
                cursormoved = true;
                break;
            // Listed so that these keys do not reach the default case and insert a character.
            case SDLK_UP:
            case SDLK_DOWN:
            case SDLK_KP5:
            case SDLK_INSERT:
            case SDLK_PAGEUP:
            case SDLK_PAGEDOWN:
                break;
            default:
                // The cast matters because isprint is undefined for negative char values.
                if (c && isprint((unsigned char)c) && len <= 126 && USL_RoomFor(s, maxchars, maxwidth)) {
                    // Opens a gap, terminator included: putting 'C' into "ABD" at cursor 2 moves
                    // two bytes, 'D' and the zero.
                    memmove(s + cursor + 1, s + cursor, (size_t)(len - cursor + 1));
                    s[cursor] = c;
                    cursor++;
                    redraw = cursormoved = true;
                }
                break;
            }
        }

        // Overdraws the previous text in the background colour before drawing the new one;
        // otherwise the remains of a longer text would stay visible.
        if (redraw) {
            px = x;
            py = y;
            const byte temp = fontcolor;
            fontcolor = backcolor;
            USL_DrawString(olds);
            fontcolor = temp;
            strcpy(olds, s);
            px = x;
            py = y;
            USL_DrawString(s);
            redraw = false;
        }

        if (cursormoved) {
            cursorvis = false;
            // Backdating by 70 tics passes the 35-tic test just below, so the cursor shows at once
            // after a move instead of waiting for its next blink.
            lasttime = curtime - 70;
            cursormoved = false;
        }
        if (curtime - lasttime > 35) {
            lasttime = curtime;
            cursorvis = !cursorvis;
        } else
            CLK_Sleep(5);
        if (cursorvis)
            USL_XORICursor(x, y, s, cursor);

        VH_UpdateScreen();
    }

    // The last pass may have left the cursor drawn; this erases it and completes the pair that the
    // glyph's toggle needs.
    if (cursorvis)
        USL_XORICursor(x, y, s, cursor);
    VH_UpdateScreen();
    IN_ClearKeysDown();
    return result;
}
