// The graphics file: "vgadict" (the first 1020 bytes of the input), "vgahead"
// (as many bytes as the built-in header) and "vgagraph" (the rest). After
// the start-up (header, font, status bar, latched pictures) every chunk is
// cached, both fonts print every character, every picture and tile is drawn,
// then the sign-on's last line, the status bar, the full screens and the
// rating notice.
#include "harness.h"

#include "hv_game.h"
#include "hv_inter.h"
#include "hv_main.h"
#include "hv_menu.h"
#include "qd_ca.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"

namespace fz {

namespace {

constexpr size_t kDictSize = 255 * 4;

bool Present(int chunk) { return grstarts[chunk] >= 0; }

void Body()
{
    ReloadGraphics();
    for (int chunk = 0; chunk < NUMCHUNKS; chunk++)
        CA_CacheGrChunk(chunk);

    char all[256];
    for (int c = 1; c < 256; c++)
        all[c - 1] = (char)(c == '\n' ? ' ' : c);
    all[255] = 0;
    for (int f = 0; f < NUMFONT; f++) {
        if (!grsegs[STARTFONT + f])
            continue;
        fontnumber = f;
        WindowX = PrintX = 0;
        WindowW = 320;
        PrintY = 0;
        US_Print(all);
        US_CPrint("Press a key\nWorking...");
    }
    fontnumber = 0;

    for (int chunk = STARTPICS; chunk < STARTPICS + NUMPICS; chunk++)
        if (grsegs[chunk])
            VWB_DrawPic(0, 0, chunk);
    for (int pic = LATCHPICS_LUMP_START; pic <= LATCHPICS_LUMP_END; pic++)
        LatchDrawPic(0, 0, pic);
    for (int tile = 0; tile < NUMTILE8; tile++)
        VWB_DrawTile8(8 * (tile & 7), 8 * (tile >> 3), tile);
    VH_UpdateScreen();

    // Drawn only when their chunks are there: an absent one is not yet
    // refused at load, and these screens would draw from the empty slot.
    if (!grsegs[STARTFONT] || !grsegs[STATUSBARPIC] || !Present(PG13PIC))
        return;
    FinishSignon();
    NewGame(1, 0);
    DrawPlayScreen();
#if QD_SECOND_GAME
    if (Present(TITLE1PIC) && Present(TITLE2PIC)) {
        CA_CacheGrChunk(TITLE1PIC);
        VWB_DrawPic(0, 0, TITLE1PIC);
        CA_CacheGrChunk(TITLE2PIC);
        VWB_DrawPic(0, 80, TITLE2PIC);
    }
#else
    CA_CacheScreen(TITLEPIC);
#endif
    CA_CacheScreen(CREDITSPIC);
    VH_UpdateScreen();
    PG13();
}

} // namespace

void TestOne(const uint8_t *data, size_t size)
{
    std::vector<Part> p = Split(data, size, {kDictSize, Builtin(SetFile("vgahead")).size()});
    WriteFile(SetFile("vgadict"), p[0].data, p[0].size);
    WriteFile(SetFile("vgahead"), p[1].data, p[1].size);
    WriteFile(SetFile("vgagraph"), p[2].data, p[2].size);
    bool accepted = Run(Body);
    CheckLeaks(accepted);
}

void MakeSeeds(const std::string &dir)
{
    std::vector<uint8_t> whole;
    for (const char *base : {"vgadict", "vgahead", "vgagraph"}) {
        const std::vector<uint8_t> &b = Builtin(SetFile(base));
        whole.insert(whole.end(), b.begin(), b.end());
    }
    WriteSeed(dir, "builtin", whole);
}

} // namespace fz
