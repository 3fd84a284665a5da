#pragma once
// One square of the map in the Web Mercator XYZ scheme: at zoom z the world is 2^z
// tiles across, x from the antimeridian eastwards, y from the north down.

#include <compare>

namespace kit {

struct TileKey {
    int zoom = 0;
    int x = 0;
    int y = 0;
    auto operator<=>(const TileKey&) const = default;
};

}  // namespace kit
