#pragma once
// Console commands that scroll what the rider sees: `scroll DX DY` drags the front-most
// scroll view by so many points (a positive DY shows content further down), and
// `pull [POINTS]` pulls it down past its top and lets go, as a rider refreshes a list.

namespace kit {

class Driver;

void registerScrollCommands(Driver& driver);

}  // namespace kit
