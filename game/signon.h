// The built-in sign-on picture shown while the managers start.
#ifndef SIGNON_H
#define SIGNON_H

#include "qd_types.h"

constexpr int SIGNONWIDTH = 320;
constexpr int SIGNONHEIGHT = 200;

// 320 x 200 palette indices, row by row until SignonScreen rearranges them
// in place into planes.
extern byte *const signon;

#endif
