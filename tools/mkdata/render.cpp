// Top-down pictures of the levels as BMP files, to look at what was built.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "build.h"

namespace mk {

namespace {

// Draws two kinds of picture for viewing the built data: maps from above, and article pages. For a
// map, each tile becomes an 8 x 8 cell whose ground colour comes from plane 0 and whose marker
// comes from plane 1. For an article, the text with its ^ commands is laid out on a 320 x 200
// screen of palette indices, which WriteScreen turns into colours page by page. Both paths
// assemble the BMP in memory, with rows bottom-up and bytes in blue, green, red order, and pass it
// to WriteFile.
struct Rgb { uint8_t r, g, b; };

Rgb TileColour(uint16_t a)
{
    // These codes are tested ahead of the general wall test, so their own colours win over the
    // themes.
    if (a == 21 || a == 22) return {255, 220, 0};
    if (a == 23 || a == 24) return {120, 120, 160};
    if (IsWallCode(a)) {
        static const Rgb themes[] = {{90, 90, 90}, {60, 70, 130}, {110, 80, 50}, {130, 60, 50}, {80, 90, 100},
                                     {100, 80, 60}, {100, 50, 120}, {170, 170, 170}, {50, 50, 60}};
        // Two neighbouring codes share a theme, and the nine themes repeat: 1 and 2 use the first,
        // and so do 19 and 20.
        return themes[(a - 1) / 2 % 9];
    }
    if (IsDoorCode(a)) {
        // Door codes come in pairs per lock, so 92 and 93 both give lock 1. The odd or even half
        // of the pair sets the direction in WriteMapPicture.
        int lock = (a - 90) / 2;
        return lock == 1 ? Rgb{230, 190, 20} : lock == 2 ? Rgb{200, 200, 230} : lock == 5 ? Rgb{60, 160, 60} : Rgb{40, 200, 200};
    }
    if (a == 107) return {120, 255, 255};
    if (a == 106) return {230, 210, 210};
    return {235, 230, 215};
}

// Also reports through big whether the marker is 6 or 4 pixels wide. The tests run from special
// codes to broad ranges, so their order matters. Code 0 gets a colour too, which the caller
// ignores.
Rgb ObjectColour(Game g, uint16_t b, bool* big)
{
    *big = true;
    if (b >= 19 && b <= 22) return {0, 200, 0};
    if (b == 98) return {255, 120, 0};
    if (b == 99) return {255, 255, 255};
    if (b >= 90 && b <= 97) { *big = false; return {0, 0, 255}; }
    if (b >= 23 && b <= 74) {
        *big = false;
        bool pickup = (b >= 43 && b <= 57) || b == 29 || b == 61 || b == 71 || (g == Game::Second && (b == 72 || b == 74));
        if (g == Game::Second && b == 71) pickup = false;
        return pickup ? Rgb{240, 200, 0} : Rgb{130, 90, 40};
    }
    // Must come before the range tests below, or a first-game code such as 160 would be coloured
    // as an ordinary difficulty 2 object.
    bool boss = g == Game::First ? (b == 160 || b == 178 || b == 179 || b == 196 || b == 197 || b == 214 || b == 215 ||
                                    (b >= 224 && b <= 227))
                                 : (b == 106 || b == 107 || b == 125 || b == 142 || b == 143 || b == 161);
    if (boss) return {220, 0, 220};
    if (b == 124) return {120, 0, 0};
    if (b >= 180) return {255, 120, 120};   // hardest difficulty
    if (b >= 144) return {230, 60, 60};     // difficulty 2 and up
    return {180, 0, 0};
}

} // namespace

bool WriteMapPicture(const std::string& path, Game game, const MapPlanes& m)
{
    const int S = 8, W = 64 * S, H = 64 * S;
    // A row is 512 * 3 = 1536 bytes, a multiple of 4, so the row padding that BMP demands is not
    // needed.
    Bytes px((size_t)W * H * 3);
    auto set = [&](int x, int y, Rgb c) {
        size_t o = ((size_t)(H - 1 - y) * W + x) * 3;
        px[o] = c.b; px[o + 1] = c.g; px[o + 2] = c.r;
    };
    for (int ty = 0; ty < 64; ty++)
        for (int tx = 0; tx < 64; tx++) {
            uint16_t a = m.plane[0][ty * 64 + tx], b = m.plane[1][ty * 64 + tx];
            Rgb c = TileColour(a);
            bool big;
            Rgb o = ObjectColour(game, b, &big);
            for (int y = 0; y < S; y++)
                for (int x = 0; x < S; x++) {
                    Rgb v = c;
                    // Floor colour covers all but a two-pixel strip in the middle, upright for
                    // even door codes and level for odd ones.
                    if (IsDoorCode(a) && ((a % 2 == 0) ? (x < 3 || x > 4) : (y < 3 || y > 4))) v = {235, 230, 215};
                    if (IsAreaCode(a) && (x == 0 || y == 0)) v = {215, 210, 195};
                    // Painted after the ground so that the marker covers it; the facing tick below
                    // then covers the marker.
                    if (b && (big ? (x >= 1 && x <= 6 && y >= 1 && y <= 6) : (x >= 2 && x <= 5 && y >= 2 && y <= 5))) v = o;
                    if (b >= 19 && b <= 22) {   // a tick for the facing
                        int d = b - 19;          // north, east, south, west
                        if ((d == 0 && y < 2 && x >= 3 && x <= 4) || (d == 1 && x > 5 && y >= 3 && y <= 4) ||
                            (d == 2 && y > 5 && x >= 3 && x <= 4) || (d == 3 && x < 2 && y >= 3 && y <= 4))
                            v = {0, 90, 0};
                    }
                    set(tx * S + x, ty * S + y, v);
                }
        }
    Bytes f = {'B', 'M'};
    auto p32 = [&](uint32_t v) { for (int k = 0; k < 4; k++) f.push_back((v >> (8 * k)) & 0xFF); };
    auto p16 = [&](uint32_t v) { for (int k = 0; k < 2; k++) f.push_back((v >> (8 * k)) & 0xFF); };
    // Pixels start at byte 54, after the 14-byte file header and the 40-byte info header. The
    // positive height in the next line declares bottom-up rows, matching the flip in set.
    p32(54 + (uint32_t)px.size()); p32(0); p32(54);
    p32(40); p32(W); p32(H); p16(1); p16(24); p32(0); p32((uint32_t)px.size()); p32(2835); p32(2835); p32(0); p32(0);
    f.insert(f.end(), px.begin(), px.end());
    return WriteFile(path, f);
}

} // namespace mk

