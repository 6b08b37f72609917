// Developer keys: inspection windows, cheats, warping and screenshots.
#ifndef HV_DEBUG_H
#define HV_DEBUG_H

#include "qd_types.h"

// Returns true when the caller must redraw the play border.
int DebugKeys(void);
void CountObjects(void);
void BasicOverhead(void);
void PictureGrabber(void);

#endif
