#pragma once
// The notifications the car-service screens send each other.

// Asks the car home to open a car's detail (after registering, or from the drive
// records with nothing to show).
inline constexpr const char* kGoReserveNotification = "GoReserve";
// The licence changed: the settings show it again.
inline constexpr const char* kReloadDriveNotification = "ReloadDrive";
