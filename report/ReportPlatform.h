#pragma once
// How the launch gives the application its incident reporting: the screen link the
// more tab opens the entry through, and the console command `report` that opens it
// over the tab the rider sees.

void installReportPlatform();
