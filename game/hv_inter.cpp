// Intermission, victory, high-score, level-preparation and notice screens.
#include "hv_inter.h"

#include <stdio.h>

#include "hv_agent.h"
#include "hv_def.h"
#include "hv_game.h"
#include "hv_main.h"
#include "hv_menu.h"
#include "hv_numbers.h"
#include "hv_text.h"
#include "qd_ca.h"
#include "qd_clock.h"
#include "qd_in.h"
#include "qd_sd.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"

// Draws the screens between and after levels, and works out the points and records that go with
// them. LevelCompleted scores a level and stores its ratios and time in LevelRatios, which Victory
// later sums and averages. CheckHighScore enters a result in the table and shows it through
// DrawHighScores. Text in big letters goes through Write in units of eight pixels, while
// HeroBreathe keeps the figure moving during waits. The screens load the graphics they need, and
// mostly draw while faded out before fading in.
levelratiostruct LevelRatios[LRpack];
int32_t lastBreathTime = 0;

namespace {

constexpr int PAR_AMOUNT = 500;
constexpr int PERCENT100AMT = 10000;

// time is in minutes and timestr shows the same value, so 2.75 goes with 02:45. A time of 0 means
// no par, and such a level can earn no time bonus.
struct partimestruct {
    float time;
    char timestr[6];
};

#if QD_SECOND_GAME
// Indexed by map number. The entries without a par are the maps BonusOnlyLevel picks out, so the
// two must be changed together.
const partimestruct parTimes[] = {
    {1.5f, "01:30"}, {3.5f, "03:30"}, {2.75f, "02:45"}, {3.5f, "03:30"}, {0, "??:??"},
    {4.5f, "04:30"}, {3.25f, "03:15"}, {2.75f, "02:45"}, {4.75f, "04:45"}, {0, "??:??"},
    {6.5f, "06:30"}, {4.5f, "04:30"}, {2.75f, "02:45"}, {4.5f, "04:30"}, {6, "06:00"},
    {0, "??:??"}, {6, "06:00"}, {0, "??:??"}, {0, "??:??"}, {0, "??:??"},
};
#else
// Indexed by episode * 10 + map, ten entries an episode. The last two of each ten have no par,
// matching the maps above 7 that BonusOnlyLevel accepts.
const partimestruct parTimes[] = {
    {1.5f, "01:30"}, {2, "02:00"}, {2, "02:00"}, {3.5f, "03:30"}, {3, "03:00"},
    {3, "03:00"}, {2.5f, "02:30"}, {2.5f, "02:30"}, {0, "??:??"}, {0, "??:??"},
    {1.5f, "01:30"}, {3.5f, "03:30"}, {3, "03:00"}, {2, "02:00"}, {4, "04:00"},
    {6, "06:00"}, {1, "01:00"}, {3, "03:00"}, {0, "??:??"}, {0, "??:??"},
    {1.5f, "01:30"}, {1.5f, "01:30"}, {2.5f, "02:30"}, {2.5f, "02:30"}, {3.5f, "03:30"},
    {2.5f, "02:30"}, {2, "02:00"}, {6, "06:00"}, {0, "??:??"}, {0, "??:??"},
    {2, "02:00"}, {2, "02:00"}, {1.5f, "01:30"}, {1, "01:00"}, {4.5f, "04:30"},
    {3.5f, "03:30"}, {2, "02:00"}, {4.5f, "04:30"}, {0, "??:??"}, {0, "??:??"},
    {2.5f, "02:30"}, {1.5f, "01:30"}, {2.5f, "02:30"}, {2.5f, "02:30"}, {4, "04:00"},
    {3, "03:00"}, {4.5f, "04:30"}, {3.5f, "03:30"}, {0, "??:??"}, {0, "??:??"},
    {6.5f, "06:30"}, {4, "04:00"}, {4.5f, "04:30"}, {6, "06:00"}, {5, "05:00"},
    {5.5f, "05:30"}, {5.5f, "05:30"}, {8.5f, "08:30"}, {0, "??:??"}, {0, "??:??"},
};
#endif
constexpr int NUMPARTIMES = (int)(sizeof(parTimes) / sizeof(parTimes[0]));

// The big-letter picture of a sign counted from '0'; 0 for a sign without one.
int BigLetterPic(int index)
{
    if (index >= 0 && index <= 9)
        return L_NUM0PIC + index;
    // The index is counted from the character 0, so the colon is 10 and the letters A to Z are 17
    // to 42.
    if (index == ':' - '0')
        return L_COLONPIC;
    if (index >= 'A' - '0' && index <= 'Z' - '0')
        return L_APIC + index - ('A' - '0');
    return 0;
}


// Tics until the next change of picture: 10 for the first one, then 35 after HeroBreathe has
// changed it.
int32_t breathWait = 10;
int breathWhich = 0;

int32_t ScreenTics(void)
{
    // Converts milliseconds to 1/70 s, so 1000 gives 70. The product is formed in 64 bits because
    // 32 would overflow long before the clock does.
    return (int32_t)((uint64_t)CLK_Ms() * 7 / 100);
}

// A number ending at column `col` of row `row`, two units a character.
void WriteRight(int col, int row, long value, const char *fmt)
{
    char buf[24];
    snprintf(buf, sizeof(buf), fmt, value);
    // A digit is 16 pixels wide, two units of eight. The five characters of 10000 ending at column
    // 36 therefore start at column 26. Shorter numbers don't erase the longer ones before them, so
    // values written to one place should not shrink.
    Write(col - 2 * (int)strlen(buf), row, buf);
}

void FadeInGame(void) { VL_FadeIn(0, 255, gamepal, 30); }
void FadeOutBlack(void) { VL_FadeOut(0, 255, 0, 0, 0, 30); }

// Returns at once when no sound is playing; otherwise the sound's length sets the pace of the
// counting loops in LevelCompleted.
void WaitSoundBreathing(void)
{
    while (SD_SoundPlaying())
        HeroBreathe();
}

// Common start of the level and victory screens. The pictures it caches from L_GUYPIC to L_LASTPIC
// stay loaded until the caller releases them with UnCacheLump.
void IntermissionFrame(void)
{
    ClearSplitVWB();
    CacheLump(L_GUYPIC, L_LASTPIC);
    VWB_Bar(0, 0, 320, (int)(screenHeight / scaleFactor) - 39, 127);
    if (bordercol != 127)
        DrawStatusBorder(127);
}

} // namespace

