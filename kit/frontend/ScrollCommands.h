#pragma once
// Console commands that scroll what the rider sees: `scroll DX DY` drags the scroll view
// under the middle of the screen (or else the front-most one) by so many points, as a
// rider's swipe does (a positive DY shows content further down; a paging view settles on
// a page), and `pull [POINTS]` pulls it down past its top and lets go, as a rider
// refreshes a list.

namespace kit {

class Driver;

void registerScrollCommands(Driver& driver);

}  // namespace kit
