// The two proportional fonts: a plain 10-row font for general text and a
// bold 13-row font for the menus, both from the same letter forms.
#include "art_common.h"

#include <cstring>

namespace mk {

namespace {

struct GlyphDef {
    char ch;
    const char *rows;
};

const GlyphDef kGlyphs[] = {
#include "art_glyphs.inc"
};

// Narrow digits for the high-score table's level column.
const char *const kAltDigits[10] = {
    ".##./#..#/#.##/##.#/#..#/#..#/.##.", ".#../##../.#../.#../.#../.#../###.",
    ".##./#..#/...#/..#./.#../#.../####", "###./...#/...#/.##./...#/...#/###.",
    "..#./.##./#.#./####/..#./..#./..#.", "####/#.../###./...#/...#/#..#/.##.",
    ".##./#.../#.../###./#..#/#..#/.##.", "####/...#/..#./..#./.#../.#../.#..",
    ".##./#..#/#..#/.##./#..#/#..#/.##.", ".##./#..#/#..#/.###/...#/...#/.##.",
};

// Split "row/row/..." into rows.
std::vector<std::string> Rows(const char *s)
{
    std::vector<std::string> r;
    std::string cur;
    for (; *s; s++) {
        if (*s == '/') { r.push_back(cur); cur.clear(); }
        else cur += *s;
    }
    r.push_back(cur);
    return r;
}

bool InkAt(const std::vector<std::string> &rows, int x, int y)
{
    if (y < 0 || y >= (int)rows.size()) return false;
    if (x < 0 || x >= (int)rows[y].size()) return false;
    return rows[y][x] == '#';
}

// Source row (0..8) for each destination row of the bold font's 9 cap rows
// plus 2 descender rows: rows 1 and 5 are doubled, keeping all bars one row.
const int kBoldRowMap[11] = {0, 1, 1, 2, 3, 4, 5, 5, 6, 7, 8};

void PutGlyph(Font &f, int ch, const std::vector<std::string> &rows, bool bold)
{
    int srcw = 0;
    for (auto &r : rows) srcw = std::max(srcw, (int)r.size());
    int gw = srcw + (bold ? 1 : 0); // bold smears one column right
    int w = gw + 1;                 // one column of spacing
    f.width[ch] = (uint8_t)w;
    f.glyph[ch].assign(w * f.height, 0);
    int top = 1;
    int nrows = bold ? 11 : 9;
    for (int dy = 0; dy < nrows; dy++) {
        int sy = bold ? kBoldRowMap[dy] : dy;
        for (int x = 0; x < gw; x++) {
            bool ink = InkAt(rows, x, sy) || (bold && InkAt(rows, x - 1, sy));
            if (ink && top + dy < f.height) f.glyph[ch][(top + dy) * w + x] = 1;
        }
    }
}

Font MakeFont(bool bold)
{
    Font f;
    f.height = bold ? 13 : 10;
    for (const GlyphDef &g : kGlyphs) PutGlyph(f, (uint8_t)g.ch, Rows(g.rows), bold);
    // Line-editor cursor: a thin bar over the full letter height.
    f.width[128] = 1;
    f.glyph[128].assign(f.height, 0);
    for (int y = 1; y < f.height - 1; y++) f.glyph[128][y] = 1;
    for (int d = 0; d < 10; d++) PutGlyph(f, 129 + d, Rows(kAltDigits[d]), bold);
    return f;
}

const Font &CachedFont(int n)
{
    static const Font plain = MakeFont(false), bold = MakeFont(true);
    return n ? bold : plain;
}

} // namespace

Font ArtFont(Game game, int chunk)
{
    return CachedFont(chunk == 2 ? 1 : 0);
}

int TextWidth(const std::string &s, int font, int scale)
{
    const Font &f = CachedFont(font);
    int w = 0;
    for (unsigned char c : s) w += f.width[c] * scale;
    return w;
}

int DrawText(Canvas &c, int x, int y, const std::string &s, int font, uint8_t colour, int scale, int shadow)
{
    const Font &f = CachedFont(font);
    int x0 = x;
    for (unsigned char ch : s) {
        int w = f.width[ch];
        for (int gy = 0; gy < f.height; gy++)
            for (int gx = 0; gx < w; gx++)
                if (f.glyph[ch][gy * w + gx]) {
                    if (shadow >= 0) c.Fill(x + gx * scale + 1, y + gy * scale + 1, scale, scale, (uint8_t)shadow);
                }
        for (int gy = 0; gy < f.height; gy++)
            for (int gx = 0; gx < w; gx++)
                if (f.glyph[ch][gy * w + gx]) c.Fill(x + gx * scale, y + gy * scale, scale, scale, colour);
        x += w * scale;
    }
    return x - x0;
}

int DrawTextCentered(Canvas &c, int cx, int y, const std::string &s, int font, uint8_t colour, int scale,
                     int shadow)
{
    return DrawText(c, cx - TextWidth(s, font, scale) / 2, y, s, font, colour, scale, shadow);
}

} // namespace mk