void ClearSplitVWB(void)
{
    WindowX = 0;
    WindowY = 0;
    WindowW = 320;
    WindowH = 160;
}

void Write(int x, int y, const char *string)
{
    // Columns and rows are eight pixels. Letters and digits advance by 16, but the exclamation
    // mark, apostrophe and colon by 8, so a text containing them is narrower than two columns a
    // character.
    int nx = x * 8, ny = y * 8;
    for (const char *s = string; *s; s++) {
        unsigned char ch = (unsigned char)*s;
        // A line feed returns to the starting column, not to the screen edge, and moves down two
        // rows.
        if (ch == '\n') {
            nx = x * 8;
            ny += 16;
            continue;
        }
        switch (ch) {
        case ' ':
            nx += 16;
            break;
        case '!':
            VWB_DrawPic(nx, ny, L_EXPOINTPIC);
            nx += 8;
            break;
        case '\'':
            VWB_DrawPic(nx, ny, L_APOSTROPHEPIC);
            nx += 8;
            break;
        case ':':
            VWB_DrawPic(nx, ny, L_COLONPIC);
            nx += 8;
            break;
        case '%':
            VWB_DrawPic(nx, ny, L_PERCENTPIC);
            nx += 16;
            break;
        default: {
            // There are pictures for capitals only, so lower-case letters are drawn as capitals.
            if (ch >= 'a' && ch <= 'z')
                ch = (unsigned char)(ch - 'a' + 'A');
            int index = (int)ch - '0';
            // Signs with no big letter leave a letter-wide gap.
            if (int pic = BigLetterPic(index))
                VWB_DrawPic(nx, ny, pic);
            nx += 16;
            break;
        }
        }
    }
}

// Called over and over while a screen waits. It sleeps 5 ms to leave the processor free and swaps
// the two pictures when enough tics have gone by, about twice a second once breathWait is 35.
void HeroBreathe(void)
{
    CLK_Sleep(5);
    int32_t now = ScreenTics();
    if (now - lastBreathTime > breathWait) {
        breathWhich ^= 1;
        VWB_DrawPic(0, 16, breathWhich ? L_GUY2PIC : L_GUYPIC);
        VH_UpdateScreen();
        lastBreathTime = now;
        breathWait = 35;
    }
}

