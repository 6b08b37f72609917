// The levels. Every floor is a grid of rooms (9 x 7 tiles inside) joined by
// doors, openings or merged walls, with elevator cabins, secret push-wall
// closets and victory halls built onto its outer rooms. Building them from
// rooms keeps door frames, floor areas, patrol loops and cabins right by
// construction; the map linter checks them again from the written files.
#include <cstring>

#include "build.h"

namespace mk {

namespace {

constexpr int RW = 9, RH = 7;          // room inside
constexpr int COLS = 5, ROWS = 4;
constexpr int OX = 6, OY = 12;         // top-left inside tile of room (0, 0)

// Plane-1 codes (first build unless said).
enum : uint16_t {
    P_N = 19, P_E = 20, P_S = 21, P_W = 22,
    T_E = 90, T_N = 92, T_W = 94, T_S = 96,
    PUSH = 98, VICTORY = 99,
    GUARD = 108, GUARD_P = 112, OFFICER = 116, OFFICER_P = 120, DEADGUARD = 124,
    ELITE = 126, ELITE_P = 130, DOG_P = 138,
    MUTANT = 216, MUTANT_P = 220,
    FAKEBOSS = 160, VORLAG = 178, FAT = 179, RODEVID = 196, ZIRUDO = 197,
    BOSS = 214, DEDE = 215, GHOST1 = 224,
    // second build
    K_REVENANT = 106, K_FINAL = 107, K_GUNNER = 125, K_BRUTE = 142,
    K_ROCKET = 143, K_TWIN = 161, K_AMMOBOX = 72, K_SPECIAL = 74,
};
// Direction offsets for stand/patrol codes: 0 east, 1 north, 2 west, 3 south.
enum { E = 0, N = 1, W = 2, S = 3 };
// Difficulty variants.
inline uint16_t Hard(uint16_t c) { return c >= 216 ? c + 18 : c + 36; }     // difficulty >= 2
inline uint16_t Harder(uint16_t c) { return c >= 216 ? c + 36 : c + 72; }   // difficulty >= 3

struct Room {
    bool present = false;
    uint8_t wall = 1, deco = 2;
    std::vector<uint16_t> items;    // statics on the lattice spots
    std::vector<uint16_t> actors;   // enemies and the like on the actor spots
    int player = 0;                 // player start code at the centre, 0 = none
    bool pillar = false;            // a pillar with a patrol loop around it
    int style = 0;                  // 0 plain, 1 four columns, 2 a cross of passages
    uint16_t patrol = 0;            // patrolling enemy base code (east) for the loop
    bool ambush = false;            // first actor waits in ambush
};

enum Conn : char { C_NONE = 0, C_DOOR = 'd', C_GOLD = 'g', C_SILVER = 's', C_BARS = 'x',
                   C_OPEN = 'o', C_MERGE = 'm' };

struct Cabin { int i, j; int side; bool secret; };   // side E or W
struct Closet { int i, j; int side; int row; bool blocked; std::vector<uint16_t> loot; };
struct Hall { int i, j; bool gold; };                // victory hall north of room

struct Plan {
    std::string name;
    Room room[COLS][ROWS];
    char h[COLS][ROWS] = {};   // between (i, j) and (i + 1, j)
    char v[COLS][ROWS] = {};   // between (i, j) and (i, j + 1)
    std::vector<Cabin> cabins;
    std::vector<Closet> closets;
    std::vector<Hall> halls;
};

int X0(int i) { return OX + i * (RW + 1); }
int Y0(int j) { return OY + j * (RH + 1); }

struct Grid {
    uint16_t p0[64 * 64];
    uint16_t p1[64 * 64];
    uint8_t floor[64 * 64];   // 1 floor, 2 secret-cabin floor, 3 ambush
    uint16_t& at0(int x, int y) { return p0[y * 64 + x]; }
    uint16_t& at1(int x, int y) { return p1[y * 64 + x]; }
    uint8_t& fl(int x, int y) { return floor[y * 64 + x]; }
};

// Patrol codes (all given facing east here).
bool Patrol(uint16_t c)
{
    static const uint16_t bases[] = {112, 120, 130, 138, 220, 148, 156, 166, 174, 238, 184, 192, 202, 210, 256};
    for (uint16_t b : bases) if (c >= b && c < b + 4) return true;
    return false;
}

void Floor(Grid& g, int x, int y, uint8_t kind = 1) { g.fl(x, y) = kind; g.at0(x, y) = 0; }

uint16_t DoorCode(char c, bool vertical)
{
    int lock = c == C_GOLD ? 1 : c == C_SILVER ? 2 : c == C_BARS ? 5 : 0;
    return (uint16_t)(90 + 2 * lock + (vertical ? 0 : 1));
}

// Lattice spots for statics (odd offsets) and actor spots (even offsets), in
// the order they are filled.
const int kItemSpots[][2] = {{1, 1}, {7, 1}, {1, 5}, {7, 5}, {3, 1}, {5, 1}, {3, 5}, {5, 5},
                             {1, 3}, {7, 3}, {3, 3}, {5, 3}};
const int kActorSpots[][2] = {{4, 3}, {2, 2}, {6, 4}, {6, 2}, {2, 4}, {4, 1}, {4, 5}, {2, 3}, {6, 3}};
const int kPillarItemSpots[][2] = {{0, 0}, {8, 0}, {0, 6}, {8, 6}};

// Lights over the middle of every room and a little furniture to suit its
// walls, on the lattice spots the room's own statics left free. Blocking
// pieces go only to the outer spots, never into a cross of passages.
void Furnish(Grid& g, Game game, const Room& r, int x0, int y0, uint32_t salt)
{
    struct Set { uint8_t wall; uint16_t light; std::vector<uint16_t> pieces; };
    static const Set sets[] = {
        {4, 37, {40, 41, 32, 42, 23, 65}},  {30, 37, {40, 41, 32, 42, 23, 65}},
        {6, 27, {36, 25, 26, 31, 45, 38}},  {8, 37, {24, 58, 34, 66, 67, 33}},
        {10, 37, {58, 24, 68, 39, 62}},     {12, 37, {69, 59, 64, 42, 23, 70}},
        {14, 27, {62, 39, 30, 26, 35}},     {16, 27, {30, 35, 31, 62, 26}},
        {18, 37, {64, 28, 41, 65, 70}},     {26, 27, {35, 62, 30}},
        {27, 37, {23, 70, 59, 64}},         {1, 37, {24, 31, 30, 58, 38, 35}},
    };
    const Set* set = &sets[11];
    for (const Set& s : sets) if (s.wall == r.wall || s.wall == r.deco) { set = &s; break; }
    const int lights[2][2] = {{3, 3}, {5, 3}};
    for (auto& l : lights) {
        int x = x0 + l[0], y = y0 + l[1];
        if (g.fl(x, y) && !g.at1(x, y)) g.at1(x, y) = set->light;
    }
    if (r.items.size() > 6) return;
    int pieces = 1 + (int)(salt % 3);
    for (int k = 0; k < 8 && pieces > 0; k++) {
        int x = x0 + kItemSpots[(k + salt) % 8][0], y = y0 + kItemSpots[(k + salt) % 8][1];
        if (!g.fl(x, y) || g.at1(x, y)) continue;
        uint16_t c = set->pieces[(salt / 3 + k) % set->pieces.size()];
        bool blocking = !(c == 23 || c == 27 || c == 32 || c == 37 || c == 38 || c == 42 || c == 46 ||
                          (c >= 64 && c <= 67) || c == 70) ||
                        (game == Game::Second && (c == 38 || c == 67));
        if (blocking && r.style == 2) continue;
        g.at1(x, y) = c;
        pieces--;
    }
}

MapPlanes Realise(const Plan& pl, Game game)
{
    static Grid g;
    std::memset(&g, 0, sizeof g);
    for (int k = 0; k < 64 * 64; k++) g.p0[k] = 1;

    // Rooms and their walls.
    for (int i = 0; i < COLS; i++)
        for (int j = 0; j < ROWS; j++) {
            const Room& r = pl.room[i][j];
            if (!r.present) continue;
            int x0 = X0(i), y0 = Y0(j);
            for (int x = x0 - 1; x <= x0 + RW; x++)
                for (int y = y0 - 1; y <= y0 + RH; y++) {
                    bool ring = x == x0 - 1 || x == x0 + RW || y == y0 - 1 || y == y0 + RH;
                    if (!ring) { Floor(g, x, y); continue; }
                    if (g.fl(x, y)) continue;
                    int along = (x == x0 - 1 || x == x0 + RW) ? y - y0 : x - x0;
                    bool corner = (x == x0 - 1 || x == x0 + RW) && (y == y0 - 1 || y == y0 + RH);
                    g.at0(x, y) = (!corner && (along == 1 || along == (x == x0 - 1 || x == x0 + RW ? RH : RW) - 2))
                                      ? r.deco : r.wall;
                }
            for (int y = y0; y < y0 + RH; y++)
                for (int x = x0; x < x0 + RW; x++) {
                    int dx = x - x0, dy = y - y0;
                    bool wall = (r.style == 1 && (dx == 2 || dx == RW - 3) && (dy == 2 || dy == RH - 3)) ||
                                (r.style == 2 && !(dx >= 3 && dx <= RW - 4) && !(dy >= 2 && dy <= RH - 3));
                    if (!wall) continue;
                    g.fl(x, y) = 0;
                    g.at0(x, y) = (dx + dy) % 2 ? r.deco : r.wall;
                }
            if (r.pillar)
                for (int x = x0 + 2; x <= x0 + RW - 3; x++)
                    for (int y = y0 + 2; y <= y0 + RH - 3; y++) {
                        g.fl(x, y) = 0;
                        g.at0(x, y) = (x + y) % 3 ? r.wall : r.deco;
                    }
        }

    // Connections.
    auto connect = [&](char c, int wx, int wy, bool vertical, int spanX, int spanY, int len) {
        if (c == C_NONE) return;
        if (c == C_MERGE) {
            for (int k = 0; k < len; k++) Floor(g, wx + spanX * k, wy + spanY * k);
            return;
        }
        int mx = wx + spanX * (len / 2), my = wy + spanY * (len / 2);
        if (c == C_OPEN) {
            for (int k = -1; k <= 1; k++) Floor(g, mx + spanX * k, my + spanY * k);
            return;
        }
        g.fl(mx, my) = 0;
        g.at0(mx, my) = DoorCode(c, vertical);
    };
    for (int i = 0; i < COLS; i++)
        for (int j = 0; j < ROWS; j++) {
            if (i + 1 < COLS && pl.room[i][j].present && pl.room[i + 1][j].present)
                connect(pl.h[i][j], X0(i) + RW, Y0(j), true, 0, 1, RH);
            if (j + 1 < ROWS && pl.room[i][j].present && pl.room[i][j + 1].present)
                connect(pl.v[i][j], X0(i), Y0(j) + RH, false, 1, 0, RW);
        }
    // Junction pillars inside four merged rooms.
    for (int i = 0; i + 1 < COLS; i++)
        for (int j = 0; j + 1 < ROWS; j++)
            if (pl.h[i][j] == C_MERGE && pl.h[i][j + 1] == C_MERGE &&
                pl.v[i][j] == C_MERGE && pl.v[i + 1][j] == C_MERGE)
                Floor(g, X0(i) + RW, Y0(j) + RH);

    // Elevator cabins: door, two floor tiles, the switch at the far end.
    for (const Cabin& c : pl.cabins) {
        int x0 = X0(c.i), y = Y0(c.j) + RH / 2;
        int dir = c.side == E ? 1 : -1;
        int door = c.side == E ? x0 + RW : x0 - 1;
        uint16_t cw = c.secret ? 24 : 23;
        for (int k = 1; k <= 3; k++) {
            g.at0(door + dir * k, y - 1) = cw;
            g.at0(door + dir * k, y + 1) = cw;
        }
        g.at0(door + dir * 4, y - 1) = cw;
        g.at0(door + dir * 4, y + 1) = cw;
        Floor(g, door + dir, y, c.secret ? 2 : 1);
        Floor(g, door + dir * 2, y, c.secret ? 2 : 1);
        g.at0(door + dir * 3, y) = 21;
        g.fl(door, y) = 0;
        g.at0(door, y) = DoorCode(C_DOOR, true);
        // Elevator-door walls either side of the entrance, inside the room.
        (void)cw;
    }

    // Secret closets behind push-walls.
    for (const Closet& c : pl.closets) {
        int x0 = X0(c.i), y0 = Y0(c.j);
        int dx = 0, dy = 0, px, py;
        if (c.side == E) { dx = 1; px = x0 + RW; py = y0 + c.row; }
        else if (c.side == W) { dx = -1; px = x0 - 1; py = y0 + c.row; }
        else if (c.side == S) { dy = 1; px = x0 + c.row; py = y0 + RH; }
        else { dy = -1; px = x0 + c.row; py = y0 - 1; }
        g.at0(px, py) = 25;
        g.at1(px, py) = PUSH;
        Floor(g, px + dx, py + dy);
        if (c.blocked) continue;
        Floor(g, px + 2 * dx, py + 2 * dy);
        // A side room off the first tile holds the loot.
        int sx = dy, sy = dx;   // perpendicular
        for (int k = 1; k <= 2; k++) Floor(g, px + dx + sx * k, py + dy + sy * k);
        for (int k = 1; k <= 2; k++) Floor(g, px + dx + sx * k + dx, py + dy + sy * k + dy);
        for (size_t n = 0; n < c.loot.size() && n < 4; n++) {
            int k = 1 + (int)n / 2, o = (int)n % 2;
            g.at1(px + dx + sx * k + dx * o, py + dy + sy * k + dy * o) = c.loot[n];
        }
    }

    // Victory halls: a marble corridor north of the room, behind a door.
    for (const Hall& h : pl.halls) {
        int x = X0(h.i) + RW / 2, y0 = Y0(h.j);
        g.fl(x, y0 - 1) = 0;
        g.at0(x, y0 - 1) = DoorCode(h.gold ? C_GOLD : C_DOOR, false);
        for (int y = y0 - 2; y >= y0 - 11; y--) {
            Floor(g, x, y);
            g.at0(x - 1, y) = (y % 2) ? 16 : 17;
            g.at0(x + 1, y) = (y % 2) ? 16 : 17;
        }
        g.at1(x, y0 - 3) = VICTORY;
        if (game == Game::First) g.at1(x, y0 - 11) = 0;
    }

    // Contents.
    for (int i = 0; i < COLS; i++)
        for (int j = 0; j < ROWS; j++) {
            const Room& r = pl.room[i][j];
            if (!r.present) continue;
            int x0 = X0(i), y0 = Y0(j);
            if (r.pillar) {
                for (size_t n = 0; n < r.items.size() && n < 4; n++)
                    g.at1(x0 + kPillarItemSpots[n][0], y0 + kPillarItemSpots[n][1]) = r.items[n];
                // The loop runs on the lane next to the pillar.
                int ax = x0 + 1, ay = y0 + 1, bx = x0 + RW - 2, by = y0 + RH - 2;
                g.at1(ax, ay) = T_E;
                g.at1(bx, ay) = T_S;
                g.at1(bx, by) = T_W;
                g.at1(ax, by) = T_N;
                if (r.patrol) g.at1(ax + 2, ay) = r.patrol;   // heading east
                // Further walkers join the loop in its running direction
                // (actors here are given facing east).
                const int lane[2][3] = {{bx - 2, by, W}, {bx, ay + 2, S}};
                for (size_t n = 0; n < r.actors.size() && n < 2; n++)
                    g.at1(lane[n][0], lane[n][1]) =
                        (uint16_t)(r.actors[n] + (Patrol(r.actors[n]) ? lane[n][2] : 0));
                continue;
            }
            // Statics take the free lattice spots in order.
            for (size_t n = 0, k = 0; n < r.items.size() && k < 12; k++) {
                int ix = x0 + kItemSpots[k][0], iy = y0 + kItemSpots[k][1];
                if (!g.fl(ix, iy)) continue;
                g.at1(ix, iy) = r.items[n++];
            }
            Furnish(g, game, r, x0, y0, (uint32_t)(i * 31 + j * 17 + pl.name.size() * 7 + pl.name[0]));
            size_t spot = r.player ? 1 : 0;
            if (r.player) g.at1(x0 + 4, y0 + 3) = (uint16_t)r.player;
            // Patrols walk the lane along the room's walls, turning at its
            // corners; they are given facing east and set off along the lane.
            const int ring[4][3] = {{2, 0, E}, {6, RH - 1, W}, {RW - 1, 2, S}, {0, RH - 3, N}};
            int walkers = 0;
            for (size_t n = 0; n < r.actors.size(); n++) {
                uint16_t a = r.actors[n];
                if (Patrol(a)) {
                    if (walkers == 0) {
                        g.at1(x0, y0) = T_E;
                        g.at1(x0 + RW - 1, y0) = T_S;
                        g.at1(x0 + RW - 1, y0 + RH - 1) = T_W;
                        g.at1(x0, y0 + RH - 1) = T_N;
                    }
                    if (walkers < 4) {
                        g.at1(x0 + ring[walkers][0], y0 + ring[walkers][1]) = (uint16_t)(a + ring[walkers][2]);
                        walkers++;
                    }
                    continue;
                }
                while (spot < 9 && !g.fl(x0 + kActorSpots[spot][0], y0 + kActorSpots[spot][1])) spot++;
                if (spot >= 9) continue;
                int ax = x0 + kActorSpots[spot][0], ay = y0 + kActorSpots[spot][1];
                g.at1(ax, ay) = a;
                if (n == 0 && r.ambush) g.fl(ax, ay) = 3;
                spot++;
            }
        }

    // Floor areas: one per connected floor region (doors separate them).
    int next = 1;
    static int area[64 * 64];
    for (int k = 0; k < 64 * 64; k++) area[k] = -1;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            if (!g.fl(x, y) || area[y * 64 + x] >= 0) continue;
            int a = next <= 36 ? next : 1 + (next - 1) % 36;
            next++;
            std::vector<int> stack{y * 64 + x};
            area[y * 64 + x] = a;
            while (!stack.empty()) {
                int t = stack.back();
                stack.pop_back();
                int tx = t % 64, ty = t / 64;
                const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (auto& o : d) {
                    int nx = tx + o[0], ny = ty + o[1];
                    if (nx < 0 || ny < 0 || nx > 63 || ny > 63) continue;
                    int u = ny * 64 + nx;
                    if (g.floor[u] && area[u] < 0) { area[u] = a; stack.push_back(u); }
                }
            }
        }
    for (int k = 0; k < 64 * 64; k++) {
        if (!g.floor[k]) continue;
        g.p0[k] = g.floor[k] == 2 ? 107 : g.floor[k] == 3 ? 106 : (uint16_t)(107 + area[k]);
    }

