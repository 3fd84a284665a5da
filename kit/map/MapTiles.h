#pragma once
// The tile layer of a map view: which tiles a projection needs and how they are drawn.
// A tile not at hand shows a coarser one already in memory, enlarged, or else a
// neutral grid until it arrives.

#include <set>

#include "kit/map/MapProjection.h"
#include "kit/map/TileKey.h"

namespace kit {

class GraphicsContext;
class TileLoader;

namespace maptiles {

// The grid's colours, neither land nor water, which tests look for.
inline constexpr int kGridBackground[3] = {221, 221, 216};
inline constexpr int kGridLine[3] = {205, 205, 200};

// The tiles that cover the projection's bounds at its tile zoom level.
std::set<TileKey> inView(const MapProjection& projection);
// Draws them, with what the loader has in memory (all as grid without a loader), in
// the projection's bounds space.
void paint(GraphicsContext& context, const MapProjection& projection, TileLoader* loader);

}  // namespace maptiles
}  // namespace kit
