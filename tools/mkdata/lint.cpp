// Linters: what each map, sprite, article, demo and picture must satisfy for
// the engine to play it without ending the program.
#include <cstdarg>
#include <cstdio>
#include <set>

#include "build.h"

namespace mk {

namespace {

// Returns from the enclosing function with the formatted message, so a linter reports only the
// first failure it meets; an empty string means the data passed. The do/while wrapper makes it a
// single statement, which lets it stand as the body of an unbraced if or for, as several loops
// below do. It cannot serve inside a lambda that must report to its caller.
#define FAIL_IF(cond, ...) do { if (cond) return Fmt(__VA_ARGS__); } while (0)


// The games differ in five codes: 38, 67, 71 and 73 block only in the second, 63 only in the
// first. The remaining members of the set block in both.
bool BlockingStatic(Game g, uint16_t c)
{
    static const std::set<int> first = {24, 25, 26, 28, 30, 31, 33, 34, 35, 36, 39, 40, 41, 45,
                                        58, 59, 60, 62, 63, 68, 69};
    if (g == Game::First) return first.count(c) != 0;
    if (c == 38 || c == 67 || c == 71 || c == 73) return true;
    if (c == 63) return false;
    return first.count(c) != 0;
}
// Code 74 falls in this range only for the second game.
bool Static(Game g, uint16_t c) { return c >= 23 && c <= (g == Game::First ? 71 : 74); }

// Enemy spawn codes: standing (dir = code - base) and patrolling.
const int kStandBases[] = {108, 116, 126, 216, 144, 152, 162, 234, 180, 188, 198, 252};
// Each base stands for four consecutive codes, one per direction in the order of kDx and kDy, so
// neighbouring bases must stay at least four apart.
const int kPatrolBases[] = {112, 120, 130, 138, 220, 148, 156, 166, 174, 238, 184, 192, 202, 210, 256};
// Gives the direction as an index into kDx and kDy, or -1 when the code does not patrol. Code 122
// falls under base 120 and gives 2, west.
int PatrolDir(uint16_t c)
{
    for (int b : kPatrolBases) if (c >= b && c < b + 4) return c - b;
    return -1;
}
bool Standing(uint16_t c)
{
    for (int b : kStandBases) if (c >= b && c < b + 4) return true;
    return false;
}
// These ranges lie in neither base table, so ValidObject refuses them; the test only makes the
// message in LintMap more telling.
bool StandingDog(uint16_t c) { return (c >= 134 && c <= 137) || (c >= 170 && c <= 173) || (c >= 206 && c <= 209); }

// Code 0, an empty tile, is valid too. Codes shared by both games are accepted first, then those
// that only one game knows, so a code such as 99 passes for the first game and fails for the
// second.
bool ValidObject(Game g, uint16_t c)
{
    if (c == 0 || (c >= 19 && c <= 22) || Static(g, c) || (c >= 90 && c <= 98) || c == 124) return true;
    if (Standing(c) || PatrolDir(c) >= 0) return true;
    if (g == Game::First)
        return c == 99 || c == 160 || c == 178 || c == 179 || c == 196 || c == 197 || c == 214 || c == 215 ||
               (c >= 224 && c <= 227);
    return c == 106 || c == 107 || c == 125 || c == 142 || c == 143 || c == 161;
}
// Counts the valid codes from 106 up, which leaves out starts, statics, turn markers and the
// push-wall marker. LintMap uses it both for the record limit and to demand something on an ambush
// tile.
bool Actor(Game g, uint16_t c)
{
    return c >= 106 && ValidObject(g, c) && !(c >= 90 && c <= 99);
}

// Patrol codes and turn markers both index these tables, so the order is part of the map format.
// North is -1 because y grows southward.
const int kDx[4] = {1, 0, -1, 0}, kDy[4] = {0, -1, 0, 1};   // east, north, west, south

} // namespace

// Checks each tile with its neighbours first, then the totals, and last searches from the player
// start. The late steps rest on the early ones: the search needs the single start that the totals
// have established.
std::string LintMap(Game game, int mapnum, const MapPlanes& m)
{
    const auto& p0 = m.plane[0];
    const auto& p1 = m.plane[1];
    // Must come first, because the code below indexes both planes up to 4095 without asking again.
    FAIL_IF(p0.size() != 4096 || p1.size() != 4096, "planes are not 64 x 64");
    // Outside the map plane 0 reads as wall and plane 1 as empty, so the neighbour checks below
    // can step over the edge without bounds tests of their own.
    auto t0 = [&](int x, int y) -> uint16_t { return (x < 0 || y < 0 || x > 63 || y > 63) ? 1 : p0[y * 64 + x]; };
    auto t1 = [&](int x, int y) -> uint16_t { return (x < 0 || y < 0 || x > 63 || y > 63) ? 0 : p1[y * 64 + x]; };
    // Doors are not floor here; checks that let something pass through a door ask IsDoorCode
    // besides.
    auto floor = [&](int x, int y) { uint16_t c = t0(x, y); return IsAreaCode(c) || c == 106; };
    auto walkable = [&](int x, int y) { return floor(x, y) && !BlockingStatic(game, t1(x, y)); };

    int doors = 0, statics = 0, actors = 0, starts = 0, switches = 0;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            uint16_t a = t0(x, y), b = t1(x, y);
            bool edge = x == 0 || y == 0 || x == 63 || y == 63;
            FAIL_IF(edge && !IsWallCode(a), "tile (%d,%d): the border must be wall, holds %u", x, y, a);
            FAIL_IF(!(IsWallCode(a) || IsDoorCode(a) || a == 106 || IsAreaCode(a)),
                    "tile (%d,%d): plane-0 code %u is neither wall 1..63, door, ambush nor area", x, y, a);
            FAIL_IF(!ValidObject(game, b), "tile (%d,%d): plane-1 code %u spawns nothing%s", x, y, b,
                    StandingDog(b) ? " (standing dog)" : "");
            if (b == 98) {
                // Tile 21 is the elevator switch, so it is refused as a push-wall, as it is for
                // door frames below.
                FAIL_IF(!IsWallCode(a) || a == 21, "tile (%d,%d): push-wall marker not on a plain wall", x, y);
                bool ok = false;
                // One direction is enough. For a marker at (10,5) and east, (9,5) must be floor to
                // push from and (11,5) must be floor with no object on it to receive the wall.
                for (int d = 0; d < 4; d++)
                    ok |= floor(x - kDx[d], y - kDy[d]) && floor(x + kDx[d], y + kDy[d]) &&
                          t1(x + kDx[d], y + kDy[d]) == 0;
                FAIL_IF(!ok, "push-wall (%d,%d): no free tile behind it facing a floor tile", x, y);
            } else if (b) {
                // The push-wall marker is handled above because it is the one object that belongs
                // on a wall.
                FAIL_IF(!floor(x, y), "tile (%d,%d): object %u not on a floor tile", x, y, b);
            }
            if (b >= 19 && b <= 22) starts++;
            if (Static(game, b)) statics++;
            if (Actor(game, b)) actors++;
            if (IsDoorCode(a)) {
                doors++;
                // Even codes are vertical doors and odd ones horizontal, and each lock takes one
                // code of both kinds. Codes 94 and 95 both give lock 2, while 96 to 99 give the
                // refused locks 3 and 4.
                bool vertical = a % 2 == 0;
                int lock = (a - (vertical ? 90 : 91)) / 2;
                FAIL_IF(lock == 3 || lock == 4, "door (%d,%d): lock %d needs a key no map can give", x, y, lock);
                // A vertical door has its frame to the north and south and its passage to the east
                // and west. Swapping fx and fy therefore turns the frame direction into the
                // passage direction.
                int fx = vertical ? 0 : 1, fy = vertical ? 1 : 0;   // frame direction
                for (int s = -1; s <= 1; s += 2) {
                    uint16_t f = t0(x + fx * s, y + fy * s);
                    FAIL_IF(!IsWallCode(f) || f == 21, "door (%d,%d): frame tile (%d,%d) is %u, not a plain wall", x, y,
                            x + fx * s, y + fy * s, f);
                    uint16_t o = t0(x + fy * s, y + fx * s);
                    // Asks for a real area code instead of using floor, which would also let an
                    // ambush tile through.
                    FAIL_IF(!IsAreaCode(o), "door (%d,%d): passage tile (%d,%d) holds %u, not an area", x, y,
                            x + fy * s, y + fx * s, o);
                }
            }
            if (a == 21) {
                switches++;
                // Only east and west count, which matches how the reachability search below looks
                // for a switch.
                FAIL_IF(!floor(x - 1, y) && !floor(x + 1, y), "switch (%d,%d): no floor east or west of it", x, y);
            }
            if (a == 106) {
                bool ok = false;
                // Looks at the four straight neighbours; a diagonal one does not help.
                for (int d = 0; d < 4; d++) ok |= IsAreaCode(t0(x + kDx[d], y + kDy[d]));
                FAIL_IF(!ok, "ambush tile (%d,%d): no neighbour with an area code", x, y);
                FAIL_IF(!Actor(game, b), "ambush tile (%d,%d): no actor on it", x, y);
            }
            if (a == 107) {
                // The secret exit's floor: must lead to a switch through 107 tiles.
                std::set<int> seen;
                std::vector<int> st{y * 64 + x};
                bool ok = false;
                // Depth-first search over connected 107 tiles, stopping at the first with a switch
                // to its east or west. The set skips tiles already visited, which ends the search
                // in a closed area.
                while (!st.empty() && !ok) {
                    int t = st.back(); st.pop_back();
                    if (!seen.insert(t).second) continue;
                    int tx = t % 64, ty = t / 64;
                    ok = t0(tx - 1, ty) == 21 || t0(tx + 1, ty) == 21;
                    for (int d = 0; d < 4; d++)
                        if (t0(tx + kDx[d], ty + kDy[d]) == 107) st.push_back((ty + kDy[d]) * 64 + tx + kDx[d]);
                }
                FAIL_IF(!ok, "tile (%d,%d): area code 107 (the secret exit) away from any elevator switch", x, y);
            }
            if (b == 99) {
                FAIL_IF(game == Game::Second, "tile (%d,%d): victory tile in the second game ends nothing", x, y);
                // Together with the loop below this demands a free column of eight tiles, counting
                // the victory tile: one to the south and six to the north.
                FAIL_IF(!walkable(x, y + 1), "victory tile (%d,%d): the tile south of it must be free", x, y);
                for (int k = 1; k <= 6; k++)
                    FAIL_IF(!walkable(x, y - k), "victory tile (%d,%d): tile %d north of it is not free", x, y, k);
            }
            // These four codes need the whole 3 x 3 block around them walkable, their own tile
            // included.
            bool deathCam = game == Game::First && (b == 196 || b == 215 || b == 179 || b == 178);
            if (deathCam)
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++)
                        FAIL_IF(!walkable(x + dx, y + dy), "boss (%d,%d): the death camera needs open floor around it", x, y);
            int pd = PatrolDir(b);
            if (pd >= 0) {
                // Walk the route: every step must find floor or a door.
                int px = x + kDx[pd], py = y + kDy[pd], dir = pd;
                // The first tile must be walkable, so a patrol may not start right in front of a
                // door, though later steps may pass through one.
                FAIL_IF(!walkable(px, py), "patrol (%d,%d): the tile ahead is not free", x, y);
                std::set<int> seen;
                for (int step = 0; step < 8192; step++) {
                    uint16_t mk = t1(px, py);
                    // Markers are read before the loop test so that the recorded state holds the
                    // new heading. The even codes 90, 92, 94 and 96 turn to east, north, west and
                    // south.
                    if (mk >= 90 && mk <= 97) {
                        FAIL_IF(mk % 2, "patrol (%d,%d): diagonal turn marker at (%d,%d)", x, y, px, py);
                        dir = (mk - 90) / 2;
                    }
                    // The key joins tile and heading: (10,5) going north is (5 * 64 + 10) * 4 + 1
                    // = 1321. Crossing a tile in another direction is thus a new state, and only a
                    // true repeat ends the walk.
                    if (!seen.insert((py * 64 + px) * 4 + dir).second) break;   // a closed loop
                    int nx = px + kDx[dir], ny = py + kDy[dir];
                    FAIL_IF(!(walkable(nx, ny) || IsDoorCode(t0(nx, ny))),
                            "patrol (%d,%d): walks into a wall at (%d,%d)", x, y, nx, ny);
                    px = nx; py = ny;
                }
            }
        }
    FAIL_IF(starts != 1, "%d player starts, exactly one needed", starts);
    FAIL_IF(doors > 64, "%d doors, at most 64", doors);
    FAIL_IF(statics > 399, "%d statics, at most 399", statics);
    FAIL_IF(actors > 100, "%d actors leave too few free records (150 in all)", actors);

    // The exit must be reachable from the start through floor and doors.
    int sx = -1, sy = -1;
    // Exactly one start has been counted above, so sx and sy are set when the loop ends.
    for (int k = 0; k < 4096; k++) if (p1[k] >= 19 && p1[k] <= 22) { sx = k % 64; sy = k / 64; }
    std::vector<uint8_t> seen(4096, 0);
    std::vector<int> st{sy * 64 + sx};
    bool exit = false;
    while (!st.empty()) {
        int t = st.back(); st.pop_back();
        if (seen[t]) continue;
        seen[t] = 1;
        int tx = t % 64, ty = t / 64;
        // A switch reached from a 107 tile is the secret exit and does not count, so the map still
        // needs an ordinary one.
        if ((t0(tx - 1, ty) == 21 || t0(tx + 1, ty) == 21) && t0(tx, ty) != 107) exit = true;
        if (game == Game::First && t1(tx, ty) == 99) exit = true;
        for (int d = 0; d < 4; d++) {
            int nx = tx + kDx[d], ny = ty + kDy[d];
            if (nx < 0 || ny < 0 || nx > 63 || ny > 63) continue;
            // Push-walls open the way for the search too.
            if (walkable(nx, ny) || IsDoorCode(t0(nx, ny)) || t1(nx, ny) == 98) st.push_back(ny * 64 + nx);
        }
    }
    for (int k = 0; k < 4096; k++) {
        uint16_t b = p1[k];
        // Turn markers and push-wall markers are exempt because nobody has to reach them. Blocking
        // statics are exempt because the search does not enter their tiles, so they would look
        // unreachable even in an open room.
        if (b && b != 98 && !(b >= 90 && b <= 97) && !seen[k] && !BlockingStatic(game, b))
            return Fmt("object %u at (%d,%d) cannot be reached from the player start", b, k % 64, k / 64);
    }
    bool ending = false;   // maps won by a boss need no switch
    // These codes excuse a missing switch by being on the map at all. In the second game that
    // holds only for code 107 on map 20, where the next check but one forbids switches.
    for (uint16_t b : p1)
        ending |= game == Game::First ? (b == 178 || b == 196 || b == 215 || b == 179)
                                      : (b == 107 && mapnum == 20);
    FAIL_IF(!exit && !ending, "no elevator switch reachable from the player start");
    FAIL_IF(game == Game::Second && mapnum == 20 && switches, "map 20 must not have an exit switch");
    return "";
}