    MapPlanes m;
    m.name = pl.name;
    m.plane[0].assign(g.p0, g.p0 + 4096);
    m.plane[1].assign(g.p1, g.p1 + 4096);
    m.plane[2].assign(4096, 0);
    return m;
}

// ------------------------------------------------------------ the floors

// A wall look per room theme.
struct Theme { uint8_t wall, deco; };
const Theme kGrey = {1, 2}, kMoss = {1, 3}, kBlue = {4, 5}, kWood = {6, 7}, kBrick = {8, 9},
            kSteel = {10, 11}, kCave = {12, 13}, kPurple = {14, 15}, kMarble = {16, 17},
            kDark = {18, 19}, kSlime = {27, 29}, kGold = {26, 28}, kBars = {4, 30};

Room& Put(Plan& p, int i, int j, Theme t)
{
    Room& r = p.room[i][j];
    r.present = true;
    r.wall = t.wall;
    r.deco = t.deco;
    return r;
}

// Fill every cell with rooms of the given themes, row by row.
void AllRooms(Plan& p, const Theme (&themes)[ROWS][COLS])
{
    for (int j = 0; j < ROWS; j++)
        for (int i = 0; i < COLS; i++) Put(p, i, j, themes[j][i]);
}

// Doors between every pair of neighbours unless said otherwise.
void AllDoors(Plan& p)
{
    for (int i = 0; i < COLS; i++)
        for (int j = 0; j < ROWS; j++) { p.h[i][j] = C_DOOR; p.v[i][j] = C_DOOR; }
}

// Map 0 of an episode: the start floor, with every static kind.
Plan FloorStart(Game game, int ep, bool secret)
{
    Plan p;
    p.name = "Cell Block";
    const Theme t[ROWS][COLS] = {{kBlue, kBlue, kBars, kGrey, kGrey},
                                 {kBlue, kGrey, kGrey, kWood, kWood},
                                 {kBrick, kMoss, kGrey, kWood, kGold},
                                 {kBrick, kBrick, kMoss, kSteel, kSteel}};
    AllRooms(p, t);
    AllDoors(p);
    // Start in the middle of the bottom row, facing north.
    Room& start = p.room[2][3];
    start.player = P_N;
    start.items = {37, 37, 27, 27};
    // Lock kinds, both orientations.
    p.v[2][2] = C_DOOR;
    p.h[3][2] = C_GOLD;   p.v[4][1] = C_GOLD;      // treasury behind gold doors
    p.v[4][2] = C_SILVER; p.h[3][3] = C_SILVER;
    p.h[1][0] = C_BARS;   p.v[2][0] = C_BARS;      // the cells behind bars
    p.h[0][3] = C_OPEN;   p.v[0][2] = C_MERGE;     // the brick hall
    p.h[1][2] = C_OPEN;
    // Keys where the player finds them early.
    p.room[1][2].items = {44, 47, 49, 23, 32, 46};                 // silver key, food, clip
    p.room[3][1].items = {43, 48, 70, 64, 65, 66, 67};             // gold key, first aid
    p.room[4][2].items = {52, 53, 54, 55, 52, 53, 54, 55, 56, 38, 42};   // treasury
    p.room[4][3].items = {50, 51, 71, 29, 57, 61};                 // armoury
    p.room[3][3].items = {24, 25, 26, 28, 30, 31, 33, 34, 35, 36, 39, 40};
    p.room[0][2].items = {41, 45, 58, 59, 60, 62};
    p.room[0][3].items = {63, 68, 69, 49, 47};
    if (game == Game::Second) {
        p.room[0][3].items = {63, 68, 69, 71, 73, K_AMMOBOX, K_AMMOBOX};
        p.room[4][3].items = {50, 51, 29, 57, 61, K_AMMOBOX};
    }
    // Cells with enemies.
    Room& cellA = p.room[0][0]; cellA.actors = {GUARD + S, DEADGUARD};
    Room& cellB = p.room[1][0]; cellB.actors = {GUARD + E, Hard(GUARD + W)}; cellB.ambush = true;
    Room& guardroom = p.room[2][0]; guardroom.actors = {OFFICER + S, Harder(GUARD + S)};
    Room& loop = p.room[2][1]; loop.pillar = true; loop.patrol = GUARD_P + E; loop.items = {37, 37, 37, 37};
    p.room[1][1].actors = {Hard(GUARD + N), DEADGUARD};
    p.room[4][0].actors = {GUARD + W, Harder(DOG_P + E)};
    p.room[3][0].actors = {Hard(OFFICER + W)};
    p.room[4][1].actors = {GUARD + S};
    p.room[0][1].actors = {Harder(GUARD + E), Harder(GUARD + W)};
    p.room[3][0].style = 1;
    p.room[1][1].style = 2;
    p.room[4][1].style = 1;
    p.room[1][2].style = 1;
    p.v[3][2] = C_OPEN;
    // Exits.
    p.cabins.push_back({4, 0, E, false});
    p.cabins.push_back({0, 1, W, secret});
    // Secrets: a closet with loot, one push-wall that stops after a tile.
    p.closets.push_back({0, 3, S, 2, false, {55, 56, 54, 53}});
    p.closets.push_back({4, 3, E, 1, true, {}});
    p.closets.push_back({3, 0, N, 2, false, {52, 52, 48, 49}});
    (void)ep;
    return p;
}

// Map 1: every common enemy, standing in each direction and patrolling.
Plan FloorBarracks(Game game, bool secret)
{
    Plan p;
    p.name = "Barracks";
    const Theme t[ROWS][COLS] = {{kWood, kWood, kBrick, kBrick, kSteel},
                                 {kWood, kGrey, kGrey, kBrick, kSteel},
                                 {kMoss, kGrey, kSteel, kSteel, kSteel},
                                 {kMoss, kMoss, kGrey, kBlue, kBlue}};
    AllRooms(p, t);
    AllDoors(p);
    p.room[2][3].player = P_N;
    p.room[2][3].items = {49, 47};
    const uint16_t kinds[4] = {GUARD, OFFICER, ELITE, MUTANT};
    // One room per kind with its four facings; harder variants alongside.
    const int rooms[4][2] = {{0, 0}, {1, 0}, {3, 0}, {4, 1}};
    for (int k = 0; k < 4; k++) {
        Room& r = p.room[rooms[k][0]][rooms[k][1]];
        uint16_t b = kinds[k];
        r.actors = {(uint16_t)(b + E), (uint16_t)(b + N), (uint16_t)(b + W), (uint16_t)(b + S),
                    Hard((uint16_t)(b + S)), Harder((uint16_t)(b + N))};
        r.items = {49, (uint16_t)(30 + k), 47};
    }
    // Patrol loops: guard, officer, elite, mutant and a dog.
    const uint16_t patrols[5] = {GUARD_P, OFFICER_P, ELITE_P, MUTANT_P, DOG_P};
    const int loops[5][2] = {{1, 1}, {3, 1}, {1, 2}, {3, 2}, {0, 3}};
    for (int k = 0; k < 5; k++) {
        Room& r = p.room[loops[k][0]][loops[k][1]];
        r.pillar = true;
        r.patrol = (uint16_t)(patrols[k] + E);
        // A harder-difficulty partner walks the other half of the loop.
        r.actors = {};
        r.items = {49, 47, 29, 48};
    }
    p.room[1][1].actors = {Hard(GUARD_P + E)};
    p.room[3][2].actors = {Harder(MUTANT_P + E)};
    p.room[0][3].actors = {Hard(DOG_P + E)};
    p.room[2][0].actors = {Harder(DOG_P + E), Hard(ELITE + S), DEADGUARD};
    p.room[2][1].actors = {Hard(OFFICER + E), Harder(OFFICER + W)};
    p.room[2][2].actors = {Hard(MUTANT + N), Harder(ELITE + S)};
    p.room[4][2].actors = {GUARD + W, Hard(GUARD_P + E)};
    p.room[4][0].actors = {MUTANT + S, Harder(MUTANT + W)};
    p.room[3][3].actors = {DOG_P + E};
    p.room[4][3].items = {50, 49, 49, 48};
    p.room[0][0].style = 1;
    p.room[3][0].style = 1;
    p.room[2][1].style = 2;
    p.room[2][2].style = 2;
    p.room[1][3].style = 1;
    p.h[1][3] = C_OPEN;
    p.v[4][0] = C_OPEN;
    p.cabins.push_back({4, 3, E, false});
    if (secret) p.cabins.push_back({0, 1, W, true});
    p.closets.push_back({4, 0, N, 4, false, {52, 53, 49, 44}});
    p.v[4][2] = C_SILVER;   // the store behind the silver door
    (void)game;
    return p;
}

// Maps 2 .. 8: a boss floor. bossRoom is a 2 x 2 hall at the top right.
Plan FloorBoss(Game game, const char* name, std::vector<uint16_t> bosses, bool victoryHall,
               bool secret, int variant)
{
    Plan p;
    p.name = name;
    const Theme a = variant % 3 == 0 ? kGrey : variant % 3 == 1 ? kCave : kMarble;
    const Theme b = variant % 2 ? kBrick : kDark;
    const Theme t[ROWS][COLS] = {{a, a, b, kPurple, kPurple},
                                 {a, b, b, kPurple, kPurple},
                                 {kWood, kWood, a, a, b},
                                 {kWood, a, a, b, b}};
    AllRooms(p, t);
    AllDoors(p);
    // The hall: rooms (3..4, 0..1) merged.
    p.h[3][0] = p.h[3][1] = p.v[3][0] = p.v[4][0] = C_MERGE;
    p.h[2][0] = C_NONE;
    p.h[2][1] = C_BARS;          // way in
    p.v[3][1] = C_NONE; p.v[4][1] = C_NONE;
    Room& hall = p.room[3][0];
    hall.actors = bosses;
    p.room[4][1].items = {48, 49, 49, 47};
    p.room[3][1].items = {50, 49, 34, 34};
    p.room[4][0].items = {33, 33, 35, 35};
    p.room[1][3].player = P_N;
    p.room[1][3].items = {49, 48};
    // Common enemies on the way, every difficulty.
    p.room[0][3].actors = {GUARD + E, Hard(GUARD + N)};
    p.room[2][3].actors = {OFFICER + W, Harder(ELITE + W)};
    p.room[3][3].actors = {MUTANT + N, Hard(MUTANT + W), Harder(DOG_P + E)};
    p.room[0][2].actors = {ELITE + S};
    p.room[2][2].pillar = true; p.room[2][2].patrol = GUARD_P + E; p.room[2][2].items = {49, 47, 52, 29};
    p.room[1][1].actors = {GUARD + E, Hard(OFFICER + S)}; p.room[1][1].ambush = true;
    p.room[0][0].actors = {MUTANT + S, Harder(MUTANT + E)};
    p.room[1][0].items = {52, 53, 54, 47};
    p.room[2][0].actors = {OFFICER + S, Hard(ELITE + E)};
    p.room[2][1].actors = {DOG_P + E, Harder(GUARD + W)};
    p.room[4][2].actors = {GUARD + N, Hard(GUARD + N)};
    p.room[4][3].items = {47, 48, 49, 51};
    p.v[4][2] = C_SILVER;
    p.room[4][2].items = {44};   // silver key... behind its own door from (4,2)
    p.room[0][2].items = {44, 49};
    p.room[0][3].style = 1;
    p.room[2][3].style = 2;
    p.room[1][2].style = 1;
    p.room[0][1].style = 2;
    p.room[2][0].style = 1;
    p.room[1][2].items = {23, 27, 23, 27};
    p.v[0][0] = C_OPEN;
    p.h[0][2] = C_OPEN;
    // One corner room walled up on some floors, for a different outline.
    static const int kSolid[4][2] = {{-1, -1}, {1, 0}, {0, 3}, {4, 3}};
    const int* solid = kSolid[variant % 4];
    if (solid[0] >= 0) p.room[solid[0]][solid[1]] = Room{};
    p.cabins.push_back({0, 2, W, false});
    if (secret) p.cabins.push_back({4, 2, E, true});
    if (victoryHall) p.halls.push_back({4, 0, true});
    p.closets.push_back({0, 0, N, 4, false, {55, 54, 56, 48}});
    (void)game;
    return p;
}

// Map 9: the secret floor with the four ghosts.
Plan FloorSecret()
{
    Plan p;
    p.name = "Hidden Vault";
    const Theme t[ROWS][COLS] = {{kGold, kGold, kGold, kGold, kGold},
                                 {kGold, kDark, kDark, kDark, kGold},
                                 {kGold, kDark, kSlime, kDark, kGold},
                                 {kGold, kGold, kGold, kGold, kGold}};
    AllRooms(p, t);
    for (int i = 0; i < COLS; i++)
        for (int j = 0; j < ROWS; j++) { p.h[i][j] = C_OPEN; p.v[i][j] = C_OPEN; }
    p.h[1][1] = p.h[2][1] = p.v[2][1] = p.h[1][2] = p.h[2][2] = C_DOOR;
    p.room[2][3].player = P_N;
    p.room[2][3].items = {52, 52, 53, 53};
    for (int k = 0; k < 4; k++) p.room[k % 2 ? 3 : 1][k < 2 ? 1 : 2].actors = {(uint16_t)(GHOST1 + k)};
    const int treasure[] = {52, 53, 54, 55};
    for (int i = 0; i < COLS; i++) {
        p.room[i][0].items = {(uint16_t)treasure[i % 4], (uint16_t)treasure[(i + 1) % 4], 47, 49};
        p.room[i][3].items.push_back(56);
    }
    p.room[2][2].items = {51, 56, 48, 48};
    p.cabins.push_back({4, 3, E, false});
    return p;
}

// Standing enemies and the player face the other way across a mirror.
uint16_t FlipEastWest(uint16_t c)
{
    static const uint16_t stand[] = {108, 116, 126, 216, 144, 152, 162, 234, 180, 188, 198, 252};
    if (c == P_E) return P_W;
    if (c == P_W) return P_E;
    for (uint16_t b : stand)
        if (c >= b && c < b + 4 && (c - b) % 2 == 0) return (uint16_t)(b + (c - b + 2) % 4);
    return c;
}

// The same floor seen in a mirror: east and west change places.
Plan Mirror(const Plan& a)
{
    Plan b;
    b.name = a.name;
    for (int i = 0; i < COLS; i++)
        for (int j = 0; j < ROWS; j++) {
            Room r = a.room[i][j];
            for (uint16_t& c : r.actors) c = FlipEastWest(c);
            r.player = r.player ? FlipEastWest((uint16_t)r.player) : 0;
            b.room[COLS - 1 - i][j] = r;
            b.v[COLS - 1 - i][j] = a.v[i][j];
            if (i + 1 < COLS) b.h[COLS - 2 - i][j] = a.h[i][j];
        }
    for (Cabin c : a.cabins) { c.i = COLS - 1 - c.i; c.side = c.side == E ? W : E; b.cabins.push_back(c); }
    for (Closet c : a.closets) {
        c.i = COLS - 1 - c.i;
        if (c.side == E || c.side == W) c.side = c.side == E ? W : E;
        else c.row = RW - 1 - c.row;
        b.closets.push_back(c);
    }
    for (Hall h : a.halls) { h.i = COLS - 1 - h.i; b.halls.push_back(h); }
    return b;
}

// Gives the plain rooms of a floor columns or a cross of passages, so that
// floors built on the same plan still look different.
void Restyle(Plan& p, int salt)
{
    for (int i = 0; i < COLS; i++)
        for (int j = 0; j < ROWS; j++) {
            Room& r = p.room[i][j];
            if (!r.present || r.pillar || r.style) continue;
            bool merged = (i > 0 && p.h[i - 1][j] == C_MERGE) || (i + 1 < COLS && p.h[i][j] == C_MERGE) ||
                          (j > 0 && p.v[i][j - 1] == C_MERGE) || (j + 1 < ROWS && p.v[i][j] == C_MERGE);
            if (merged) continue;
            bool patrols = false;
            for (uint16_t a : r.actors) patrols |= Patrol(a);
            int st = (int)((i * 7 + j * 13 + salt * 5) % 4);   // 0 and 3 stay plain
            if (st == 2 && (patrols || r.items.size() > 8)) st = 1;
            if (st == 1 || st == 2) r.style = st;
        }
}

std::vector<MapPlanes> FirstGameLevels(int episodes)
{
    static const int kSecretOn[6] = {0, 0, 6, 2, 4, 2};   // map before each episode's way back
    std::vector<MapPlanes> maps(60);
    for (int ep = 0; ep < episodes; ep++) {
        int s = kSecretOn[ep];
        auto put = [&](int m, Plan p) {
            // Episodes differ in their walls: shift the palette of the common themes.
            MapPlanes mp = Realise(p, Game::First);
            if (ep) {
                static const uint8_t swapTo[6][4] = {{1, 4, 6, 8}, {12, 10, 8, 6}, {16, 14, 6, 4},
                                                     {10, 8, 12, 1}, {18, 16, 12, 10}, {14, 18, 16, 8}};
                for (uint16_t& c : mp.plane[0]) {
                    if (c == 1) c = swapTo[ep][0];
                    else if (c == 4) c = swapTo[ep][1];
                    else if (c == 6) c = swapTo[ep][2];
                    else if (c == 8) c = swapTo[ep][3];
                }
            }
            mp.name += " " + std::to_string(ep + 1) + "-" + std::to_string(m + 1);
            maps[ep * 10 + m] = mp;
        };
        // Odd episodes see the other floors in a mirror.
        put(0, ep % 2 ? Mirror(FloorStart(Game::First, ep, s == 0)) : FloorStart(Game::First, ep, s == 0));
        put(1, ep % 2 ? FloorBarracks(Game::First, false) : Mirror(FloorBarracks(Game::First, false)));
        // The boss floors share a plan; mirrored and restyled they differ.
        auto boss = [&](int m, const char* name, uint16_t who, bool hall) {
            Plan b = FloorBoss(Game::First, name, {who}, hall, s == m, ep + m);
            Restyle(b, ep * 10 + m);
            put(m, (m + ep) % 2 ? Mirror(b) : b);
        };
        boss(2, "Warden's Hall", BOSS, true);
        boss(3, "Alchemist", ZIRUDO, true);
        boss(4, "Needle Lab", RODEVID, false);
        boss(5, "Rocket Yard", DEDE, false);
        boss(6, "Mess Hall", FAT, false);
        boss(7, "False Throne", FAKEBOSS, false);
        const uint16_t finals[6] = {VORLAG, VORLAG, RODEVID, DEDE, FAT, VORLAG};
        boss(8, "Warlord's Keep", finals[ep], false);
        put(9, ep % 2 ? Mirror(FloorSecret()) : FloorSecret());
    }
    return maps;
}

std::vector<MapPlanes> SecondGameLevels()
{
    std::vector<MapPlanes> maps(60);
    Plan m0 = FloorStart(Game::Second, 0, false);
    m0.name = "Outpost";
    maps[0] = Realise(m0, Game::Second);

    Plan m1 = FloorBoss(Game::Second, "Command Deck", {K_GUNNER}, false, false, 1);
    m1.room[3][0].actors = {K_GUNNER, K_BRUTE};
    m1.room[4][1].actors = {K_ROCKET};
    m1.room[0][0].actors = {K_TWIN};
    m1.room[2][2].actors = {K_REVENANT};
    m1.room[4][2].items = {K_SPECIAL};
    maps[1] = Realise(m1, Game::Second);

    for (int m = 2; m < 20; m++) {
        Plan p = m % 2 ? FloorBarracks(Game::Second, false) : FloorStart(Game::Second, 0, false);
        p.name = "Sector " + std::to_string(m + 1);
        maps[m] = Realise(p, Game::Second);
    }

    // Map 20: every room present and open, so that wherever the special item
    // is taken the player lands on floor; the final boss in the great hall.
    Plan f;
    f.name = "Citadel";
    const Theme t[ROWS][COLS] = {{kPurple, kPurple, kPurple, kPurple, kPurple},
                                 {kPurple, kDark, kDark, kDark, kPurple},
                                 {kPurple, kDark, kDark, kDark, kPurple},
                                 {kSteel, kSteel, kSteel, kSteel, kSteel}};
    AllRooms(f, t);
    for (int i = 0; i < COLS; i++)
        for (int j = 0; j < ROWS; j++) { f.h[i][j] = C_OPEN; f.v[i][j] = C_OPEN; }
    for (int i = 1; i < 3; i++)
        for (int j = 1; j < 2; j++) { f.h[i][j] = f.h[i][j + 1] = C_MERGE; f.v[i][j] = f.v[i + 1][j] = C_MERGE; }
    f.room[2][1].actors = {K_FINAL};
    f.room[2][3].player = P_N;
    f.room[0][0].items = {48, 49, 49, K_AMMOBOX};
    f.room[4][0].items = {48, 47, 49, K_AMMOBOX};
    f.room[0][3].actors = {GUARD + E, Hard(ELITE + E)};
    f.room[4][3].actors = {GUARD + W, Harder(ELITE + W)};
    maps[20] = Realise(f, Game::Second);
    maps.resize(21);
    return maps;
}

} // namespace

std::vector<MapPlanes> BuildLevels(SetId set)
{
    if (set == SetId::KVD) return SecondGameLevels();
    std::vector<MapPlanes> maps = FirstGameLevels(SetEpisodes(set));
    maps.resize(SetMapSlots(set));
    return maps;
}

} // namespace mk
