// Developer keys: each function takes the debug modifier (checked by the
// play loop) and a key of its own.
#include "hv_debug.h"

#include <stdio.h>
#include <stdlib.h>

#include <SDL.h>

#include "hv_agent.h"
#include "hv_def.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_inter.h"
#include "hv_main.h"
#include "hv_play.h"
#include "qd_ca.h"
#include "qd_in.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"

namespace {

// The three digits at indexes 5 to 7 are rewritten in place by PictureGrabber, so the prefix must
// stay five characters long.
char shotname[] = "HSHOT000.BMP";

// A decimal number typed at the print position; false on escape or when
// the line holds no number.
bool DebugLineInput(int maxchars, int *value)
{
    // The callers ask for at most two characters, which leaves room for the terminator; a larger
    // maxchars must still fit here.
    char str[8];
    if (!US_LineInput(PrintX, PrintY, str, NULL, true, maxchars, 0))
        return false;
    char *end;
    long v = strtol(str, &end, 10);
    // An empty line leaves end at str, and trailing text such as "5x" leaves it on a character
    // that isn't the terminator. A signed number still parses, so callers check the range
    // themselves.
    if (end == str || *end)
        return false;
    *value = (int)v;
    return true;
}

void CenteredAck(int w, int h, const char *message)
{
    CenterWindow(w, h);
    US_PrintCentered(message);
    VH_UpdateScreen();
    IN_Ack();
}

// Leaves the print position just after the message, which is where DebugLineInput then reads the
// answer.
void Prompt(int w, int h, const char *message)
{
    CenterWindow(w, h);
    PrintY += 6;
    US_Print(message);
    VH_UpdateScreen();
}

void PrintNum(long n) { US_PrintSigned(n); }

void ShowPosition(void)
{
    char str[32];
    CenterWindow(14, 6);
    const int32_t x = player->x, y = player->y;
    const int tx = player->cellx, ty = player->celly;
    // The checked accessor answers 1 for a player outside the grid. That is below the actor range,
    // so the code further down never takes it for a pointer.
    const uintptr_t cell = GetActorat(tx, ty);
    US_Print("x:");
    US_PrintUnsigned((uint32_t)x);
    US_Print(" (");
    // The remainder is the position within the tile: x = 1933312 is tile 29 plus 32768, the
    // middle. The unsigned cast keeps the remainder from going negative.
    US_PrintUnsigned((uint32_t)x % 65536);
    US_Print(")\ny:");
    US_PrintUnsigned((uint32_t)y);
    US_Print(" (");
    US_PrintUnsigned((uint32_t)y % 65536);
    US_Print(")\nA:");
    PrintNum(player->angle);
    US_Print(" X:");
    PrintNum(tx);
    US_Print(" Y:");
    PrintNum(ty);
    US_Print("\n1:");
    PrintNum(GetTilemap(tx, ty));
    snprintf(str, sizeof(str), " 2:%.8X", (unsigned)cell);
    US_Print(str);
    US_Print("\nf 1:");
    PrintNum(player->area);
    US_Print(" 2:");
    PrintNum(GetMapPlane(1, tx, ty));
    US_Print(" 3:");
    // The last figure depends on the tile: an actor's flags if one is entered there, otherwise the
    // tile's spotvis mark. spotvis is indexed directly, so this needs its own InMap test.
    if (IsActorEntry(cell))
        PrintNum((long)((objstruct *)cell)->flags);
    else
        PrintNum(InMap(tx, ty) ? spotvis[tx][ty] : 0);
    VH_UpdateScreen();
    IN_Ack();
}

void ShowLevelResults(void)
{
    CenterWindow(17, 10);
    // Stops at eight rows or at LRpack, whichever is smaller.
    for (int i = 0; i < 8 && i < LRpack; i++) {
        const int32_t t = LevelRatios[i].time;
        PrintNum(i + 1);
        US_Print(" ");
        PrintNum(t / 60);
        US_Print(":");
        // Pads the remainder to two digits, so a time of 125 reads 2:05.
        if (t % 60 < 10)
            US_Print("0");
        PrintNum(t % 60);
        US_Print(" ");
        PrintNum(LevelRatios[i].kill);
        US_Print("% ");
        PrintNum(LevelRatios[i].secret);
        US_Print("% ");
        PrintNum(LevelRatios[i].treasure);
        US_Print("%\n");
    }
    VH_UpdateScreen();
    IN_Ack();
}

} // namespace

