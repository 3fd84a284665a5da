// The process entry: hands control to kit with AppDelegate as the application delegate.
#include "launch/AppDelegate.h"
#include "kit/frontend/ApplicationMain.h"

int main(int argc, char** argv) {
    return kit::ApplicationMain(argc, argv, [] { return kit::make<AppDelegate>(); });
}
