#pragma once
// Alerts that never stack.

#include "kit/ui/AlertView.h"

// Shows the alert unless an alert is already on screen.
void showElegantly(kit::AlertView& alert);
