#pragma once
// What the stand-ins of the system's own screens (the mail and message composers, the
// camera picker) share: they are presented over everything else, so the driver's
// answer goes to the deepest presented screen of the key window when it is one of
// them; and the composers' plain look, a white page with a top bar (cancel at its
// left, the centred title, send at its right) and the text they were given.

#include <memory>
#include <string>

#include "kit/ui/ViewController.h"

namespace kit {
class Button;
class Label;
class View;
}  // namespace kit

namespace kit::services {

// The deepest screen presented in the key window; nullptr without one.
std::shared_ptr<ViewController> deepestPresentedScreen();

template <class Screen>
std::shared_ptr<Screen> presentedOnTop() {
    return std::dynamic_pointer_cast<Screen>(deepestPresentedScreen());
}

// A composer's page: the top bar with "取消", the title and "发送" (their actions are
// the caller's), then `above` points of fields the caller adds itself, then the
// multi-line body label named "body" filling the rest.
struct ComposerPage {
    std::shared_ptr<View> view;
    std::shared_ptr<Label> body;
    std::shared_ptr<Button> cancel;
    std::shared_ptr<Button> send;
};
ComposerPage makeComposerPage(const std::string& title, double above);
// Where the fields under a composer's top bar begin, and their side margin.
inline constexpr double kComposerHeaderHeight = 64;
inline constexpr double kComposerMargin = 10;

}  // namespace kit::services