// Compares the surroundings of each code 74 on maps 0 to 19 with the same coordinates on map 20. A
// tile that is floor on the first map must be floor on map 20 too. Planes that are present must
// hold 4096 entries, as LintMap demands.
std::string LintSpecialItemSpots(const std::vector<MapPlanes>& maps)
{
    if (maps.size() < 21 || maps[20].plane[0].empty()) return "map 20 missing: the special item leads there";
    const auto& f = maps[20].plane[0];
    // Same rule as floor in LintMap, except that tiles outside the map are simply no floor.
    auto floor = [](const std::vector<uint16_t>& p, int x, int y) {
        if (x < 0 || y < 0 || x > 63 || y > 63) return false;
        return IsAreaCode(p[y * 64 + x]) || p[y * 64 + x] == 106;
    };
    for (int m = 0; m < 20; m++) {
        if (maps[m].plane[0].empty()) continue;
        for (int k = 0; k < 4096; k++) {
            if (maps[m].plane[1][k] != 74) continue;
            int x = k % 64, y = k / 64;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    FAIL_IF(floor(maps[m].plane[0], x + dx, y + dy) && !floor(f, x + dx, y + dy),
                            "map %d: the special item at (%d,%d) can be taken from (%d,%d), which is no floor on map 20",
                            m, x, y, x + dx, y + dy);
        }
    }
    return "";
}