static bool BonusOnlyLevel(int map)
{
#if QD_SECOND_GAME
    return map == 4 || map == 9 || map == 15 || map > 16;
#else
    return map > 7;
#endif
}

// Shows the tally for the finished level and awards its bonus points. It must run before GameLoop
// moves gamestate.mapon on, and before oldscore is updated, or the bonus would be lost after a
// death on the next level.
void LevelCompleted(void)
{
    IntermissionFrame();
    StartCPMusic(SONG_ENDLEVEL);
    IN_ClearKeysDown();
    IN_StartAck();
    VWB_DrawPic(0, 16, L_GUYPIC);

    const int map = mapon;
    // These maps pay a flat 15000 and skip the tally, so their LevelRatios entries are not written
    // here.
    if (BonusOnlyLevel(map)) {
#if !QD_SECOND_GAME
        Write(14, 4, "secret floor\n completed!");
#endif
        Write(10, 16, "15000 bonus!");
        VH_UpdateScreen();
        FadeInGame();
        GivePoints(15000);
    } else {
        Write(14, 2, "floor\ncompleted");
        // The 0 is the tenth character and ends at column 14 + 20 = 36, exactly where WriteRight
        // later puts the growing bonus.
        Write(14, 7, "bonus     0");
        Write(16, 10, "time");
        Write(16, 12, " par");
        Write(9, 14, "kill ratio    %");
        Write(5, 16, "secret ratio    %");
        Write(1, 18, "treasure ratio    %");
        char tempstr[16];
        snprintf(tempstr, sizeof(tempstr), "%d", gamestate.mapon + 1);
        Write(26, 2, tempstr);

#if QD_SECOND_GAME
        int parindex = map;
#else
        int parindex = gamestate.episode * 10 + map;
#endif
        // Keeps the table access in range; an unexpected map falls back to the first par time.
        if (parindex < 0 || parindex >= NUMPARTIMES)
            parindex = 0;
        const partimestruct &par = parTimes[parindex];
        Write(26, 12, par.timestr);

        // Digits past 99:00 (or below 0) have no picture.
        int32_t sec = gamestate.TimeCount / 70;
        // Caps the time at 5940 seconds, shown as 99:00, so that two digit pictures are enough for
        // the minutes.
        if (sec > 99 * 60)
            sec = 99 * 60;
        else if (sec < 0)
            sec = 0;
        const int32_t min = sec / 60, secs = sec % 60;
        VWB_DrawPic(208, 80, L_NUM0PIC + (int)(min / 10));
        VWB_DrawPic(224, 80, L_NUM0PIC + (int)(min % 10));
        Write(30, 10, ":");
        VWB_DrawPic(248, 80, L_NUM0PIC + (int)(secs / 10));
        VWB_DrawPic(264, 80, L_NUM0PIC + (int)(secs % 10));
        VH_UpdateScreen();
        FadeInGame();

        int32_t timeleft = 0;
        // A minute has 70 * 60 = 4200 tics. With a par of 1.5 minutes and 60 seconds played, 90 -
        // 60 = 30 seconds are left, worth 30 * 500 = 15000 points.
        if ((float)gamestate.TimeCount < par.time * 4200)
            timeleft = (int32_t)(par.time * 4200 / 70 - (float)sec);
        int32_t bonus = timeleft * PAR_AMOUNT;

        const int16_t kills = gamestate.killcount, killtotal = gamestate.killtotal;
        const int16_t secrets = gamestate.secretcount, secrettotal = gamestate.secrettotal;
        const int16_t treasures = gamestate.treasurecount, treasuretotal = gamestate.treasuretotal;
        // Whole percentages, rounded down: 3 of 4 gives 75, and 100 needs the full count. A level
        // with nothing of a kind scores 0 for it and earns no bonus.
        const int kr = killtotal ? kills * 100 / killtotal : 0;
        const int sr = secrettotal ? secrets * 100 / secrettotal : 0;
        const int tr = treasuretotal ? treasures * 100 / treasuretotal : 0;
        // When false, several counting steps share one screen update, which shortens the count.
        const bool present_always = QD_SECOND_GAME || !usedoublebuffering;

        bool acked = false;
        if (bonus) {
            // Counts up one second of time bonus per step. An acknowledge stops this and the ratio
            // counts below, and leads straight to the final tally.
            for (int32_t i = 0; i <= timeleft && !acked; i++) {
                WriteRight(36, 7, (long)i * PAR_AMOUNT, "%ld");
                if (i % 50 == 0)
                    SD_PlaySound(SND_ENDBONUS1);
                if (present_always || i % 10 == 0)
                    VH_UpdateScreen();
                WaitSoundBreathing();
                if (IN_CheckAck())
                    acked = true;
            }
            if (!acked) {
                VH_UpdateScreen();
                SD_PlaySound(SND_ENDBONUS2);
                WaitSoundBreathing();
            }
        }

        const int ratios[3] = {kr, sr, tr};
        const int rows[3] = {14, 16, 18};
        // The running figure on the screen. It is kept apart from bonus, which is completed after
        // the loops, so skipping the animation costs no points.
        int32_t shown = bonus;
        for (int r = 0; r < 3 && !acked; r++) {
            for (int i = 0; i <= ratios[r] && !acked; i++) {
                WriteRight(37, rows[r], i, "%ld");
                if (i % 10 == 0)
                    SD_PlaySound(SND_ENDBONUS1);
                if (present_always || !(i & 1))
                    VH_UpdateScreen();
                WaitSoundBreathing();
#if QD_SECOND_GAME
                if (r == 1)
                    HeroBreathe();
#endif
                if (IN_CheckAck())
                    acked = true;
            }
            if (acked)
                break;
            // A full ratio adds 10000 to the figure shown, while a ratio of 0 gets a sound of its
            // own and anything between ends with the normal one.
            if (ratios[r] > 99) {
                CLK_Sleep(240);
                SD_StopSound();
                shown += PERCENT100AMT;
                WriteRight(36, 7, shown, "%ld");
                VH_UpdateScreen();
                SD_PlaySound(SND_PERCENT100);
            } else if (ratios[r] == 0) {
                CLK_Sleep(240);
                SD_StopSound();
                SD_PlaySound(SND_NOBONUS);
            } else {
                SD_PlaySound(SND_ENDBONUS2);
            }
            VH_UpdateScreen();
            WaitSoundBreathing();
        }

        // The final tally, also what an acknowledge skips to.
        for (int r = 0; r < 3; r++)
            WriteRight(37, rows[r], ratios[r], "%ld");
        for (int r = 0; r < 3; r++)
            if (ratios[r] > 99)
                bonus += PERCENT100AMT;
        // The points are given once, from the time bonus and the full ratios. With 15000 for time
        // and two full ratios that is 35000.
        GivePoints(bonus);
        WriteRight(36, 7, bonus, "%ld");

        // The entry is chosen by the map within the episode, so a level played again replaces its
        // earlier result.
        if (map >= 0 && map < LRpack) {
            LevelRatios[map].kill = kr;
            LevelRatios[map].secret = sr;
            LevelRatios[map].treasure = tr;
            LevelRatios[map].time = sec;
        }
    }

    DrawScore();
    VH_UpdateScreen();
    lastBreathTime = ScreenTics();
    // Starts a fresh wait, so the key that skipped the count is not meant to dismiss the finished
    // tally as well.
    IN_StartAck();
    while (!IN_CheckAck())
        HeroBreathe();

#if QD_SECOND_GAME
    if (gamestate.mapon == 1) {
        SD_PlaySound(SND_EXTRALIFE);
        CA_CacheGrChunk(STARTFONT + 1);
        Message("This concludes your demo\nof Kelvane! Now,\ngo to your local software\n"
                "store and buy it!");
        UNCACHEGRCHUNK(STARTFONT + 1);
        IN_ClearKeysDown();
        IN_Ack();
    }
#endif

    FadeOutBlack();
    // The play border is restored while the screen is black, ready for the next level.
    DrawPlayBorder();
    UnCacheLump(L_GUYPIC, L_LASTPIC);
}

