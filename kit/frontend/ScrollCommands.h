#pragma once
// The console's finger on a scrolling view: `scroll DX DY` drags the scroll view under
// the middle of the screen by DX DY points (positive shows what lies further right or
// further down), settling on a page where it pages, as a rider's swipe does.

namespace kit {

class Driver;

void registerScrollCommands(Driver& driver);

}  // namespace kit