// A page starts with its first and last column, then one 16-bit offset per column. Each offset
// leads to a list of six-byte posts holding end row, pixel base and start row, closed by an end of
// zero.
std::string LintSprite(const Bytes& page)
{
    FAIL_IF(page.size() < 6, "page of %zu bytes is too short", page.size());
    int first = U16(page, 0), last = U16(page, 2);
    // A first column beyond the last means no columns at all, which passes as an empty sprite.
    if (first > last) return "";
    FAIL_IF(last > 63, "last column %d above 63", last);
    // Columns 10 to 12 need 4 + 2 * 3 = 10 bytes before the first post can begin.
    FAIL_IF(4 + 2 * (size_t)(last - first + 1) > page.size(), "column offsets run past the page");
    for (int c = first; c <= last; c++) {
        size_t at = U16(page, 4 + 2 * (c - first));
        for (int posts = 0;; posts++) {
            // Only two bytes are asked for here, since the closing zero may be the last word of
            // the page; the full six are checked once a post is known to follow.
            FAIL_IF(at + 2 > page.size(), "column %d: post list runs past the page", c);
            int end = U16(page, at);
            if (end == 0) break;
            FAIL_IF(at + 6 > page.size(), "column %d: post runs past the page", c);
            // The base is signed because it is added to the row number to find a pixel. With base
            // -10, start 40 and end 60, the post covers rows 20 to 29 and reads bytes 10 to 19.
            int base = (int16_t)U16(page, at + 2), start = U16(page, at + 4);
            // Rows are stored doubled, so both must be even and 128 stands for the bottom edge,
            // row 64.
            FAIL_IF(end % 2 || start % 2 || start >= end || end > 128, "column %d: post rows %d..%d invalid", c,
                    start / 2, end / 2);
            FAIL_IF(base + start / 2 < 0 || (size_t)(base + end / 2) > page.size(),
                    "column %d: post pixels outside the page", c);
            FAIL_IF(posts > 64, "column %d: endless post list", c);
            at += 6;
        }
    }
    return "";
}

