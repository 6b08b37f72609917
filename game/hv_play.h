// The actor pool and the play loop.
#ifndef HV_PLAY_H
#define HV_PLAY_H

#include "hv_def.h"

void InitActorList(void);
objstruct *GetNewActor(void);
void RemoveObj(objstruct *gone);

#endif
