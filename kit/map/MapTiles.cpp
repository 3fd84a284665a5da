/*
 * Draws the visible tiles of a projection. Each tile comes from the loader's cache if it is there.
 * Failing that, it comes from the nearest cached ancestor up to three levels coarser, clipped to
 * the tile's rectangle, or else it is drawn as a grid. Every rectangle is snapped to device pixels
 * before drawing. Nothing here requests tiles; only what the loader already holds is read.
 */
#include "kit/map/MapTiles.h"

#include <cmath>

#include "kit/map/TileLoader.h"
#include "kit/ui/GraphicsContext.h"

namespace kit::maptiles {

namespace {

// How many levels up a coarser tile may stand in for a missing one.
constexpr int kStandInLevels = 3;
constexpr int kGridLinesPerTile = 8;

Color rgb(const int (&c)[3]) { return Color::rgb255(c[0], c[1], c[2]); }

// On whole device pixels, so that tiles at a whole zoom level are copied pixel for
// pixel and neighbours meet without a seam.
Rect snapped(const Rect& r, double scale) {
    // Both edges are snapped rather than origin and size, so a tile's right edge and its
    // neighbour's left edge round to the same pixel.
    auto snap = [scale](double v) { return std::round(v * scale) / scale; };
    const double x0 = snap(r.minX()), y0 = snap(r.minY());
    return {x0, y0, snap(r.maxX()) - x0, snap(r.maxY()) - y0};
}

void paintGrid(GraphicsContext& g, const Rect& tile) {
    g.setFillColor(rgb(kGridBackground));
    g.fillRect(tile);
    g.setFillColor(rgb(kGridLine));
    const double step = tile.width() / kGridLinesPerTile;
    // Each line is at least one device pixel wide and thickens with the tile, at 1/32 of a grid
    // step.
    const double line = std::max(1 / g.scale(), step / 32);
    for (int i = 0; i < kGridLinesPerTile; ++i) {
        g.fillRect({tile.x() + i * step, tile.y(), line, tile.height()});
        g.fillRect({tile.x(), tile.y() + i * step, tile.width(), line});
    }
}

bool paintStandIn(GraphicsContext& g, const MapProjection& projection, TileLoader& loader, const TileKey& key,
                  const Rect& rect) {
    // Stops at level 0, so a level-1 tile has only one ancestor to try.
    for (int up = 1; up <= kStandInLevels && key.zoom - up >= 0; ++up) {
        // Shifting each index by the level difference names the ancestor: tile (5, 12) at level 10
        // has (2, 6) one level up.
        const TileKey coarser{key.zoom - up, key.x >> up, key.y >> up};
        ImagePtr image = loader.cached(coarser);
        if (!image) continue;
        g.saveState();
        // The ancestor covers several tiles, so the clip keeps each drawing to its own tile's
        // area.
        g.clipToRect(rect);
        g.drawImage(*image, snapped(projection.rectForTile(coarser), g.scale()));
        g.restoreState();
        return true;
    }
    return false;
}

}  // namespace

std::set<TileKey> inView(const MapProjection& projection) {
    // The tile level is capped at the loader's deepest level.
    const auto keys = projection.tilesIn(projection.bounds(), projection.tileZoom(TileLoader::kMaximumZoom));
    return {keys.begin(), keys.end()};
}

void paint(GraphicsContext& g, const MapProjection& projection, TileLoader* loader) {
    const double scale = g.scale();
    for (const TileKey& key : inView(projection)) {
        const Rect rect = snapped(projection.rectForTile(key), scale);
        // Without a loader every tile falls through to the grid.
        if (ImagePtr image = loader ? loader->cached(key) : nullptr) {
            g.drawImage(*image, rect);
        } else if (!loader || !paintStandIn(g, projection, *loader, key, rect)) {
            paintGrid(g, rect);
        }
    }
}

}  // namespace kit::maptiles