#if !QD_SECOND_GAME
// Any fixed rule will do: it only has to be the same for the same time.
static char CheckCodeLetter(int a, int b)
{
    // The remainder keeps the result in A to Z as long as the arguments are not negative. For 4
    // and 2 the sum is 28 + 6 + 5 = 39, the remainder 13, the letter N.
    return (char)('A' + (a * 7 + b * 3 + 5) % 26);
}
#endif

// Sums the times in LevelRatios and averages the three ratios over LRpack entries, counting
// entries never filled in as 0. In the second-game build the body is empty and the call returns at
// once.
void Victory(void)
{
#if !QD_SECOND_GAME
    StartCPMusic(SONG_VICTORY);
    IntermissionFrame();
    CA_CacheGrChunk(STARTFONT);
    CA_CacheGrChunk(C_TIMECODEPIC);

    Write(18, 2, "you win!");
    Write(14, 6, "total time");
    Write(12, 12, "averages");
    Write(14, 14, "kill    %");
    Write(10, 16, "secret    %");
    Write(6, 18, "treasure    %");
    VWB_DrawPic(8, 4, L_VICTORYPIC);

    // Wide sums of what is never below 0: results of any size draw digits
    // that have pictures.
    int64_t sec = 0, kr = 0, sr = 0, tr = 0;
    for (int i = 0; i < LRpack; i++) {
        sec += LevelRatios[i].time > 0 ? LevelRatios[i].time : 0;
        kr += LevelRatios[i].kill > 0 ? LevelRatios[i].kill : 0;
        sr += LevelRatios[i].secret > 0 ? LevelRatios[i].secret : 0;
        tr += LevelRatios[i].treasure > 0 ? LevelRatios[i].treasure : 0;
    }
    int64_t min = sec / 60;
    int64_t secs = sec % 60;
    int d[4];
    // Beyond 99 minutes the clock stands at 99:99, since there are two digits for the minutes.
    if (min > 99) {
        d[0] = d[1] = d[2] = d[3] = 9;
    } else {
        d[0] = (int)(min / 10);
        d[1] = (int)(min % 10);
        d[2] = (int)(secs / 10);
        d[3] = (int)(secs % 10);
    }
    VWB_DrawPic(113, 64, L_NUM0PIC + d[0]);
    VWB_DrawPic(129, 64, L_NUM0PIC + d[1]);
    Write(18, 8, ":");
    VWB_DrawPic(153, 64, L_NUM0PIC + d[2]);
    VWB_DrawPic(169, 64, L_NUM0PIC + d[3]);
    VH_UpdateScreen();

    WriteRight(30, 14, (long)(kr / LRpack), "%ld");
    WriteRight(30, 16, (long)(sr / LRpack), "%ld");
    WriteRight(30, 18, (long)(tr / LRpack), "%ld");

    if (gamestate.difficulty >= 2) {
        VWB_DrawPic(240, 64, C_TIMECODEPIC);
        fontnumber = 0;
        fontcolor = 71;
        char code[4];
        // The first letter comes from the minutes, the second from the seconds and the third from
        // those two. A time of 42:10 gives N, then M, then C. As it uses the digits shown, times
        // past the clock's limit share one code.
        code[0] = CheckCodeLetter(d[0], d[1]);
        code[1] = CheckCodeLetter(d[2], d[3]);
        code[2] = CheckCodeLetter(code[0] - 'A', code[1] - 'A');
        code[3] = 0;
        PrintX = 241;
        PrintY = 72;
        US_Print(code);
    }

    fontnumber = 1;
    VH_UpdateScreen();
    FadeInGame();
    IN_Ack();
    FadeOutBlack();
    if (screenHeight % 200 != 0)
        VL_BarScaledCoord(0, 0, (int)screenWidth, (int)screenHeight, 0);

    UNCACHEGRCHUNK(C_TIMECODEPIC);
    UnCacheLump(L_GUYPIC, L_LASTPIC);
    EndText();
#endif
}