void CountObjects(void)
{
    CenterWindow(17, 7);
    // laststatobj points one past the last record in use, so the difference also counts freed
    // records in between; the loop below leaves those out by their shape of -1.
    const int total = (int)(laststatobj - statobjlist);
    US_Print("Total statics :");
    US_PrintUnsigned((unsigned long)total);
    char str[40];
    snprintf(str, sizeof(str), "\nlaststatobj=%.8X", (unsigned)(uintptr_t)laststatobj);
    US_Print(str);
    int inuse = 0;
    for (int i = 0; i < total; i++)
        if (statobjlist[i].shape != -1)
            inuse++;
    US_Print("\nIn use statics:");
    US_PrintUnsigned((unsigned long)inuse);
    US_Print("\nDoors         :");
    US_PrintUnsigned((unsigned long)doornum);

    int actors = 0, active = 0;
    // Starting at player->next keeps the player out of both actor counts.
    for (objstruct *obj = player->next; obj; obj = obj->next) {
        actors++;
        if (obj->activity)
            active++;
    }
    US_Print("\nTotal actors  :");
    US_PrintUnsigned((unsigned long)actors);
    US_Print("\nActive actors :");
    US_PrintUnsigned((unsigned long)active);
    VH_UpdateScreen();
    IN_Ack();
}

// Draws two maps side by side at two pixels a tile, each 128 pixels square: sorted colours from
// column 32, raw actorat low bytes from column 160. Tile (10, 5) lands at (52, 26) on the left
// one.
void BasicOverhead(void)
{
    for (int x = 0; x < MAPSIZE; x++)
        for (int y = 0; y < MAPSIZE; y++)
            VWB_Bar(160 + 2 * x, 16 + 2 * y, 2, 2, (int)(actorat[x][y] & 0xff));

    for (int x = 0; x < MAPSIZE; x++) {
        for (int y = 0; y < MAPSIZE; y++) {
            const uintptr_t cell = actorat[x][y];
            int color;
            // The range test must come before the cast, since small entries are codes and not
            // addresses. An actor without AF_HITTABLE also fails the code test below and gets the
            // colour of plain floor.
            if (IsActorEntry(cell) && (((objstruct *)cell)->flags & AF_HITTABLE))
                color = 72;
            else if (cell && cell < 256) {
                // The push-wall mark is in plane 1, so it is tested before the actorat code, which
                // would only show a solid tile. The rest splits at 128, where door entries begin.
                if (GetMapPlane(1, x, y) == PUSHABLETILE)
                    color = 171;
                else if (cell == BLOCKINGSTATIC)
                    color = 158;
                else if (cell < 128)
                    color = 154;
                else
                    color = 146;
            } else
                color = spotvis[x][y] ? 111 : 0;
            VWB_Bar(32 + 2 * x, 16 + 2 * y, 2, 2, color);
        }
    }
    const int tx = player->cellx, ty = player->celly;
    // Drawn after the grid, or the player's own tile would be painted over.
    VWB_Bar(32 + 2 * tx, 16 + 2 * ty, 2, 2, 15);
    VH_UpdateScreen();
    IN_Ack();
}

void PictureGrabber(void)
{
    // Looks for the first number whose file can't be opened for reading, starting from 0 on each
    // call. For i = 207 the digits become 2, 0 and 7.
    for (int i = 0; i < 1000; i++) {
        shotname[5] = (char)('0' + i / 100);
        shotname[6] = (char)('0' + i / 10 % 10);
        shotname[7] = (char)('0' + i % 10);
        FILE *f = fopen(shotname, "rb");
        if (!f)
            break;
        fclose(f);
    }
    SDL_RWops *rw = SDL_RWFromFile(shotname, "wb");
    // The final 1 makes SDL close rw. The picture is saved before the message window opens, so the
    // window isn't in it.
    if (rw)
        SDL_SaveBMP_RW(curSurface, rw, 1);
    CenteredAck(18, 2, "Screenshot taken");
}

