#pragma once
// The arrival board's pop-up menu: the bus map of its live line, the ratings and the
// corrections of the direction, and sharing the wait for the first bus.

#include <memory>
#include <string>

#include "core/LiveLine.h"
#include "core/SubBus.h"
#include "kit/ui/ViewController.h"

namespace eleStationMenu {

// Shows the four items under the navigation bar's right button; each acts on the
// screen while it lives.
void show(kit::ViewController& screen, const std::shared_ptr<LiveLine>& line);
// What an item does, by its title with white space trimmed; another title does nothing.
void choose(kit::ViewController& screen, const std::shared_ptr<LiveLine>& line, const std::string& title);
// Pushes the bus map of the live line.
void goMap(kit::ViewController& screen, const std::shared_ptr<LiveLine>& line);
// "还有2分5秒" for the first bus; "" without one or with no wait.
std::string waitText(const SubBus& sub);

}  // namespace eleStationMenu