void DrawHighScores(void)
{
#if QD_SECOND_GAME
    CacheLump(CONTROLS_LUMP_START, CONTROLS_LUMP_END);
    ClearMScreen();
    DrawStripes(10);
    UnCacheLump(CONTROLS_LUMP_START, CONTROLS_LUMP_END);
    CacheLump(HIGHSCORESPIC, HIGHSCORESDONEPIC);
    CA_CacheGrChunk(STARTFONT + 1);
    VWB_DrawPic(0, 0, HIGHSCORESPIC);
    fontnumber = 1;
    fontcolor = 19;
    backcolor = 41;
#else
    CA_CacheGrChunk(HIGHSCORESPIC);
    CA_CacheGrChunk(STARTFONT);
    CA_CacheGrChunk(C_LEVELPIC);
    CA_CacheGrChunk(C_SCOREPIC);
    CA_CacheGrChunk(C_NAMEPIC);
    ClearMScreen();
    DrawStripes(10);
    VWB_DrawPic(48, 0, HIGHSCORESPIC);
    UNCACHEGRCHUNK(HIGHSCORESPIC);
    VWB_DrawPic(32, 68, C_NAMEPIC);
    VWB_DrawPic(160, 68, C_LEVELPIC);
    VWB_DrawPic(224, 68, C_SCOREPIC);
    fontnumber = 0;
    fontcolor = 15;
    backcolor = 41;
#endif

    for (int i = 0; i < MaxScores; i++) {
        const highscorestruct *s = &Scores[i];
        // Rows are 16 pixels apart from 76 down. CheckHighScore uses the same formula to put the
        // name field on its row.
        const int y = 76 + 16 * i;
        PrintY = (word)y;
#if QD_SECOND_GAME
        PrintX = 16;
#else
        PrintX = 32;
#endif
        char name[MaxHighName + 1];
        memcpy(name, s->name, MaxHighName);
        name[MaxHighName] = 0;   // a configuration file may leave it open
        US_Print(name);

        char buffer[24];
        word w, h;
        word completed = s->completed;
        snprintf(buffer, sizeof(buffer), "%u", (unsigned)completed);
#if QD_SECOND_GAME
        USL_MeasureString(buffer, &w, &h);
        // CheckHighScore receives the map number plus one, so 21 stands for map 20, and a picture
        // replaces the number.
        if (completed == 21) {
            VWB_DrawPic(194 - w + 8, y - 1, HIGHSCORESDONEPIC);
        } else {
            PrintX = (word)(194 - w);
            PrintY = (word)y;
            US_Print(buffer);
        }
#else
        // Moves the digits to codes 129 to 138, where this font is expected to hold its digits for
        // the table. It has to happen before measuring, so that the width fits what is printed.
        for (char *c = buffer; *c; c++)
            *c = (char)(*c + 81);
        USL_MeasureString(buffer, &w, &h);
        // Only the level number has been measured, so the episode prefix starts at this point and
        // the number follows it.
        PrintX = (word)(170 - w);
        PrintY = (word)y;
        char ep[16];
        word episode = s->episode;
        snprintf(ep, sizeof(ep), "E%u/L", (unsigned)episode + 1);
        US_Print(ep);
        US_Print(buffer);
#endif

        int32_t score = s->score;
        snprintf(buffer, sizeof(buffer), "%ld", (long)score);
#if !QD_SECOND_GAME
        for (char *c = buffer; *c; c++)
            *c = (char)(*c + 81);
#endif
        USL_MeasureString(buffer, &w, &h);
#if QD_SECOND_GAME
        // Subtracting the width lines the scores up on their right edge.
        PrintX = (word)(292 - w);
#else
        PrintX = (word)(264 - w);
#endif
        PrintY = (word)y;
        US_Print(buffer);
    }
    VH_UpdateScreen();
#if QD_SECOND_GAME
    UnCacheLump(HIGHSCORESPIC, HIGHSCORESDONEPIC);
    fontnumber = 0;
#endif
}

