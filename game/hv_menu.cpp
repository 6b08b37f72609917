#include "hv_menu.h"

#include <stdio.h>

#include "hv_main.h"

/*
=============================================================================

                             SAVED-GAME SLOTS

=============================================================================
*/

int SaveGamesAvail[NUMSAVESLOTS];
char SaveGameNames[NUMSAVESLOTS][32];

void SetupSaveGames(void)
{
    char name[13];
    snprintf(name, sizeof name, "%s", SaveName);
    for (int slot = 0; slot < NUMSAVESLOTS; slot++) {
        name[7] = (char)('0' + slot);
        FILE *file = fopen(name, "rb");
        if (!file)
            continue;
        char header[32] = {};
        size_t got = fread(header, 1, sizeof header, file);
        fclose(file);
        (void)got; // a short file leaves the rest of its name empty
        SaveGamesAvail[slot] = 1;
        memcpy(SaveGameNames[slot], header, 31);
        SaveGameNames[slot][31] = 0;
    }
}
