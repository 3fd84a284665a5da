/*
 * Drops, rather than queues, an alert while another one is visible.
 */
#include "util/AlertViewHelpers.h"

#include "kit/ui/Application.h"

void showElegantly(kit::AlertView& alert) {
    if (kit::Application::shared().visibleAlerts().empty()) alert.show();
}
