#pragma once
// The settings migration, run once per launch before any screen: it brings the stored
// settings of an older version (or of none) up to the running one.

// The one-time picture guides of the car-service entry and of the arrival board: an
// installation or upgrade turns them on, the screens turn them off once shown.
inline constexpr const char* kVyxFirstKey = "isVyxFirst";
inline constexpr const char* kGuideEleKey = "kUDGuideEle";

namespace Public {

// Clears the server address, migrates the settings after an install or upgrade, makes
// the current city's folder and converts an old plain line history into counted entries.
void initApp();

}  // namespace Public