// Tests the keys in a fixed order and the first one held normally ends the call, so moving a block
// changes which key wins. Keys that open a window return 1, because it may cover the border; a
// rejected number also returns 1 and changes nothing.
int DebugKeys(void)
{
    int value;

    if (Keyboard[SDLK_b]) {
        Prompt(20, 3, " Border color (0-56): ");
        if (DebugLineInput(2, &value) && value >= 0 && value <= 99) {
            // Maps the number to every fourth palette entry: 0 to 29 give 127 to 243, 30 to 56
            // give 19 to 123, and 57 to 99 fall back to 127.
            if (value < 30)
                bordercol = (byte)(value * 4 + 127);
            else if (value <= 56)
                bordercol = (byte)(value * 4 - 101);
            else
                bordercol = 127;
            if (bordercol == 127)
                DrawStatusBorder(127);
            DrawPlayBorder();
            // The border has just been redrawn here, so the caller needn't do it again.
            return 0;
        }
        return 1;
    }
    if (Keyboard[SDLK_c]) {
        CountObjects();
        return 1;
    }
    if (Keyboard[SDLK_d]) {
        CenteredAck(22, 2, fpscounter ? "Merrow's FPS Counter OFF" : "Merrow's FPS Counter ON");
        fpscounter = !fpscounter;
        return 1;
    }
    if (Keyboard[SDLK_e])
        playstate = ex_completed;   // and the keys below still count
    if (Keyboard[SDLK_f]) {
        ShowPosition();
        return 1;
    }
    if (Keyboard[SDLK_g]) {
        // The message names the mode about to be set, as godmode steps through 0, 1, 2 and back to
        // 0 only afterwards. The noclip key toggles first and reports the new value.
        CenteredAck(12, 2, godmode == 0 ? "God mode ON" : godmode == 1 ? "God (no flash)" : "God mode OFF");
        godmode = (godmode + 1) % 3;
        return 1;
    }
    if (Keyboard[SDLK_h]) {
        IN_ClearKeysDown();
        TakeDamage(16, NULL);
        return 0;
    }
    if (Keyboard[SDLK_i]) {
        CenterWindow(12, 3);
        US_PrintCentered("Free items!");
        VH_UpdateScreen();
        GivePoints(100000);
        HealSelf(99);
        if (gamestate.bestweapon < wp_chaingun)
            GiveWeapon(gamestate.bestweapon + 1);
        // Added up as an int and capped before narrowing: 60 rounds become 99, not 110.
        int ammo = gamestate.ammo + 50;
        gamestate.ammo = (int16_t)(ammo > 99 ? 99 : ammo);
        DrawAmmo();
        IN_Ack();
        return 1;
    }
    if (Keyboard[SDLK_k]) {
        Prompt(16, 3, "  Give Key (1-4): ");
        // Keys are typed from 1 but numbered from 0, so 4 gives key 3.
        if (DebugLineInput(1, &value) && value >= 1 && value <= 4)
            GiveKey(value - 1);
        return 1;
    }
    if (Keyboard[SDLK_l]) {
        ShowLevelResults();
        return 1;
    }
    if (Keyboard[SDLK_n]) {
        noclip = !noclip;
        CenteredAck(18, 3, noclip ? "No clipping ON" : "No clipping OFF");
        return 1;
    }
    if (Keyboard[SDLK_o]) {
        BasicOverhead();
        return 1;
    }
    if (Keyboard[SDLK_p]) {
        PictureGrabber();
        return 1;
    }
    if (Keyboard[SDLK_q])
        Quit(NULL);
    if (Keyboard[SDLK_s]) {
        Prompt(30, 3, " Slow Motion steps (default 14): ");
        if (DebugLineInput(2, &value) && value >= 0 && value <= 50)
            singlestep = value;
        return 1;
    }
    if (Keyboard[SDLK_t])
        return 1;
    if (Keyboard[SDLK_v]) {
        Prompt(30, 3, "  Add how many extra VBLs(0-8): ");
        if (DebugLineInput(1, &value) && value >= 0 && value <= 8)
            extravbls = value;
        return 1;
    }
    if (Keyboard[SDLK_w]) {
        Prompt(26, 3, "  Warp to which level(1-10): ");
        if (DebugLineInput(2, &value) && value >= 1 && value <= 10) {
            // mapon counts from 0, so typing 9 stores 8. The warp itself is only requested through
            // playstate.
            gamestate.mapon = (int16_t)(value - 1);
            playstate = ex_warped;
        }
        return 1;
    }
    if (Keyboard[SDLK_x]) {
        CenteredAck(12, 3, "Extra stuff!");
        return 1;
    }
    return 0;
}
