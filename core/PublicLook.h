#pragma once
// The application's look: its bar colour on navigation controllers, fonts, main colour
// and bundle images.

#include <memory>
#include <string>
#include <string_view>

#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"

namespace kit {
class NavigationController;
class ViewController;
}  // namespace kit

namespace Public {

// A navigation controller in the application's bar colour.
std::shared_ptr<kit::NavigationController> navigationControllerFromRootViewController(
    std::shared_ptr<kit::ViewController> root);

std::string imagePath();
// A bundle image read from its file each time (not cached); nullptr when missing.
kit::ImagePtr imageWithName(std::string_view name);
kit::ImagePtr imageWithName(std::string_view name, std::string_view type);
kit::Font fontWithContent();
kit::Font fontWithTitle();
kit::Color mainColor();

}  // namespace Public
