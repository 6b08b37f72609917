// A help or end text (first game): the input is an article's expanded
// chunk, put in the help text's slot and in an end text's, and paged
// through by the game's own pager with scripted keys: forward through its
// pages, back a few, then Escape.
#include "harness.h"

#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "hv_def.h"
#include "hv_text.h"
#include "qd_ca.h"
#include "qd_clock.h"
#include "qd_vl.h"

namespace fz {

namespace {

const uint8_t *input;
size_t inputsize;
int delays;

void Press(SDLKey key)
{
    SDL_Event ev;
    memset(&ev, 0, sizeof ev);
    ev.type = SDL_KEYDOWN;
    ev.key.state = SDL_PRESSED;
    ev.key.keysym.sym = key;
    SDL_PushEvent(&ev);
    ev.type = SDL_KEYUP;
    ev.key.state = SDL_RELEASED;
    SDL_PushEvent(&ev);
}

// The pager waits once a turn: each wait brings the next key.
void ScriptedDelay(Uint32)
{
    int n = delays++;
    Press(n < 60 ? SDLK_PAGEDOWN : n < 63 ? SDLK_PAGEUP : n < 66 ? SDLK_PAGEDOWN : SDLK_ESCAPE);
}

void Body()
{
    CLK_Clock.sleep = ScriptedDelay;
    delays = 0;
    PutChunk(helpextern, input, inputsize);
    HelpScreens();
    delays = 0;
    gamestate.episode = (int16_t)(inputsize % 6);
    PutChunk(endextern + gamestate.episode, input, inputsize);
    EndText();
}

} // namespace

void TestOne(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return;
    input = data;
    inputsize = size;
    void (*delay)(Uint32) = CLK_Clock.sleep;
    bool accepted = Run(Body);
    CLK_Clock.sleep = delay;
    CheckLeaks(accepted);
}

void MakeStarts(const std::string &dir)
{
    for (int chunk = helpextern; chunk < endextern + 6; chunk++) {
        std::vector<uint8_t> bytes = ChunkBytes(chunk);
        if (!bytes.empty())
            WriteStart(dir, "article" + std::to_string(chunk), bytes);
    }
}

} // namespace fz
