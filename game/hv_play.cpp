// The actor pool: a fixed array chained into a play list and a free list.
#include "hv_play.h"

objstruct objlist[MAXACTORS];
objstruct *player, *lastobj, *objfreelist, *newobj;
int32_t playstate;

void InitActorList(void)
{
    for (int i = 0; i < MAXACTORS; i++) {
        objlist[i].prev = i + 1 < MAXACTORS ? &objlist[i + 1] : NULL;
        objlist[i].next = NULL;
    }
    objfreelist = &objlist[0];
    lastobj = NULL;
    // The player is always the first actor of the play list.
    player = GetNewActor();
}

objstruct *GetNewActor(void)
{
    if (!objfreelist)
        Quit("GetNewActor: No free spots in objlist!");
    newobj = objfreelist;
    objfreelist = newobj->prev;
    memset(newobj, 0, sizeof(*newobj));
    if (lastobj)
        lastobj->next = newobj;
    newobj->prev = lastobj;
    newobj->activity = ac_no;
    lastobj = newobj;
    return newobj;
}

// The record keeps its next link, so the play loop's walk can step past an
// actor removed in its own turn.
void RemoveObj(objstruct *gone)
{
    if (gone == player)
        Quit("RemoveObj: Tried to remove the player!");
    gone->state = NULL;
    if (gone == lastobj)
        lastobj = gone->prev;
    else
        gone->next->prev = gone->prev;
    gone->prev->next = gone->next;
    gone->prev = objfreelist;
    objfreelist = gone;
}
