// Compiled, never linked, by the FactoryOnly tests: kit's objects are made only through
// kit::make, which runs didInit(). With a PROBE_ macro set, this makes one the other way
// and must be refused for the constructor's access; without one it must compile.

#include <memory>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/View.h"

void probe() {
#if defined(PROBE_MAKE_SHARED_VIEW)
    std::make_shared<kit::View>();
#elif defined(PROBE_MAKE_SHARED_CONTROLLER)
    // A controller made this way would have an empty stack and no bar delegate.
    std::make_shared<kit::NavigationController>(kit::make<kit::ViewController>());
#elif defined(PROBE_VIEW_ON_STACK)
    kit::View view;
#elif defined(PROBE_MAKE_SHARED_TIMER)
    // A timer made this way would never be scheduled.
    std::make_shared<kit::Timer>(1.0, [](kit::Timer&) {}, false, kit::Value());
#else
    kit::make<kit::View>();
    kit::make<kit::NavigationController>(kit::make<kit::ViewController>());
    kit::Timer::scheduledTimer(1.0, [](kit::Timer&) {});
#endif
}
