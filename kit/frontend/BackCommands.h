#pragma once
// One step back, as a desktop's Escape key takes it: the cancel button of the alert or
// sheet on top, else the pop-up menu up, else the screen the rider sees, through its
// bar's left button (back or close) as a tap would, or popped off its stack when its
// bar shows none. A tab's own screen has nothing to go back to. The console's `back`
// command and the window's Escape key both take it.

#include <string>

namespace kit {

class Driver;

struct BackStep {
    bool taken = false;
    std::string what;  // what was done, or why nothing was
};

BackStep stepBack(Driver& driver);

void registerBackCommands(Driver& driver);

}  // namespace kit
