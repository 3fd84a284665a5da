#pragma once
// The process entry of the application: picks the front end from the command line
// and runs the application in it until the front end ends.

#include <functional>
#include <memory>

namespace kit {

class ApplicationDelegate;

// `--console`: a virtual clock starting at the real time, the application launched
// headless, then one driver command a line from standard input with the results on
// standard output, until the input ends or `quit`.
// `--window`: the phone's screen in a desktop window on the real clock, until the
// window closes; an error when no window can be opened.
// Without either: the window when there is a display to open it on, else the console.
// Returns the process exit code.
int ApplicationMain(int argc, char** argv, std::function<std::shared_ptr<ApplicationDelegate>()> makeDelegate);

}  // namespace kit
