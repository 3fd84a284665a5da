/*
 * Reads the bottom of a navigation controller's stack, answering nullptr when the stack is empty.
 */
#include "util/NavigationControllerHelpers.h"

std::shared_ptr<kit::ViewController> rootViewController(const kit::NavigationController& navigation) {
    const auto& stack = navigation.viewControllers();
    return stack.empty() ? nullptr : stack.front();
}
