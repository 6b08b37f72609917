// The paged text articles: the help text and the end texts.
#include "hv_text.h"

#if !QD_SECOND_GAME

#include <stdio.h>
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "hv_def.h"
#include "hv_game.h"
#include "hv_menu.h"
#include "hv_numbers.h"
#include "qd_ca.h"
#include "qd_clock.h"
#include "qd_in.h"
#include "qd_sd.h"
#include "qd_vh.h"
#include "qd_vl.h"

// Shows marked-up text one screen page at a time, with '^' commands for pages, pictures, colours
// and positions. The chunk routines at the end copy an article and hand it to ShowArticle, which
// runs CacheLayoutGraphics once to load the pictures and count the pages, then PageLayout for each
// page shown. They share the reading position text: a finished page normally leaves it on the '^'
// of the next ^P or ^E, so laying out again moves forward. The pen (px, py), the row number rowon
// and the margins of each row decide where the next word goes.
constexpr int BACKCOLOR = 0x11;
constexpr int WORDLIMIT = 80;
constexpr int FONTHEIGHT = 10;
constexpr int TOPMARGIN = 16;
constexpr int BOTTOMMARGIN = 32;
constexpr int LEFTMARGIN = 16;
constexpr int RIGHTMARGIN = 16;
constexpr int PICMARGIN = 8;
// The division drops the remainder: (200 - 16 - 32) / 10 is 15 rows.
static_assert(TEXTROWS == (200 - TOPMARGIN - BOTTOMMARGIN) / FONTHEIGHT, "rows");
constexpr int SPACEWIDTH = 7;
constexpr int SCREENPIXWIDTH = 320;
constexpr int SCREENMID = SCREENPIXWIDTH / 2;
constexpr int ARTICLELIMIT = 30000;


char *text;
char *textend;
int pagenum, numpages;
// Pixel limits of each text row, reset for each page and narrowed by ^G beside a picture.
int leftmargin[TEXTROWS], rightmargin[TEXTROWS];
int rowon;
byte layoutdone;
int picx, picy, picnum, picdelay;