// Relies on Scores being sorted from best to worst and keeps it so. The table is shown whether or
// not the score gets in; only then is a name asked for.
void CheckHighScore(int32_t score, word other)
{
    highscorestruct myscore;
    memset(&myscore, 0, sizeof(myscore));
    myscore.score = score;
    myscore.completed = other;
    myscore.episode = (word)gamestate.episode;

    int n = -1;
    for (int i = 0; i < MaxScores; i++) {
        int32_t s = Scores[i].score;
        word c = Scores[i].completed;
        // Equal scores are ordered by the level reached, and a complete tie goes below the older
        // entry.
        if (s < score || (s == score && c < other)) {
            // Moves entries down from the bottom up so none is overwritten before it is copied;
            // the last one drops out of the table.
            for (int j = MaxScores - 1; j > i; j--)
                Scores[j] = Scores[j - 1];
            Scores[i] = myscore;
            n = i;
            break;
        }
    }

    StartCPMusic(SONG_ROSTER);
    DrawHighScores();
    FadeInGame();

    if (n != -1) {
        fontcolor = 15;
        backcolor = 41;
        PrintY = (word)(76 + 16 * n);
#if QD_SECOND_GAME
        fontnumber = 1;
        VWB_Bar(14, PrintY - 2, 145, 15, 156);
        VH_UpdateScreen();
        backcolor = 156;
        fontcolor = 15;
        // The name is typed straight into the table entry, which was cleared beforehand and so
        // starts out empty.
        US_LineInput(16, PrintY, Scores[n].name, NULL, true, MaxHighName, 130);
#else
        PrintX = 32;
        US_LineInput(PrintX, PrintY, Scores[n].name, NULL, true, MaxHighName, 100);
#endif
    } else {
        IN_ClearKeysDown();
        IN_UserInput(500);
    }
}