namespace mk {

namespace {

// A 320 x 200 screen of palette indices written as a BMP.
bool WriteScreen(const std::string& path, Game game, const Bytes& scr, int w, int h)
{
    const uint8_t(&pal)[256][3] = GamePalette(game);
    // No row padding is added, so w * 3 must be a multiple of 4; 320 gives 960.
    Bytes px((size_t)w * h * 3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint8_t* c = pal[scr[y * w + x]];
            size_t o = ((size_t)(h - 1 - y) * w + x) * 3;
            // Scales palette levels from 0..63 to 0..255: 63 becomes 255 and 32 becomes 129.
            px[o] = c[2] * 255 / 63; px[o + 1] = c[1] * 255 / 63; px[o + 2] = c[0] * 255 / 63;
        }
    Bytes f = {'B', 'M'};
    auto p32 = [&](uint32_t v) { for (int k = 0; k < 4; k++) f.push_back((v >> (8 * k)) & 0xFF); };
    auto p16 = [&](uint32_t v) { for (int k = 0; k < 2; k++) f.push_back((v >> (8 * k)) & 0xFF); };
    p32(54 + (uint32_t)px.size()); p32(0); p32(54);
    p32(40); p32(w); p32(h); p16(1); p16(24); p32(0); p32((uint32_t)px.size()); p32(2835); p32(2835); p32(0); p32(0);
    f.insert(f.end(), px.begin(), px.end());
    return WriteFile(path, f);
}

} // namespace

// Lays an article out page by page the way the pager does and writes each
// page as path + "_page<n>.bmp".
bool WriteArticlePictures(const std::string& path, const SetData& d, int chunk)
{
    const Game game = SetGame(d.set);
    const Bytes& font = d.graphics[1].data;
    const Bytes& pt = d.graphics[0].data;
    const std::string t(d.graphics[chunk].data.begin(), d.graphics[chunk].data.end());
    auto u16 = [](const Bytes& b, size_t at) { return (int)(b[at] | b[at + 1] << 8); };
    Bytes scr(64000);
    auto pic = [&](int n, int x, int y) {
        // Chunk 0 holds a width and height pair for each picture, starting with chunk 3, so
        // picture 17 is at byte 56. The pixel lookup below undoes the layout made by Planar.
        int w = u16(pt, (n - 3) * 4), h = u16(pt, (n - 3) * 4 + 2), q = w / 4;
        const Bytes& p = d.graphics[n].data;
        for (int yy = 0; yy < h; yy++)
            for (int xx = 0; xx < w; xx++)
                if (x + xx < 320 && y + yy < 200)
                    scr[(y + yy) * 320 + x + xx] = p[(size_t)(xx % 4) * q * h + (size_t)yy * q + xx / 4];
    };
    const int height = u16(font, 0);
    int colour = 0, px = 16, py = 16, row = 0, page = 0;
    // Text margins for each of the 15 rows, since a picture narrows only the rows beside it.
    int left[15], right[15];
    auto text = [&](const std::string& s) {
        for (unsigned char c : s) {
            // Reads the tables laid down by FontChunk; a missing glyph has width 0 and so neither
            // draws nor advances.
            int w = font[514 + c], loc = u16(font, 2 + 2 * c);
            for (int r = 0; r < height; r++)
                for (int k = 0; k < w; k++)
                    if (font[loc + r * w + k] && px + k < 320 && py + r < 200) scr[(py + r) * 320 + px + k] = (uint8_t)colour;
            px += w;
        }
    };
    auto width = [&](const std::string& s) { int w = 0; for (unsigned char c : s) w += font[514 + c]; return w; };
    // Skips to the next digit, so any separator works and a minus sign is ignored. At the end of
    // the text it returns 0.
    auto num = [&](size_t& q) {
        while (q < t.size() && !isdigit((unsigned char)t[q])) q++;
        int v = 0;
        while (q < t.size() && isdigit((unsigned char)t[q])) v = v * 10 + (t[q++] - '0');
        return v;
    };
    auto eol = [&](size_t& q) { while (q < t.size() && t[q] != '\n') q++; if (q < t.size()) q++; };
    int pages = 0;
    // Pages are counted beforehand because the first footer already shows the total.
    for (size_t k = 0; k + 1 < t.size(); k++) if (t[k] == '^' && toupper(t[k + 1]) == 'P') pages++;
    size_t p = 0;
    bool done = false;
    while (!done) {
        while (p < t.size() && (unsigned char)t[p] <= 32) p++;
        if (p + 1 >= t.size() || toupper(t[p + 1]) != 'P') break;
        eol(p);
        std::fill(scr.begin(), scr.end(), 17);
        pic(17, 0, 0); pic(18, 0, 8); pic(19, 312, 8); pic(20, 8, 176);
        for (int r = 0; r < 15; r++) { left[r] = 16; right[r] = 304; }
        px = 16; py = 16; row = 0; colour = 0;
        bool full = false;
        while (p < t.size()) {
            char c = t[p];
            if (c == '^') {
                char cmd = (char)toupper((unsigned char)t[p + 1]);
                // The command is left unread, so that the outer loop finds the next ^P at p.
                if (cmd == 'P' || cmd == 'E') { done = cmd == 'E'; break; }
                p += 2;
                if (cmd == ';') eol(p);
                else if (cmd == '>') px = 160;
                else if (cmd == 'C') {
                    auto hex = [](char h) { return isdigit((unsigned char)h) ? h - '0' : toupper(h) - 'A' + 10; };
                    // Two hex digits give the palette index: ^C4F is 4 * 16 + 15 = 79.
                    colour = (hex(t[p]) * 16 + hex(t[p + 1])) & 0xFF;
                    p += 2;
                } else if (cmd == 'B') {
                    int y = num(p), x = num(p), w = num(p), h = num(p);
                    for (int yy = y; yy < y + h && yy < 200; yy++)
                        for (int xx = x; xx < x + w && xx < 320; xx++) scr[yy * 320 + xx] = 17;
                    eol(p);
                } else if (cmd == 'G' || cmd == 'T') {
                    // The numbers come in the order y, x, picture, and x is rounded down to a
                    // multiple of 8, so 45 becomes 40.
                    int y = num(p), x = num(p) & ~7, n = num(p);
                    if (cmd == 'T') num(p);
                    eol(p);
                    pic(n, x, y);
                    if (cmd == 'G') {
                        int w = u16(pt, (n - 3) * 4), h = u16(pt, (n - 3) * 4 + 2);
                        // Row r starts at 16 + 10 * r, so a picture at y 40 with height 48 affects
                        // rows 2 to 7. If its middle lies right of 160 it pulls in the right
                        // margin, otherwise it pushes out the left one, with a gap of 8 pixels.
                        for (int r = std::max(0, (y - 16) / 10); r <= std::min(14, (y + h - 16) / 10); r++) {
                            if (x + w / 2 > 160) right[r] = x - 8;
                            else left[r] = x + w + 8;
                        }
                        if (px < left[row]) px = left[row];
                    }
                } else if (cmd == 'L') {
                    int y = num(p), x = num(p);
                    // Snaps y to the row grid: 69 gives row 5 and py 66.
                    row = (y - 16) / 10; py = 16 + 10 * row; px = x;
                    eol(p);
                }
                continue;
            }
            if (c == '\t') { px = (px + 8) & ~7; p++; continue; }
            if ((unsigned char)c <= 32) {
                p++;
                if (c == '\n') { if (++row == 15) { full = true; break; } px = left[row]; py += 10; }
                continue;
            }
            // A word runs up to the next blank or control character, so a ^ inside it is drawn as
            // text, not obeyed.
            size_t q = p;
            while (q < t.size() && (unsigned char)t[q] > 32) q++;
            std::string word = t.substr(p, q - p);
            p = q;
            // Loops because the next row may be narrowed by a picture as well. A word too wide for
            // every remaining row fills the page.
            while (px + width(word) > right[row]) {
                if (++row == 15) { full = true; break; }
                px = left[row]; py += 10;
            }
            if (full) break;
            text(word);
            while (p < t.size() && t[p] == ' ') { px += 7; p++; }
        }
        // Text beyond the last row is dropped, not carried over to another page.
        if (full) while (p + 1 < t.size() && !(t[p] == '^' && (toupper(t[p + 1]) == 'P' || toupper(t[p + 1]) == 'E'))) p++;
        page++;
        colour = 79;
        px = 213; py = 183;
        text("pg " + std::to_string(page) + " of " + std::to_string(pages));
        if (!WriteScreen(path + "_page" + std::to_string(page) + ".bmp", game, scr, 320, 200)) return false;
        // A page that ran full never read its closing command, so an ^E reached by the skip above
        // has to be noticed here.
        if (p + 1 < t.size() && toupper(t[p + 1]) == 'E') done = true;
    }
    return true;
}

} // namespace mk
