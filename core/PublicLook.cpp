/*
 * Gives the application's shared look from fixed values: a navigation controller whose bar is
 * drawn from one colour, content and title fonts of 15 and bold 17 points, the main colour, and
 * images looked up under the bundle's images folder.
 */
#include "core/PublicLook.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Paths.h"
#include "kit/ui/NavigationController.h"
#include "util/NavigationBarHelpers.h"

std::shared_ptr<kit::NavigationController> Public::navigationControllerFromRootViewController(
    std::shared_ptr<kit::ViewController> root) {
    auto navigation = kit::make<kit::NavigationController>(std::move(root));
    setBackgroundImageWithColor(*navigation->navigationBar(), kit::Color::rgb255(99, 189, 234));
    return navigation;
}

// This is the documents directory, not the bundle folder that imageWithName reads from.
std::string Public::imagePath() { return kit::paths::documents(); }

// The type defaults to png, so a bare name is looked up as a png resource under images.
kit::ImagePtr Public::imageWithName(std::string_view name) { return imageWithName(name, "png"); }

kit::ImagePtr Public::imageWithName(std::string_view name, std::string_view type) {
    std::string path = kit::Bundle::main().pathForResource(kit::paths::join("images", name), type);
    // An empty path means the bundle has no such resource, so no file is opened.
    return path.empty() ? nullptr : kit::Image::fromFile(path);
}

kit::Font Public::fontWithContent() { return kit::Font::systemFont(15); }

kit::Font Public::fontWithTitle() { return kit::Font::boldSystemFont(17); }

kit::Color Public::mainColor() { return kit::Color::rgb255(128, 177, 24); }
