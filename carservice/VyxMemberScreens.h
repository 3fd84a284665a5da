#pragma once
// Fills the car service's links to the member's screens: a car's detail, the drive
// records (with the settings, licence preview and about pages behind them) and the
// registration.

void installMemberScreens();
