#pragma once
// How the launch gives the application its car service: the member's record brought to
// the present form (a credential stored by an older version moves to the secret store),
// the screen link the home screen opens the car home through, and the console command
// `car`, which presents the car home as the home screen's car button does.

void installCarService();
