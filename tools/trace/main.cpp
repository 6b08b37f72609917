// trace: prints the state trace of a demo or of a salted random game.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "trace.h"

// Turns the command line into one of three runs (built-in demo, demo file, salted random game),
// plays it through the trace functions and writes the collected lines to standard output in one
// piece. Arguments are checked and a demo file is loaded before the engine starts, because
// starting it changes the working folder.
static void Usage(void)
{
    printf("Usage: trace DATADIR demo N\n"
           "       trace DATADIR file DEMOFILE\n"
           "       trace DATADIR random SALT LEVEL FRAMES\n"
           "  N       a built-in demo (0 .. %d)\n"
           "  LEVEL   episode * 10 + map (second game: the map's index)\n"
           "  FRAMES  frames of input, 1 .. 21843\n"
           "One line every 35 tics and one at the end: tic, play state, map,\n"
           "player x, y, angle, health, ammo, score, lives, kills, the random\n"
           "table's index and a hash of everything else that decides the play to come.\n",
           NUMDEMOS - 1);
    // Ends the program, so callers need no return after a failed check.
    exit(1);
}

int main(int argc, char **argv)
{
    if (argc < 4)
        Usage();
    const char *mode = argv[2];
    std::vector<uint8_t> data;
    char what[64];
    // A value of -1 means the mode was not chosen; with both still -1, the loaded file is played.
    int demo = -1, randomlevel = -1, randomframes = 0;
    uint64_t salt = 0;
    if (!strcmp(mode, "demo") && argc == 4) {
        demo = atoi(argv[3]);
        if (demo < 0 || demo >= NUMDEMOS)
            Usage();
    } else if (!strcmp(mode, "file") && argc == 4) {
        std::ifstream in(argv[3], std::ios::binary);
        if (!in) {
            fprintf(stderr, "trace: cannot read %s\n", argv[3]);
            return 1;
        }
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        snprintf(what, sizeof what, "file");
    } else if (!strcmp(mode, "random") && argc == 6) {
        const int level = atoi(argv[4]), frames = atoi(argv[5]);
        // The stream takes 4 + 3 * frames bytes and its header holds the length in 16 bits: 21843
        // frames give 65533, one more would give 65536.
        if (level < 0 || level > 59 || frames < 1 || frames > 21843)
            Usage();
        salt = strtoull(argv[3], NULL, 10);
        randomlevel = level;
        randomframes = frames;
        snprintf(what, sizeof what, "salt %s level %d", argv[3], level);
    } else
        Usage();

    // The engine's own chatter goes to the error stream: standard output
    // holds the trace alone. A file name is read before the data set's
    // folder is entered.
    fflush(stdout);
    // Keeps a second descriptor on the real standard output before descriptor 1 is pointed at the
    // error stream.
    const int out = dup(1);
    dup2(2, 1);
    trace::Start(argv[1]);
    if (demo >= 0)
        trace::PlayBuiltin(demo);
    else if (randomlevel >= 0)
        trace::PlayRandom(salt, randomlevel, randomframes, what);
    else
        trace::PlayStream(data, false, what);
    const std::string &lines = trace::Out();
    if (write(out, lines.data(), lines.size()) != (ssize_t)lines.size())
        return 1;
    ShutdownQd();
    return 0;
}
