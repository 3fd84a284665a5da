#pragma once
// Console commands that open the feedback conversation and the subway map as the more
// tab does, for a rider at the console before the more tab offers them:
//   feedback   the conversation, presented in a navigation stack of its own
//   subway     the subway map, pushed on the tab on screen

#include <string>

// appKey: the feedback service's app key, which the screen is given before it loads.
void installFeedbackCommands(std::string appKey);
