#pragma once
// The process entry of the application: picks the front end from the command line
// and runs the application in it until the front end ends.

#include <functional>
#include <memory>

namespace kit {

class ApplicationDelegate;

// `--console` (also the default): a virtual clock starting at the real time, the
// application launched headless, then one driver command a line from standard input
// with the results on standard output, until the input ends or `quit`.
// Returns the process exit code.
int ApplicationMain(int argc, char** argv, std::function<std::shared_ptr<ApplicationDelegate>()> makeDelegate);

}  // namespace kit