// Lays the article out as pages of 15 rows, tracking a cursor of row and px against margins kept
// per row. Pictures narrow the margins, words wrap within them, and whatever does not fit is
// reported with its page.
std::string LintText(const std::string& t, const Bytes& font0, const std::vector<GrChunk>& gr, const Bytes& pictable)
{
    size_t p = 0;
    while (p < t.size() && (uint8_t)t[p] <= 32) p++;
    FAIL_IF(t.compare(p, 2, "^P") != 0 && t.compare(p, 2, "^p") != 0, "not headed with ^P");
    size_t e = t.find("^E");
    if (e == std::string::npos) e = t.find("^e");
    FAIL_IF(e == std::string::npos || e > 30000, "no ^E within 30000 bytes");
    const int height = (int16_t)U16(font0, 0);
    auto width = [&](unsigned char c) { return (int)font0[514 + c]; };
    // Skips to the next digit and reads a decimal number, moving q past it, so any separator will
    // do. It stops at the end mark and gives 0 if no digit is left.
    auto num = [&](size_t& q) {
        while (q < e && !(t[q] >= '0' && t[q] <= '9')) q++;
        int v = 0;
        while (q < e && t[q] >= '0' && t[q] <= '9') v = v * 10 + (t[q++] - '0');
        return v;
    };
    auto restOfLine = [&](size_t& q) { while (q < e && t[q] != '\n') q++; if (q < e) q++; };
    // The margins have no values until newPage runs. The header check guarantees that a ^P is the
    // first thing the loop meets, so they are set before any word or picture uses them.
    int left[15], right[15], row = 0, px = 16, page = 0;
    auto newPage = [&]() { for (int r = 0; r < 15; r++) { left[r] = 16; right[r] = 304; } row = 0; px = 16; page++; };
    // On failure row is already 15, outside the margin arrays. Callers must then return or be
    // followed by a new page or the end of the text.
    auto newLine = [&]() -> bool { row++; if (row >= 15) return false; px = left[row]; return true; };
    auto picture = [&](int y, int x, int pic, bool margins, std::string* err) {
        if (pic < 3 || pic >= 3 + (int)pictable.size() / 4 || !gr[pic].present) {
            *err = Fmt("page %d: picture %d is not present", page, pic);
            return;
        }
        int w = (int16_t)U16(pictable, (pic - 3) * 4), h = (int16_t)U16(pictable, (pic - 3) * 4 + 2);
        // Pictures start on multiples of 8, so x = 13 is placed, and checked, at 8.
        x &= ~7;
        if (x < 8 || y < 8 || x + w > 312 || y + h > 176) {
            *err = Fmt("page %d: picture %d at (%d,%d) leaves the page frame", page, pic, x, y);
            return;
        }
        if (!margins) return;
        // Rows are 10 pixels high and begin at y = 16. A picture at y = 40 with height 48 touches
        // rows 2 to 7.
        int r0 = std::max(0, (y - 16) / 10), r1 = std::min(14, (y + h - 16) / 10);
        for (int r = r0; r <= r1; r++) {
            // The picture's centre decides which side the text gives up. With x = 200 and width 96
            // the centre is 248, so the right margin becomes 192; with x = 16 it is 64, so the
            // left margin becomes 120.
            if (x + w / 2 > 160) right[r] = x - 8;
            else left[r] = x + w + 8;
        }
        // The picture may have been placed on the current row, so the cursor has to move clear of
        // it.
        if (px < left[row]) px = left[row];
    };
    std::string err;
    for (; p < e;) {
        char c = t[p];
        if (c == '^') {
            char cmd = (char)toupper((unsigned char)t[p + 1]);
            p += 2;
            switch (cmd) {
            case 'P': newPage(); restOfLine(p); break;
            case ';': restOfLine(p); break;
            case '>': px = 160; break;
            case 'C': p += 2; break;
            case 'B': { num(p); num(p); num(p); num(p); restOfLine(p); break; }
            // The numbers are read into separate variables because each num call advances p. As
            // direct arguments of picture their order of evaluation would not be fixed.
            case 'G': { int y = num(p), x = num(p), pic = num(p); picture(y, x, pic, true, &err); restOfLine(p); break; }
            case 'T': { int y = num(p), x = num(p), pic = num(p); num(p); picture(y, x, pic, false, &err); restOfLine(p); break; }
            // Turns y into a row, so y = 66 gives row 5, and refuses to move up over rows already
            // written. The upper bound is tested before the row is used as an index.
            case 'L': { int y = num(p), x = num(p); FAIL_IF((y - 16) / 10 < row, "page %d: ^L back to row %d over text already on row %d", page, (y - 16) / 10, row); row = (y - 16) / 10; px = x; FAIL_IF(row < 0 || row > 14, "page %d: ^L to row %d", page, row); restOfLine(p); break; }
            default: break;
            }
            // The picture lambda cannot return from LintText itself, so it leaves its message in
            // err for this line to pass on.
            if (!err.empty()) return err;
            continue;
        }
        // A line break after the last row is allowed when a new page or the end follows at once.
        if (c == '\n') { p++; FAIL_IF(!newLine() && p < e && t.compare(p, 2, "^P") && t.compare(p, 2, "^E"), "page %d: more than 15 lines", page); continue; }
        if (c == ' ') { px += 7; p++; continue; }
        // Moves to the next multiple of 8 and by at least one pixel: 16 and 17 both go to 24.
        if (c == '\t') { px = (px + 8) & ~7; p++; continue; }
        size_t q = p;
        int w = 0;
        // A word runs over every character above 32, carets included.
        while (q < e && (unsigned char)t[q] > 32) {
            FAIL_IF(t[q] == '^' && q > p, "page %d: caret inside a word is printed as text (\"%s\")", page,
                    t.substr(p, 12).c_str());
            // A width of zero in the font marks a character without a glyph.
            FAIL_IF(width((unsigned char)t[q]) == 0, "page %d: character %d has no glyph in font 0", page, (unsigned char)t[q]);
            w += width((unsigned char)t[q]);
            q++;
        }
        FAIL_IF(q - p >= 80, "page %d: word of %zu characters (limit 79)", page, q - p);
        // Spaces and tabs do not wrap; only a word that overruns the right margin starts a new
        // row. The test is then repeated, because the new row may be narrowed by a picture.
        if (px + w > right[row]) FAIL_IF(!newLine(), "page %d: more than 15 lines (at \"%s\")", page, t.substr(p, q - p).c_str());
        FAIL_IF(px + w > right[row], "page %d: word \"%s\" wider than its row", page, t.substr(p, q - p).c_str());
        px += w;
        p = q;
    }
    // Rows are 10 pixels apart, so taller glyphs would run into the next row.
    FAIL_IF(height > 10, "font 0 too tall for the pager");
    return "";
}

