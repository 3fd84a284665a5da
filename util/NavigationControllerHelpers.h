#pragma once
// Shortcuts on navigation controllers.

#include <memory>

#include "kit/ui/NavigationController.h"

// The bottom of the stack; nullptr for an empty stack.
std::shared_ptr<kit::ViewController> rootViewController(const kit::NavigationController& navigation);
