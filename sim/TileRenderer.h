#pragma once
// Draws the map tiles of the simulated cities in the Web Mercator XYZ scheme, as a
// map service's tile server does: land, sea, river, parks, streets, the bus lines'
// roads, and at close zoom the stations with their names. The same tile always
// gives the same bytes.

#include <optional>
#include <string>

#include "sim/City.h"
#include "sim/Geography.h"

namespace sim {

class TileRenderer {
public:
    static constexpr int kMinZoom = 10;
    static constexpr int kMaxZoom = 18;
    static constexpr int kTileSize = 256;  // pixels of a tile at scale 1

    TileRenderer(const City& city, const Geography& geography);

    // PNG bytes of the tile, kTileSize * scale pixels square (scale 1 or 2); nothing
    // for a zoom outside kMinZoom..kMaxZoom or a tile outside the world.
    std::optional<std::string> render(int zoom, int x, int y, int scale) const;

private:
    const City& city_;
    const Geography& geography_;
};

}  // namespace sim
