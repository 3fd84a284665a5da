#pragma once
// The styling a view's backing layer carries (corners, border, shadow), and shape
// layers (a path filled and stroked). Every View owns one Layer; shape sublayers are
// added by views that draw outlines.

#include <memory>
#include <optional>
#include <vector>

#include "kit/foundation/Geometry.h"
#include "kit/ui/Color.h"
#include "kit/ui/Path.h"

namespace kit {

class Layer {
public:
    Rect frame;  // in the owning view's bounds (sublayers); the backing layer follows its view
    double cornerRadius = 0;
    bool masksToBounds = false;
    double borderWidth = 0;
    Color borderColor = Color::black();
    Color shadowColor = Color::black();
    double shadowOpacity = 0;
    Size shadowOffset{0, -3};
    double shadowRadius = 3;
    std::optional<Path> shadowPath;
    double opacity = 1;
    bool hidden = false;
    Color backgroundColor = Color::clear();
    // What the owning view's custom drawing last produced, at the bounds' size: kept and
    // shown until the view needs display again.
    std::shared_ptr<const Image> contents;

    // Shape layer: drawn when path is set.
    std::optional<Path> path;
    Color fillColor = Color::black();
    Color strokeColor = Color::clear();
    double lineWidth = 1;

    std::vector<std::shared_ptr<Layer>> sublayers;
    void addSublayer(std::shared_ptr<Layer> layer) { sublayers.push_back(std::move(layer)); }
};

}  // namespace kit
