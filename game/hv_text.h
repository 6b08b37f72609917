// Paged text articles: the help text and the episodes' end texts
// (first-game build only).
#ifndef HV_TEXT_H
#define HV_TEXT_H

#include "qd_types.h"

#if !QD_SECOND_GAME
constexpr int helpextern = 147;
constexpr int endextern = 152;

void HelpScreens(void);
void EndText(void);
// Lays out and pages through an article ending at `textend` (below), or at
// its first zero byte; the text must end with ^E within its first 30000 bytes.
void ShowArticle(char *article);

// The pager's layout, for tools and tests: `text` is the reading position.
// `textend`, when set, is where the article ends (its byte must be readable,
// zero bytes before it are ordinary control characters); when null the
// article ends at its first zero byte.
constexpr int TEXTROWS = 15;
extern char *text;
extern char *textend;
extern int pagenum, numpages;
extern int leftmargin[TEXTROWS], rightmargin[TEXTROWS];
extern int rowon;
extern byte layoutdone;
void CacheLayoutGraphics(void);
void PageLayout(signed char shownumber);
#endif

#endif
