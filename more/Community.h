#pragma once
// How the launch gives the application its riders' community: the screen links through
// which the line screens' menus open the ratings and the correction form of a line
// direction, and the console command `notices` that opens the notice board over the
// tab the rider sees.

void installCommunity();
