// The sign-on picture, painted at compile time from a few shapes and a small
// 5 x 7 letter set, so that it lives in the program's data like any table.
#include "signon.h"

namespace {

constexpr byte BACKCOLOR = 157;   // deep blue; the sign-on prompt reuses it
constexpr byte FRAMECOLOR = 165;  // gold
constexpr byte FRAMEINNER = 59;   // orange line inside the frame
constexpr byte PANELCOLOR = 0;    // the plain boxes the indicator bars light
constexpr byte PANELEDGE = 8;
constexpr byte LABELCOLOR = 7;
constexpr byte SUBTITLECOLOR = 15;
constexpr byte SHADOWCOLOR = 0;
constexpr byte MAZEWALL = 119;
constexpr byte MAZEFLOOR = 158;

struct Picture {
    byte px[SIGNONWIDTH * SIGNONHEIGHT];
};

struct Glyph {
    char c;
    byte rows[7]; // five columns, bit 4 leftmost
};

constexpr Glyph kLetters[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
};

constexpr const byte *FindGlyph(char c)
{
    for (const Glyph &g : kLetters)
        if (g.c == c)
            return g.rows;
    return nullptr; // blank
}

constexpr void Fill(Picture &p, int x, int y, int w, int h, byte color)
{
    for (int row = y; row < y + h; row++)
        for (int col = x; col < x + w; col++)
            if (row >= 0 && row < SIGNONHEIGHT && col >= 0 && col < SIGNONWIDTH)
                p.px[row * SIGNONWIDTH + col] = color;
}

constexpr void Frame(Picture &p, int x, int y, int w, int h, int thick, byte color)
{
    Fill(p, x, y, w, thick, color);
    Fill(p, x, y + h - thick, w, thick, color);
    Fill(p, x, y, thick, h, color);
    Fill(p, x + w - thick, y, thick, h, color);
}

constexpr int TextWidth(const char *s, int scale)
{
    int n = 0;
    while (s[n])
        n++;
    return n ? (n * 6 - 1) * scale : 0;
}

// Letters of scale x scale blocks; with a first colour below the last, the
// rows run through the colours between them as a vertical gradient.
constexpr void Text(Picture &p, int x, int y, const char *s, int scale, byte color, byte lastcolor)
{
    for (; *s; s++, x += 6 * scale) {
        const byte *rows = FindGlyph(*s);
        if (!rows)
            continue;
        for (int r = 0; r < 7; r++) {
            byte c = lastcolor > color ? (byte)(color + (lastcolor - color) * r / 6) : color;
            for (int col = 0; col < 5; col++)
                if (rows[r] & (0x10 >> col))
                    Fill(p, x + col * scale, y + r * scale, scale, scale, c);
        }
    }
}

constexpr void CenteredText(Picture &p, int y, const char *s, int scale, byte color, byte lastcolor)
{
    Text(p, (SIGNONWIDTH - TextWidth(s, scale)) / 2, y, s, scale, color, lastcolor);
}

// A little maze seen from above: '#' wall cells of 4 x 4 pixels.
constexpr const char *kMaze[] = {
    "#############",
    "#.....#.....#",
    "#.###.#.###.#",
    "#.#.....#...#",
    "#.#.#####.#.#",
    "#...#...#.#.#",
    "###.#.#.#.#.#",
    "#.....#...#.#",
    "#.#########.#",
    "#...........#",
    "#############",
};

constexpr Picture BuildSignon()
{
    Picture p{};
    Fill(p, 0, 0, SIGNONWIDTH, SIGNONHEIGHT, BACKCOLOR);

    // The frame stays above row 189: the prompt line below it is cleared to
    // the background colour.
    Frame(p, 3, 3, 314, 183, 3, FRAMECOLOR);
    Frame(p, 7, 7, 306, 175, 1, FRAMEINNER);

    Text(p, (SIGNONWIDTH - TextWidth("KORVATH", 5)) / 2 + 3, 18 + 3, "KORVATH", 5, SHADOWCOLOR, SHADOWCOLOR);
    CenteredText(p, 18, "KORVATH", 5, 64, 71);
    CenteredText(p, 60, "A MAZE ENGINE FOR HANDHELDS", 1, SUBTITLECOLOR, SUBTITLECOLOR);
    Fill(p, 24, 70, 272, 1, FRAMECOLOR);

    // Three columns of ten bars go into this panel (x 49, 89, 129; rows 91
    // to 168); it is left plain so that they read clearly.
    Fill(p, 38, 84, 110, 92, PANELCOLOR);
    Frame(p, 37, 83, 112, 94, 1, PANELEDGE);
    Text(p, 38, 75, "SYSTEM", 1, LABELCOLOR, LABELCOLOR);

    // Indicator slots, 12 x 2 at x 164, lit by the start-up when the device
    // is there.
    const char *labels[] = {"MOUSE", "JOYSTICK", "ADLIB FM", "DIGITIZED"};
    const int slots[] = {82, 105, 128, 151};
    for (int i = 0; i < 4; i++) {
        Fill(p, 162, slots[i] - 2, 16, 6, PANELCOLOR);
        Frame(p, 161, slots[i] - 3, 18, 8, 1, PANELEDGE);
        Text(p, 184, slots[i] - 2, labels[i], 1, LABELCOLOR, LABELCOLOR);
    }

    for (int r = 0; r < 11; r++)
        for (int c = 0; c < 13; c++)
            Fill(p, 254 + c * 4, 100 + r * 4, 4, 4, kMaze[r][c] == '#' ? MAZEWALL : MAZEFLOOR);
    Frame(p, 252, 98, 56, 48, 1, FRAMEINNER);

    Text(p, 306 - TextWidth("VERSION 1.7", 1), 170, "VERSION 1.7", 1, LABELCOLOR, LABELCOLOR);
    return p;
}

// Computed by the compiler; the mutable copy is what SignonScreen rearranges.
constexpr Picture kSignonPicture = BuildSignon();
Picture signonData = kSignonPicture;

} // namespace

byte *const signon = signonData.px;