// A demo is a level byte, a 16-bit length, a zero byte and then three bytes per frame.
std::string LintDemo(const Bytes& d, const std::vector<MapPlanes>& maps, Game game)
{
    FAIL_IF(d.size() < 4, "shorter than its header");
    // The length is stored low byte first and includes the header. A demo of 100 frames has 304
    // bytes, stored as 0x30, 0x01.
    size_t len = d[1] | d[2] << 8;
    FAIL_IF(len != d.size(), "stored length %zu, chunk holds %zu", len, d.size());
    FAIL_IF((len - 4) % 3, "length %zu is not 4 + 3 per frame", len);
    FAIL_IF(d[3] != 0, "byte 3 must be 0");
    // 8185 bytes are the header and 2727 frames.
    FAIL_IF(len > 8185, "longer than a recording can be");
    // Playback keeps episode 0 and takes the level byte as its map, which
    // loads level episode * 10 + map: any level of the set.
    int level = (int8_t)d[0];
    int top = game == Game::First ? 59 : 20;
    FAIL_IF(level < 0 || level > top || (size_t)level >= maps.size() || maps[level].plane[0].empty(),
            "level byte %d names no map of the set", level);
    return "";
}

std::string LintPicturePlacement(Game game, const Bytes& pt)
{
    // A row covers pictures from to to, both included. The maximum is an upper bound unless its
    // exact flag is set, when it becomes the required size: {95, 95, 320, 40, false, true} allows
    // any width up to 320 but only height 40.
    struct Limit { int from, to, maxw, maxh; bool exactW, exactH; };
    static const Limit first[] = {
        {17, 17, 320, 8, false, false}, {18, 18, 312, 192, false, false}, {19, 19, 8, 192, false, false},
        {20, 20, 312, 24, false, false}, {21, 21, 240, 52, false, false}, {22, 23, 24, 16, false, false},
        {24, 25, 248, 13, false, false}, {26, 28, 224, 17, false, false}, {29, 29, 208, 16, false, false},
        {30, 33, 38, 50, false, false}, {35, 36, 36, 37, false, false}, {37, 37, 240, 81, false, false},
        {38, 38, 240, 48, false, false}, {39, 40, 264, 50, false, false}, {41, 46, 56, 26, false, false},
        {48, 48, 80, 136, false, false}, {49, 49, 160, 8, false, false}, {50, 50, 288, 8, false, false},
        {51, 51, 96, 8, false, false}, {52, 52, 96, 96, false, false}, {93, 93, 96, 96, false, false},
        {53, 92, 16, 16, false, false}, {94, 94, 312, 196, false, false}, {95, 95, 320, 40, false, true},
        {96, 96, 320, 200, true, true}, {97, 97, 104, 90, false, false}, {98, 98, 320, 200, true, true},
        {99, 99, 272, 68, false, false}, {100, 103, 64, 32, false, false}, {104, 106, 16, 16, false, false},
        {107, 117, 8, 24, true, false}, {118, 141, 32, 36, false, false}, {142, 142, 192, 136, false, false},
        {143, 143, 224, 48, false, false}, {3, 16, 304, 168, false, false}};
    static const Limit second[] = {
        {3, 3, 320, 200, true, true}, {4, 4, 208, 16, false, false}, {5, 6, 24, 16, false, false},
        {7, 8, 248, 13, false, false}, {16, 16, 240, 52, false, false}, {17, 19, 224, 17, false, false},
        {20, 20, 248, 132, false, false}, {21, 24, 38, 50, false, false}, {25, 26, 36, 37, false, false},
        {27, 28, 264, 50, false, false}, {29, 29, 320, 68, false, false}, {31, 31, 96, 96, false, false},
        {72, 72, 96, 96, false, false}, {32, 71, 16, 16, false, false}, {74, 74, 320, 80, true, true},
        {75, 75, 320, 120, true, true}, {76, 76, 320, 40, false, true}, {77, 77, 104, 90, false, false},
        {78, 78, 320, 200, true, true}, {79, 82, 64, 32, false, false}, {83, 85, 16, 16, false, false},
        {86, 96, 8, 24, true, false}, {97, 125, 32, 36, false, false}, {126, 126, 192, 136, false, false},
        {127, 127, 224, 48, false, false}};
    // Picture numbers start at 3 while the size table starts at 0, with four bytes per picture.
    // The table must therefore reach picture 143 for the first game and 127 for the second.
    auto size = [&](int c, int& w, int& h) { w = (int16_t)U16(pt, (c - 3) * 4); h = (int16_t)U16(pt, (c - 3) * 4 + 2); };
    const Limit* tab = game == Game::First ? first : second;
    size_t n = game == Game::First ? sizeof first / sizeof *first : sizeof second / sizeof *second;
    for (size_t k = 0; k < n; k++)
        for (int c = tab[k].from; c <= tab[k].to; c++) {
            int w, h;
            size(c, w, h);
            FAIL_IF(w > tab[k].maxw || h > tab[k].maxh, "picture %d: %d x %d does not fit where it is drawn (at most %d x %d)",
                    c, w, h, tab[k].maxw, tab[k].maxh);
            FAIL_IF((tab[k].exactW && w != tab[k].maxw) || (tab[k].exactH && h != tab[k].maxh),
                    "picture %d: %d x %d, its place needs %s %d", c, w, h, tab[k].exactH ? "height" : "width",
                    tab[k].exactH ? tab[k].maxh : tab[k].maxw);
        }
    int fw, fh, gw, gh;
    // The limits above only bound each face by 96 x 96, so this pair needs its own comparison for
    // equal size.
    if (game == Game::First) { size(52, fw, fh); size(93, gw, gh); }
    else { size(31, fw, fh); size(72, gw, gh); }
    FAIL_IF(fw != gw || fh != gh, "the two intermission faces differ in size");
    return "";
}

} // namespace mk
