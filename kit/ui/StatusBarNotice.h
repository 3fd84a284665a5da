#pragma once
// A short text shown over the status bar, as upload progress is on the phone: one form
// stays until the next text replaces it, the other hides itself after a second. The
// renderer draws it over the status bar and the driver's screen text lists it.
// Main thread only.

#include <string>
#include <vector>

namespace kit {

class StatusBarNotice {
public:
    static constexpr double dismissDelay = 1.0;

    // Stays until the next text.
    static void show(std::string text);
    // Hides itself dismissDelay seconds later unless another text came first.
    static void showAndDismiss(std::string text);
    static void hide();
    // "" when nothing is shown.
    static const std::string& text();
    // Every text shown since the start, oldest first, as a tester reads them back.
    static const std::vector<std::string>& shownTexts();
    static void resetForTests();
};

}  // namespace kit
