#pragma once
// Console commands that scroll what the rider sees: `scroll DX DY` drags the scroll view
// under the middle of the screen (or else the front-most one) by so many points, as a
// rider's swipe does (a positive DY shows content further down; a paging view settles on
// a page), and `pull [POINTS]` pulls it down past its top and lets go, as a rider
// refreshes a list. The window's mouse wheel scrolls through scrollWheelAt.

#include "kit/foundation/Geometry.h"

namespace kit {

class Driver;

void registerScrollCommands(Driver& driver);

// A turn of the wheel over the window point: the innermost scroll view there that can
// move by (dx, dy) points does (a paging one turns a page); a strip that only moves
// sideways takes a vertical turn sideways. False when none moved or an alert is up.
bool scrollWheelAt(Point windowPoint, double dx, double dy);

}  // namespace kit