namespace {

// Where the article began, so that nothing steps back before it.
char *articlestart;
// Where every scan stops: zero bytes inside a chunk are ordinary text.
const char *scanend;

// With no textend the length is measured from the current position, so text must not already be
// past the terminating zero.
void FindEnd(void)
{
    scanend = textend ? textend : text + strlen(text);
}

inline bool AtEnd(void)
{
    return text >= scanend;
}

// Consumes the newline too, so reading goes on at the start of the next line.
void RipToEOL(void)
{
    while (!AtEnd() && *text++ != '\n')
        ;
}

// Skips everything before the first digit, including the command letter, commas and a minus sign,
// so "-5" reads as 5. A missing argument is therefore taken from the next digits further on, even
// on a later line; at the article's end the result is 0.
int ParseNumber(void)
{
    // The end of the article stops the search for digits.
    while (!AtEnd() && (*text < '0' || *text > '9'))
        text++;
    int count = 0;
    long value = 0;
    while (!AtEnd() && *text >= '0' && *text <= '9') {
        // The 80th digit quits.
        if (++count >= WORDLIMIT)
            Quit("ParseNumber: Number too long in article");
        // Keeps the value within seven digits: later digits are consumed but ignored, so 12345678
        // gives 1234567.
        if (value < 1000000)
            value = value * 10 + (*text - '0');
        text++;
    }
    return (int)value;
}

// Must run before a picture number is used, since ^G indexes pictable with pic - STARTPICS.
void CheckPicture(int pic, const char *command)
{
    if (pic < STARTPICS || pic >= STARTPICS + NUMPICS)
        Quit("%s: Picture %d in article is not a picture", command, pic);
}

void ParsePicCommand(void)
{
    picy = ParseNumber();
    picx = ParseNumber();
    picnum = ParseNumber();
    RipToEOL();
}

void ParseTimedCommand(void)
{
    picy = ParseNumber();
    picx = ParseNumber();
    picnum = ParseNumber();
    picdelay = ParseNumber();
    RipToEOL();
}

void TimedPicCommand(void)
{
    ParseTimedCommand();
    CheckPicture(picnum, "TimedPicCommand");
    // Puts what is laid out so far on the screen, so that it can be seen during the wait before
    // the picture is drawn.
    VH_UpdateScreen();
    // A picdelay of 70 gives 1000, one of 7 gives 100; zero skips the wait.
    if (picdelay > 0)
        CLK_Sleep((Uint32)((int64_t)picdelay * 100 / 7));
    // The column is rounded down to a multiple of 8: 45 becomes 40.
    VWB_DrawPic(picx & ~7, picy, picnum);
}

// Moves the pen to the left margin of the next row. On a full page rowon is left at TEXTROWS, one
// past the margin arrays, so callers must look at layoutdone before they index with it again.
void NewLine(void)
{
    if (++rowon == TEXTROWS) {
        // Full page: what does not fit is dropped up to the next page.
        layoutdone = 1;
        for (;;) {
            if (AtEnd())
                return;
            if (*text == '^') {
                char ch = (char)toupper((unsigned char)text[1]);
                if (ch == 'E' || ch == 'P')
                    return;
            }
            text++;
        }
    }
    px = leftmargin[rowon];
    py += FONTHEIGHT;
}

// Only a newline moves the pen; other control characters, and spaces that do not directly follow a
// word, are swallowed.
void HandleCtrls(void)
{
    char ch = *text++;
    if (ch == '\n')
        NewLine();
}

// Collects characters up to the next space or control character and draws them as one unit, so
// words are never split. A word may have 79 characters at most, which leaves room for the closing
// zero.
void HandleWord(void)
{
    char wword[WORDLIMIT];
    int wordindex = 0;
    wword[wordindex++] = *text++;
    while (!AtEnd() && (unsigned char)*text > 32) {
        wword[wordindex] = *text++;
        if (++wordindex == WORDLIMIT)
            Quit("PageLayout: Word limit exceeded");
    }
    wword[wordindex] = 0;

    word wwidth, wheight;
    VW_MeasurePropString(wword, &wwidth, &wheight);
    // Rows beside a picture can be narrower than the one below, so the fit is tested again after
    // each new line. If the page fills up the word is dropped, as text already stands at the next
    // page.
    while (px + wwidth > rightmargin[rowon]) {
        NewLine();
        if (layoutdone)
            return;
    }
    VWB_DrawPropString(wword);

    while (*text == ' ') {
        px += SPACEWIDTH;
        text++;
    }
}

int HexValue(char c)
{
    c = (char)toupper((unsigned char)c);
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void HandleCommand(void)
{
    // From here text is on the command letter; ParseNumber skips it while looking for digits.
    text++;
    switch (toupper((unsigned char)*text)) {
    case 'B': {
        // The article gives y before x, here as in the picture commands.
        int by = ParseNumber();
        int bx = ParseNumber();
        int bw = ParseNumber();
        int bh = ParseNumber();
        VWB_Bar(bx, by, bw, bh, BACKCOLOR);
        RipToEOL();
        break;
    }
    case ';':
        RipToEOL();
        break;
    case 'P':
    case 'E':
        layoutdone = 1;
        // Steps back onto the '^', where PageLayout expects the next page to start.
        text--;
        break;
    case 'C': {
        text++;
        // Each of the two characters is consumed even when it is no digit.
        if (!AtEnd()) {
            int v = HexValue(*text++);
            if (v >= 0)
                fontcolor = (byte)v;
        }
        // The first digit becomes the high half: "4f" gives 4, then 64, then 64 + 15 = 79.
        fontcolor = (byte)(fontcolor * 16);
        if (!AtEnd()) {
            int v = HexValue(*text++);
            if (v >= 0)
                fontcolor = (byte)(fontcolor + v);
        }
        break;
    }
    case '>':
        px = SCREENMID;
        text++;
        break;
    case 'L': {
        int ly = ParseNumber();
        // Snaps the given y to the row grid: 57 gives row (57 - 16) / 10 = 4, and py becomes 56.
        int row = (ly - TOPMARGIN) / FONTHEIGHT;
        // The margins exist for the text rows only.
        if (row < 0)
            row = 0;
        if (row > TEXTROWS - 1)
            row = TEXTROWS - 1;
        rowon = row;
        py = TOPMARGIN + rowon * FONTHEIGHT;
        px = ParseNumber();
        if (px > SCREENPIXWIDTH - 1)
            px = SCREENPIXWIDTH - 1;
        RipToEOL();
        break;
    }
    case 'T':
        TimedPicCommand();
        break;
    case 'G': {
        ParsePicCommand();
        CheckPicture(picnum, "PageLayout");
        VWB_DrawPic(picx & ~7, picy, picnum);
        const int picwidth = pictable[picnum - STARTPICS].width;
        const int picheight = pictable[picnum - STARTPICS].height;
        int picmid = picx + picwidth / 2;
        // Finds the text rows the picture touches: picy 40 with height 50 covers rows 2 to 7. The
        // clamps keep the loop within the margin arrays.
        int top = (picy - TOPMARGIN) / FONTHEIGHT;
        if (top < 0)
            top = 0;
        int bottom = (picy + picheight - TOPMARGIN) / FONTHEIGHT;
        if (bottom >= TEXTROWS)
            bottom = TEXTROWS - 1;
        for (int i = top; i <= bottom; i++) {
            // The text goes on the wider side. A picture at x 200, 80 wide, has its middle at 240,
            // right of 160, so those rows now end at 192.
            if (picmid > SCREENMID)
                rightmargin[i] = picx - PICMARGIN;
            else
                leftmargin[i] = picx + picwidth + PICMARGIN;
        }
        // The pen may already stand where the picture now is, so it is pushed clear of it.
        if (px < leftmargin[rowon])
            px = leftmargin[rowon];
        break;
    }
    default:
        break;
    }
}

// Searches backwards for the previous ^P. It steps before it tests, so a '^' that text already
// rests on does not count.
void BackPage(void)
{
    pagenum--;
    do {
        if (text <= articlestart) {
            text = articlestart;
            return;
        }
        text--;
    } while (!(*text == '^' && toupper((unsigned char)text[1]) == 'P'));
}

} // namespace

// Must run before PageLayout, which draws these pictures and prints numpages. Commands are parsed
// just as in the layout, but nothing is drawn; at ^E the reading position returns to the start.
void CacheLayoutGraphics(void)
{
    char *bombpoint = text + ARTICLELIMIT;
    char *textstart = text;
    pagenum = numpages = 0;
    FindEnd();

    for (;;) {
        if (AtEnd() || text >= bombpoint)
            break;
        if (*text++ == '^') {
            char ch = (char)toupper((unsigned char)*text);
            if (ch == 'P') {
                numpages++;
            } else if (ch == 'E') {
                CA_CacheGrChunk(H_TOPWINDOWPIC);
                CA_CacheGrChunk(H_LEFTWINDOWPIC);
                CA_CacheGrChunk(H_RIGHTWINDOWPIC);
                CA_CacheGrChunk(H_BOTTOMINFOPIC);
                text = textstart;
                return;
            } else if (ch == 'G') {
                ParsePicCommand();
                CheckPicture(picnum, "CacheLayoutGraphics");
                CA_CacheGrChunk(picnum);
            } else if (ch == 'T') {
                ParseTimedCommand();
                CheckPicture(picnum, "CacheLayoutGraphics");
                CA_CacheGrChunk(picnum);
            }
        }
    }
    // Reached when the article ends, or its first 30000 bytes are used up, before a ^E is found.
    Quit("CacheLayoutGraphics: No ^E to terminate file!");
}

void PageLayout(signed char shownumber)
{
    const byte oldfontcolor = fontcolor;
    fontcolor = 0;

    VWB_Bar(0, 0, 320, 200, BACKCOLOR);
    VWB_DrawPic(0, 0, H_TOPWINDOWPIC);
    VWB_DrawPic(0, 8, H_LEFTWINDOWPIC);
    VWB_DrawPic(312, 8, H_RIGHTWINDOWPIC);
    VWB_DrawPic(8, 176, H_BOTTOMINFOPIC);

    for (int i = 0; i < TEXTROWS; i++) {
        leftmargin[i] = LEFTMARGIN;
        rightmargin[i] = SCREENPIXWIDTH - RIGHTMARGIN;
    }
    px = LEFTMARGIN;
    py = TOPMARGIN;
    rowon = 0;
    layoutdone = 0;
    FindEnd();

    while (!AtEnd() && (unsigned char)*text <= 32)
        text++;
    // Blank space before the page is allowed, but the first visible characters must be ^P; the
    // rest of that line is skipped.
    if (*text != '^' || toupper((unsigned char)text[1]) != 'P')
        Quit("PageLayout: Text not headed with ^P");
    RipToEOL();

    do {
        if (AtEnd())
            break;   // only past a misplaced ^E: stop at the article's end
        char ch = *text;
        if (ch == '^')
            HandleCommand();
        else if (ch == 9) {
            // Moves to the next multiple of 8, a full 8 when already on one: 17 and 16 both give
            // 24.
            px = (px + 8) & ~7;
            text++;
        } else if ((unsigned char)ch <= 32)
            HandleCtrls();
        else
            HandleWord();
    } while (!layoutdone);

    pagenum++;
    if (shownumber) {
        char str[32];
        snprintf(str, sizeof(str), "pg %d of %d", pagenum, numpages);
        px = 213;
        py = 183;
        fontcolor = 0x4f;
        VWB_DrawPropString(str);
    }
    // Colour changes made by ^C or the page number do not outlast the page.
    fontcolor = oldfontcolor;
}

void ShowArticle(char *article)
{
    text = articlestart = article;
    const int oldfontnumber = fontnumber;
    fontnumber = 0;
    CA_CacheGrChunk(STARTFONT);
    VWB_Bar(0, 0, 320, 200, BACKCOLOR);
    CacheLayoutGraphics();

    bool newpage = true, firstpage = true;
    CursorInfo ci;
    do {
        if (newpage) {
            newpage = false;
            PageLayout(true);
            VH_UpdateScreen();
            if (firstpage) {
                VL_FadeIn(0, 255, gamepal, 10);
                firstpage = false;
            }
        }
        CLK_Sleep(5);
        // Cleared before each poll, so that a key pressed for an earlier page turn is not acted on
        // again.
        LastScan = 0;
        ReadAnyControl(&ci);
        int32_t dir = ci.dir;
        if (dir != dir_North && dir != dir_South) {
            switch (LastScan) {
            case SDLK_UP:
            case SDLK_LEFT:
            case SDLK_PAGEUP:
                dir = dir_North;
                break;
            case SDLK_DOWN:
            case SDLK_RIGHT:
            case SDLK_RETURN:
            case SDLK_PAGEDOWN:
                dir = dir_South;
                break;
            default:
                // Without a mapped key, the first button turns the page forward.
                if (ci.button0)
                    dir = dir_South;
                break;
            }
        }
        switch (dir) {
        case dir_North:
        case dir_West:
            if (pagenum > 1) {
                // The first step back finds the start of the page on show, the second the page
                // before it. From page 3 pagenum drops to 1, and PageLayout raises it to 2.
                BackPage();
                BackPage();
                newpage = true;
            }
            // Spaces out page turns while a key or direction is held.
            TicDelay(20);
            break;
        case dir_South:
        case dir_East:
            if (pagenum < numpages)
                newpage = true;
            TicDelay(20);
            break;
        default:
            break;
        }
    } while (LastScan != SDLK_ESCAPE && !ci.button1);

    IN_ClearKeysDown();
    fontnumber = oldfontnumber;
}

// A cached chunk has no terminator of its own: the pager reads a copy that
// ends in one, so no scan can run past the chunk.
static void ShowArticleChunk(int chunk)
{
    CA_CacheGrChunk(chunk);
    const byte *data = CA_CachedGrChunk(chunk, "ShowArticle");
    const int32_t size = CA_GrChunkSize(chunk);
    char *copy = (char *)malloc((size_t)size + 1);
    CHECKMALLOCRESULT(copy);
    memcpy(copy, data, (size_t)size);
    copy[size] = 0;
    // Must be set before ShowArticle, whose scans take their end from it; zero bytes inside the
    // chunk then do not cut the article short.
    textend = copy + size;
    ShowArticle(copy);
    // Cleared because the copy is about to be freed; an article shown directly afterwards ends at
    // its first zero byte again.
    textend = NULL;
    free(copy);
    UNCACHEGRCHUNK(chunk);
}

void HelpScreens(void)
{
    ShowArticleChunk(helpextern);
    VL_FadeOut(0, 255, 0, 0, 0, 30);
    FreeMusic();
}

void EndText(void)
{
    SD_StopDigitized();
    int episode = gamestate.episode;
    // Episodes 0 to 5 select chunks 152 to 157; any other value falls back to the first.
    if (episode < 0 || episode > 5)
        episode = 0;
    ShowArticleChunk(endextern + episode);
    VL_FadeOut(0, 255, 0, 0, 0, 30);
    fontcolor = 0;
    backcolor = 15;
    IN_ClearKeysDown();
    if (MousePresent && IN_IsInputGrabbed())
        IN_CenterMouse();
    FreeMusic();
}

#endif