// Shows the level-preparation picture with a full bar and waits briefly. GameLoop calls it except
// after a death. Its window is in real pixels, unlike the 320-wide one from ClearSplitVWB, because
// PreloadUpdate draws the bar from it.
void PreloadGraphics(void)
{
    DrawLevel();
    ClearSplitVWB();
    const unsigned s = scaleFactor;
    VL_BarScaledCoord(0, 0, (int)screenWidth, (int)(screenHeight - 39 * s), bordercol);
    // The horizontal position is passed in units of eight pixels: dividing by 16 gives half the
    // free width, in eighths.
    LatchDrawPicScaledCoord((screenWidth - 224 * s) / 16, (screenHeight - 88 * s) / 2, PREPAREPIC);
    WindowX = (word)((screenWidth - 224 * s) / 2);
    WindowY = (word)((screenHeight - 88 * s) / 2);
    WindowW = (word)(224 * s);
    WindowH = (word)(48 * s);

    VH_UpdateScreen();
    FadeInGame();
    PreloadUpdate(10, 10);
    IN_UserInput(70);
    FadeOutBlack();
    DrawPlayBorder();
    VH_UpdateScreen();
}

// Draws a progress bar along the bottom of the current window, so WindowX, WindowY, WindowW and
// WindowH must be set in screen pixels first.
int PreloadUpdate(unsigned current, unsigned total)
{
    const unsigned s = scaleFactor;
    const int x = WindowX + 5 * (int)s;
    const int y = WindowY + WindowH - 3 * (int)s;
    const unsigned w = WindowW - 10 * s;
    VL_BarScaledCoord(x, y, (int)w, 2 * (int)s, 0);
    // Multiplying before dividing keeps the fraction: 5 of 10 with a width of 214 fills 107
    // pixels. A total of 0 leaves the bar empty instead of dividing by zero.
    const unsigned filled = total ? current * w / total : 0;
    if (filled) {
        VL_BarScaledCoord(x, y, (int)filled, 2 * (int)s, 55);
        // A second colour over the upper half, one unit shorter than the filled part, gives the
        // bar a highlight.
        VL_BarScaledCoord(x, y, (int)(filled - s), (int)s, 50);
    }
    VH_UpdateScreen();
    return 0;
}

#if !QD_SECOND_GAME
// Shows the notice until it is acknowledged and returns with it still on the screen, so the caller
// has to fade out.
void NonShareware(void)
{
    FadeOutBlack();
    ClearMScreen();
    DrawStripes(10);
    CA_CacheGrChunk(STARTFONT + 1);
    fontnumber = 1;
    PrintX = 110;
    PrintY = 15;
    fontcolor = 71;
    backcolor = 45;
    US_Print("Attention");

    fontcolor = 19;
    WindowX = 40;
    PrintX = 40;
    PrintY = 60;
    US_Print("This game is NOT shareware.\n");
    US_Print("Please do not distribute it.\n");
    US_Print("Thanks.\n\n");
    US_Print("        The Korvath team\n");
    VH_UpdateScreen();
    FadeInGame();
    IN_Ack();
}
#endif

// Shows the rating picture for a limited time, or less if there is input, and leaves the screen
// black. The picture's chunk can be released before the fade because it has already been drawn.
void PG13(void)
{
    FadeOutBlack();
    VWB_Bar(0, 0, 320, 200, 130);
    CA_CacheGrChunk(PG13PIC);
    VWB_DrawPic(216, 110, PG13PIC);
    VH_UpdateScreen();
    UNCACHEGRCHUNK(PG13PIC);
    FadeInGame();
    IN_UserInput(490);
    FadeOutBlack();
}
