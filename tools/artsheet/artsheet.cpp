// Writes the builder's art as 8-bit BMP sheets so it can be looked at:
//   korvath-artsheet OUTDIR [hv|kvd]
#include "art_common.h"
#include "content.h"
#include "mkdata.h"

#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace mk;

namespace {

// Set once by main, before the first sheet is drawn, and only read after that. It picks the
// palette, the art and the chunk and sprite numbers that differ between the two games.
Game game = Game::First;

// Builds the whole file in memory as 54 header bytes, 1024 palette bytes and the rows. If the file
// cannot be opened, the reason goes to stderr and the caller carries on with the next sheet.
void WriteBmp(const std::string &path, const Canvas &c)
{
    // BMP rows are padded to a multiple of four bytes, so a width of 30 takes 32. The padding
    // stays zero from the vector's fill.
    int rowlen = (c.w + 3) & ~3;
    int size = 54 + 1024 + rowlen * c.h;
    std::vector<uint8_t> b(size, 0);
    // Header fields are little-endian; storing them byte by byte keeps the result independent of
    // the host's byte order.
    auto put16 = [&](int o, int v) { b[o] = v & 0xFF; b[o + 1] = (v >> 8) & 0xFF; };
    auto put32 = [&](int o, int v) { put16(o, v & 0xFFFF); put16(o + 2, (v >> 16) & 0xFFFF); };
    b[0] = 'B'; b[1] = 'M';
    // Fields not written here stay zero, which for the compression field means plain uncompressed
    // pixels. The height is positive, so readers expect the bottom row first.
    put32(2, size); put32(10, 54 + 1024); put32(14, 40); put32(18, c.w); put32(22, c.h);
    put16(26, 1); put16(28, 8); put32(34, rowlen * c.h); put32(46, 256);
    const uint8_t(&pal)[256][3] = GamePalette(game);
    for (int i = 0; i < 256; i++) {
        // Palette components are scaled from 0..63 to 0..255, so 63 becomes 255 and 32 becomes
        // 129. BMP entries run blue, green, red and a zero byte, hence the reversed indices.
        b[54 + i * 4 + 0] = pal[i][2] * 255 / 63;
        b[54 + i * 4 + 1] = pal[i][1] * 255 / 63;
        b[54 + i * 4 + 2] = pal[i][0] * 255 / 63;
    }
    // Turns the canvas upside down for the file: with a height of 200, canvas row 0 is stored as
    // file row 199.
    for (int y = 0; y < c.h; y++)
        std::memcpy(&b[54 + 1024 + (c.h - 1 - y) * rowlen], &c.px[y * c.w], c.w);
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) { std::perror(path.c_str()); return; }
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// Paints each source pixel as a block of scale by scale. No colour counts as see-through, so the
// image covers whatever lies under its rectangle.
void Blit(Canvas &dst, const Image &im, int x, int y, int scale = 1)
{
    for (int j = 0; j < im.h; j++)
        for (int i = 0; i < im.w; i++)
            dst.Fill(x + i * scale, y + j * scale, scale, scale, im.px[j * im.w + i]);
}

void Walls(const std::string &dir)
{
    // Rounds up so that a partly filled last row still gets space: nine pages would need two rows.
    int cols = 8, rows = (kWallPages + cols - 1) / cols;
    Canvas c(cols * 68, rows * 78, 0);
    for (int p = 0; p < kWallPages; p++) {
        Image im = ArtWall(game, p);
        // A cell is 68 by 78: the 64 pixel wall, a margin of 2 and room for the number below. Page
        // 10 is in column 2 of row 1, at x 138, y 80.
        int x = (p % cols) * 68 + 2, y = (p / cols) * 78 + 2;
        Blit(c, im, x, y);
        DrawText(c, x, y + 64, std::to_string(p), 0, 15);
    }
    WriteBmp(dir + "/walls.bmp", c);
}

void Sprites(const std::string &dir)
{
    int n = SpriteCount(game);
    // A sheet holds 12 by 8 sprites and is named after its first one. Sprite 100 is therefore in
    // sprites_96, at k = 4, x 274, y 2.
    for (int first = 0; first < n; first += 96) {
        Canvas c(12 * 68, 8 * 78, 0);
        for (int s = first; s < n && s < first + 96; s++) {
            Sprite sp = ArtSprite(game, s);
            int k = s - first, x = (k % 12) * 68 + 2, y = (k / 12) * 78 + 2;
            // Where the mask is clear, a checkerboard of 8 pixel squares in colours 25 and 27
            // shows through, so holes can be told from dark ink.
            for (int j = 0; j < 64; j++)
                for (int i = 0; i < 64; i++)
                    c.Set(x + i, y + j, sp.mask[j * 64 + i] ? sp.px[j * 64 + i] : ((i / 8 + j / 8) & 1 ? 27 : 25));
            DrawText(c, x, y + 64, std::to_string(s), 0, 15);
        }
        WriteBmp(dir + "/sprites_" + std::to_string(first) + ".bmp", c);
    }
}

void Pictures(const std::string &dir)
{
    int last = game == Game::First ? 143 : 127;
    // A contact sheet of all small pictures and one file per picture.
    Canvas sheet(1024, 1024, 0);
    int x = 0, y = 0, rowh = 0;
    for (int ch = 3; ch <= last; ch++) {
        // These chunks are full screens and come from ArtScreen; the other numbers in the range
        // come from ArtPicture.
        bool screen = game == Game::First ? (ch == 96 || ch == 98) : (ch == 78);
        Image im = screen ? ArtScreen(game, ch) : ArtPicture(game, ch);
        Canvas one(im.w, im.h);
        // The pixels are replaced as a whole, so they must match the size given to the canvas:
        // WriteBmp reads w bytes for each of h rows.
        one.px = im.px;
        WriteBmp(dir + "/pic_" + std::to_string(ch) + ".bmp", one);
        // Wide pictures get their own file, written just above, but no place on the contact sheet.
        if (im.w > 200) continue;
        // Pictures fill the sheet in rows, and a new row starts below the tallest picture of the
        // last one plus 12 for the labels. At x 1000 a picture 24 wide needs 1028 with its gap, so
        // it moves down.
        if (x + im.w + 4 > sheet.w) { x = 0; y += rowh + 12; rowh = 0; }
        if (y + im.h + 12 > sheet.h) break;
        Blit(sheet, im, x, y);
        DrawText(sheet, x, y + im.h, std::to_string(ch), 0, 15);
        // Narrow pictures still advance by 24, which leaves room for the number printed under
        // them.
        x += std::max(im.w, 20) + 4;
        rowh = std::max(rowh, im.h);
    }
    WriteBmp(dir + "/pictures.bmp", sheet);
}

void Fonts(const std::string &dir)
{
    Canvas c(640, 200, 41);
    std::string all;
    // These are the 95 printable ASCII characters, split below into lines of 48 and 47 so that
    // they fit the canvas.
    for (int ch = 32; ch < 127; ch++) all += (char)ch;
    for (int f = 0; f < 2; f++) {
        int y = f * 90 + 4;
        DrawText(c, 4, y, all.substr(0, 48), f, 15);
        DrawText(c, 4, y + 16, all.substr(48), f, 15);
        DrawText(c, 4, y + 32, "The quick brown fox jumps over the lazy dog. 0123456789", f, 19);
        std::string alt;
        // Codes 128 to 138 lie outside ASCII and are missing from the lines above, so they are
        // added to this sample.
        for (int d = 129; d <= 138; d++) alt += (char)d;
        DrawText(c, 4, y + 48, "New Game  Sound  Control  Load Game  Save Game  View Scores " + alt + (char)128, f, 23);
        DrawText(c, 4, y + 64, "Are you sure you want to quit? (Y/N)  BkSp PgUp \"quoted\" _", f, 71);
    }
    WriteBmp(dir + "/fonts.bmp", c);
}

void Tiles(const std::string &dir)
{
    // Tiles come as 64 bytes each, row by row. They are drawn four times enlarged, eight to a row,
    // so tile 9 starts at (32, 32).
    std::vector<uint8_t> t = ArtTiles8(game);
    Canvas c(64 * 4, 72 * 4, 0);
    for (int i = 0; i < 72; i++)
        for (int p = 0; p < 64; p++) c.Fill((i % 8) * 32 + (p % 8) * 4, (i / 8) * 32 + (p / 8) * 4, 4, 4, t[i * 64 + p]);
    WriteBmp(dir + "/tiles.bmp", c);
}

void Wav(const std::string &dir)
{
    for (int n = 0; n < DigiCount(game); n++) {
        std::vector<uint8_t> s = SoundDigitized(game, n);
        // 44 bytes of WAV header, then the samples: 8 bits, one channel, 7042 a second.
        std::vector<uint8_t> b(44 + s.size());
        auto put32 = [&](int o, uint32_t v) { for (int k = 0; k < 4; k++) b[o + k] = (v >> (8 * k)) & 0xFF; };
        std::memcpy(&b[0], "RIFF", 4); put32(4, 36 + s.size()); std::memcpy(&b[8], "WAVEfmt ", 8);
        // Neighbouring 16-bit fields are packed into one 32-bit write: offset 20 holds format 1
        // (PCM) and one channel, offset 32 one byte per frame and 8 bits. With one byte per sample
        // the byte rate equals the sample rate.
        put32(16, 16); put32(20, 1 | (1 << 16)); put32(24, 7042); put32(28, 7042); put32(32, 1 | (8 << 16));
        std::memcpy(&b[36], "data", 4); put32(40, s.size());
        std::memcpy(&b[44], s.data(), s.size());
        FILE *f = std::fopen((dir + "/digi_" + std::to_string(n) + ".wav").c_str(), "wb");
        if (f) { std::fwrite(b.data(), 1, b.size(), f); std::fclose(f); }
    }
}


// A small ray-cast room: walls from the map below, statics and enemies
// standing in it, the weapon over the view, the status bar under it.
void Scene(const std::string &dir)
{
    // Rows are y, columns x, and a digit is the wall code. The border must stay closed: it is what
    // stops the rays and keeps the lookup inside the array.
    static const char *map[10] = {
        "1111611111",
        "1........1",
        "2........9",
        "1........1",
        "8........5",
        "1........1",
        "7........3",
        "1........1",
        "1........1",
        "1111111111",
    };
    Canvas c(320, 200, 0);
    int vh = 160;
    for (int y = 0; y < vh / 2; y++) c.Fill(0, y, 320, 1, 29);
    for (int y = vh / 2; y < vh; y++) c.Fill(0, y, 320, 1, 25);
    float px_ = 5.0f, py = 8.5f, ang = -1.5708f; // looking north (y decreases)
    // Wall distance for each screen column, filled by the ray loop and read by the sprite loop to
    // hide what stands behind a wall.
    std::vector<float> zbuf(320);
    for (int x = 0; x < 320; x++) {
        // The view plane lies 160 units away and is 320 wide, a field of 90 degrees: column 0
        // looks 45 degrees to the left, column 160 straight ahead.
        float ra = ang + std::atan((x - 160) / 160.0f);
        float dx = std::cos(ra), dy = std::sin(ra);
        float t = 0;
        int code = 0;
        bool vert = false;
        float hx = 0, hy = 0;
        for (; t < 20; t += 0.005f) {
            hx = px_ + dx * t; hy = py + dy * t;
            int mx = (int)hx, my = (int)hy;
            // The ray stops just inside the wall cell, so the nearest cell edge tells which face
            // was hit. With fx 0.003 and fy 0.4 it is a face of constant x.
            if (map[my][mx] != '.') { code = map[my][mx] - '0'; float fx = hx - mx, fy = hy - my; vert = std::min(fx, 1 - fx) < std::min(fy, 1 - fy); break; }
        }
        // Uses the distance along the view direction, not along the ray; otherwise flat walls
        // would bulge.
        float dist = t * std::cos(ra - ang);
        zbuf[x] = dist;
        int h = (int)(160 / dist);
        float u = vert ? hy - std::floor(hy) : hx - std::floor(hx);
        // A wall code owns two pages, the even one for faces of constant y and the odd one for
        // faces of constant x: code 6 uses pages 10 and 11.
        Image w = ArtWall(game, 2 * (code - 1) + (vert ? 1 : 0));
        int tx = std::min(63, (int)(u * 64));
        for (int y = std::max(0, vh / 2 - h / 2); y < std::min(vh, vh / 2 + h / 2); y++) {
            // Measured from the unclipped top, so a near wall is cropped and not squeezed. At
            // distance 0.5, h is 320 and the top is -80, so screen row 0 shows texture row 16.
            int ty = (y - (vh / 2 - h / 2)) * 64 / h;
            c.Set(x, y, w.px[std::min(63, ty) * 64 + tx]);
        }
    }
    struct Obj { float x, y; int sprite; };
    std::vector<Obj> objs = {{2.5f, 2.5f, 5}, {7.5f, 2.5f, 9}, {3.5f, 4.5f, 50}, {6.5f, 5.0f, 138}, {4.5f, 2.0f, 296},
                             {2.0f, 6.5f, 31}, {8.0f, 6.5f, 3}, {5.5f, 6.5f, 99 + 2}, {7.0f, 3.5f, 238}, {2.5f, 4.0f, 187}};
    // The list holds first-game numbers. In the second game those from 50 up move by 4, except
    // 296, which becomes 349.
    if (game == Game::Second) for (Obj &o : objs) if (o.sprite >= 50) o.sprite = o.sprite == 296 ? 349 : o.sprite + 4;
    // Farthest first, so nearer sprites paint over those behind them. Squared distances give the
    // same order without a root.
    std::sort(objs.begin(), objs.end(), [&](const Obj &a, const Obj &b) {
        return (a.x - px_) * (a.x - px_) + (a.y - py) * (a.y - py) > (b.x - px_) * (b.x - px_) + (b.y - py) * (b.y - py); });
    for (const Obj &o : objs) {
        float rx = o.x - px_, ry = o.y - py;
        // Turns the offset into view axes: depth ahead, side to the right. The object at (5.5,
        // 6.5) is 2 ahead and 0.5 right, so it is centred near column 200 and about 80 high.
        float depth = rx * std::cos(ang) + ry * std::sin(ang), side = -rx * std::sin(ang) + ry * std::cos(ang);
        // Drops objects behind the eye and keeps the divisions below away from zero; the height
        // stays at or under 533.
        if (depth < 0.3f) continue;
        int sx = (int)(160 + side / depth * 160), h = (int)(160 / depth);
        Sprite sp = ArtSprite(game, o.sprite);
        for (int i = 0; i < h; i++) {
            int x = sx - h / 2 + i;
            if (x < 0 || x >= 320 || zbuf[x] < depth) continue;
            for (int j = 0; j < h; j++) {
                int y = vh / 2 - h / 2 + j;
                if (y < 0 || y >= vh) continue;
                // The row must be cut to a whole number before it is multiplied by 64. With h 80,
                // j 40 and i 20 this is row 32, column 16.
                int k = (j * 64 / h) * 64 + i * 64 / h;
                if (sp.mask[k]) c.Set(x, y, sp.px[k]);
            }
        }
    }
    // Drawn after the room without a depth test, so it covers walls and objects. It is stretched
    // to 160 by 160 and centred on the view.
    Sprite wp = ArtSprite(game, game == Game::First ? 422 : 407);
    for (int j = 0; j < vh; j++)
        for (int i = 0; i < vh; i++) {
            int k = (j * 64 / vh) * 64 + i * 64 / vh;
            if (wp.mask[k]) c.Set(160 - vh / 2 + i, j, wp.px[k]);
        }
    Image bar = ArtPicture(game, game == Game::First ? 95 : 76);
    Blit(c, bar, 0, 160);
    Image face = ArtPicture(game, game == Game::First ? 118 : 97);
    Blit(c, face, 136, 164);
    Image digit = ArtPicture(game, game == Game::First ? 109 : 88);
    for (int x : {168, 176, 184}) Blit(c, digit, x, 176);
    Image weapon = ArtPicture(game, game == Game::First ? 101 : 80);
    Blit(c, weapon, 256, 168);
    WriteBmp(dir + "/scene.bmp", c);
}

// The main menu as the control panel lays it out.
void Menu(const std::string &dir)
{
    bool first = game == Game::First;
    Canvas c(320, 200, first ? 41 : 0);
    if (!first) Blit(c, ArtPicture(game, 3), 0, 0);
    // The strip and line go down before the title picture, which overlaps them.
    c.Fill(0, 10, 320, first ? 24 : 22, 0);
    c.Fill(0, first ? 32 : 33, 320, 1, first ? 44 : 0);
    Blit(c, ArtPicture(game, first ? 21 : 16), 80, 0);
    uint8_t bg = first ? 45 : 157;
    c.Fill(68, 52, 178, 136, bg);
    c.Frame(68, 52, 179, 137, first ? 43 : 155);
    const char *items[] = {"New Game", "Sound", "Control", "Load Game", "Save Game", "Change View", "Read This!", "View Scores", "Back to Demo", "Quit"};
    // Item 2 is shown as the selected one; the cursor picture below uses the same index in its y,
    // so change both together. Item 4 takes the frame's colour.
    for (int i = 0; i < 10; i++) DrawText(c, 100, 55 + 13 * i, items[i], 1, i == 2 ? 19 : (i == 4 ? (first ? 43 : 155) : 23));
    Blit(c, ArtPicture(game, first ? 22 : 5), 72, 53 + 13 * 2);
    Blit(c, ArtPicture(game, first ? 29 : 4), 112, 184);
    WriteBmp(dir + "/menu.bmp", c);
}

// A view into a built level from its player start, turned four ways, with
// walls, closed doors, statics and the standing enemies.
void LevelViews(const std::string &dir, int mapnum)
{
    SetData d = BuildSetData(game == Game::First ? SetId::HV1 : SetId::KVD);
    // A missing or empty map writes no file, so main may ask for more levels than the set has.
    if (mapnum >= (int)d.maps.size() || d.maps[mapnum].plane[0].empty()) return;
    const MapPlanes &m = d.maps[mapnum];
    // Outside the 64 by 64 map everything counts as wall 1, so a ray that leaves the map stops
    // there.
    auto p0 = [&](int x, int y) { return (x < 0 || y < 0 || x > 63 || y > 63) ? 1 : (int)m.plane[0][y * 64 + x]; };
    float sx = 32, sy = 32, ang0 = 0;
    for (int i = 0; i < 4096; i++) {
        int v = m.plane[1][i];
        // Values 19 to 22 mark the start: the eye goes to the middle of the tile and each step
        // turns a quarter. 19 looks towards smaller y, 20 towards smaller x.
        if (v >= 19 && v <= 22) { sx = i % 64 + 0.5f; sy = i / 64 + 0.5f; ang0 = (v - 19) * -1.5708f - 1.5708f; }
    }
    Canvas sheet(640, 400, 0);
    for (int view = 0; view < 4; view++) {
        Canvas c(320, 200, 0);
        int vh = 160;
        c.Fill(0, 0, 320, vh / 2, 29);
        c.Fill(0, vh / 2, 320, vh / 2, 25);
        float ang = ang0 + view * 1.5708f;
        std::vector<float> zbuf(320, 1e9f);
        for (int x = 0; x < 320; x++) {
            float ra = ang + std::atan((x - 160) / 160.0f);
            float dx = std::cos(ra), dy = std::sin(ra);
            int mx = (int)sx, my = (int)sy;
            // Ray length between two grid lines of the same direction. tx and ty hold the length
            // to the next line of each kind; from x 10.5 with dx 0.5, ddx is 2 and the first tx is
            // 1.
            float ddx = std::fabs(1 / dx), ddy = std::fabs(1 / dy);
            int stx = dx < 0 ? -1 : 1, sty = dy < 0 ? -1 : 1;
            float tx = dx < 0 ? (sx - mx) * ddx : (mx + 1 - sx) * ddx;
            float ty = dy < 0 ? (sy - my) * ddy : (my + 1 - sy) * ddy;
            bool vert = false;
            int code = 0;
            float t = 0;
            for (int k = 0; k < 200; k++) {
                // Crosses whichever grid line comes first, so no cell is skipped. The last
                // crossing also tells which kind of face was hit.
                if (tx < ty) { t = tx; tx += ddx; mx += stx; vert = true; }
                else { t = ty; ty += ddy; my += sty; vert = false; }
                code = p0(mx, my);
                // Walls and doors stop the ray; other values are open floor. A door is thus drawn
                // closed, on the edge of its tile.
                if ((code >= 1 && code <= 63) || (code >= 90 && code <= 101)) break;
            }
            float hx = sx + dx * t, hy = sy + dy * t;
            // The lower limit keeps the wall height at 3200 or less.
            float dist = std::max(0.05f, t * std::cos(ra - ang));
            zbuf[x] = dist;
            int page;
            if (code >= 90) {
                // Door codes come in pairs, 90 and 91 giving lock 0, 100 and 101 giving lock 5.
                // Locks 1 to 4 share the last two wall pages.
                int lock = (code & 1) ? (code - 91) / 2 : (code - 90) / 2;
                int base = lock == 0 ? kWallPages - 8 : (lock == 5 ? kWallPages - 4 : kWallPages - 2);
                page = base + (vert ? 1 : 0);
            } else page = 2 * (code - 1) + (vert ? 1 : 0);
            // Codes up to 63 could ask for page 125, so the number is held within the pages there
            // are.
            Image w = ArtWall(game, std::max(0, std::min(kWallPages - 1, page)));
            float u = vert ? hy - std::floor(hy) : hx - std::floor(hx);
            int txi = std::min(63, (int)(u * 64));
            int h = (int)(160 / dist);
            for (int y = std::max(0, vh / 2 - h / 2); y < std::min(vh, vh / 2 + h / 2); y++)
                c.Set(x, y, w.px[std::min(63, (y - (vh / 2 - h / 2)) * 64 / std::max(1, h)) * 64 + txi]);
        }
        struct Obj { float x, y, dist; int sprite; };
        std::vector<Obj> objs;
        for (int i = 0; i < 4096; i++) {
            // Plane 1 holds the things on the map. spr stays -1 for values that none of the ranges
            // below cover, and those are skipped.
            int v = m.plane[1][i], spr = -1;
            int statics = game == Game::First ? 71 : 74;
            if (v >= 23 && v <= statics) spr = v == 71 && game == Game::First ? 28 : v - 21;
            int off = game == Game::First ? 0 : 4;
            // One standing sprite serves for all values of both ranges; the second game's enemy
            // sprites lie 4 higher.
            if ((v >= 108 && v <= 115) || (v >= 144 && v <= 151)) spr = 50 + off;
            if ((v >= 116 && v <= 123) || (v >= 152 && v <= 159)) spr = 238 + off;
            if ((v >= 126 && v <= 133) || (v >= 162 && v <= 169)) spr = 138 + off;
            if (v >= 138 && v <= 141) spr = 99 + off;
            if (v >= 216 && v <= 223) spr = 187 + off;
            if (spr < 0) continue;
            float ox = i % 64 + 0.5f, oy = i / 64 + 0.5f;
            objs.push_back({ox, oy, (ox - sx) * (ox - sx) + (oy - sy) * (oy - sy), spr});
        }
        std::sort(objs.begin(), objs.end(), [](const Obj &a, const Obj &b) { return a.dist > b.dist; });
        for (const Obj &o : objs) {
            float rx = o.x - sx, ry = o.y - sy;
            float depth = rx * std::cos(ang) + ry * std::sin(ang), side = -rx * std::sin(ang) + ry * std::cos(ang);
            if (depth < 0.3f) continue;
            int cx = (int)(160 + side / depth * 160), h = (int)(160 / depth);
            Sprite sp = ArtSprite(game, o.sprite);
            for (int i = 0; i < h; i++) {
                int x = cx - h / 2 + i;
                if (x < 0 || x >= 320 || zbuf[x] < depth) continue;
                for (int j = 0; j < h; j++) {
                    int y = vh / 2 - h / 2 + j;
                    if (y < 0 || y >= vh) continue;
                    int k = (j * 64 / h) * 64 + i * 64 / h;
                    if (sp.mask[k]) c.Set(x, y, sp.px[k]);
                }
            }
        }
        Blit(c, ArtPicture(game, game == Game::First ? 95 : 76), 0, 160);
        // The four views form a two by two sheet; view 3 starts at (320, 200).
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) sheet.Set((view % 2) * 320 + x, (view / 2) * 200 + y, c.px[y * 320 + x]);
    }
    WriteBmp(dir + "/level" + std::to_string(mapnum) + ".bmp", sheet);
}

} // namespace

int main(int argc, char **argv)
{
    // The directory must already exist, as nothing here creates it. An optional third argument
    // gives the number of levels to draw, and needs the game name before it.
    if (argc < 2) { std::fprintf(stderr, "usage: %s OUTDIR [hv|kvd]\n", argv[0]); return 1; }
    std::string dir = argv[1];
    // Must come before the calls below, which read game. Any other name leaves the first game
    // selected.
    if (argc > 2 && std::strcmp(argv[2], "kvd") == 0) game = Game::Second;
    Walls(dir);
    Sprites(dir);
    Pictures(dir);
    Fonts(dir);
    Tiles(dir);
    Wav(dir);
    Scene(dir);
    Menu(dir);
    for (int m = 0; m < (argc > 3 ? std::atoi(argv[3]) : 0); m++) LevelViews(dir, m);
    return 0;
}
