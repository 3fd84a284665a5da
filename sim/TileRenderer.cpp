/*
 * Draws one map tile with cairo into an RGB image and encodes it as PNG bytes. render checks zoom,
 * scale and tile range and paints land. For each city it then layers sea, parks, rivers, minor
 * streets (zoom 13 up), major streets and stations (zoom 15 up), each over the previous one.
 * Projection places latitude and longitude in Web Mercator pixels relative to the tile's top-left
 * corner, and every helper draws through it on the shared context.
 */
#include "sim/TileRenderer.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <utility>

namespace sim {

namespace {

struct Rgb {
    double r, g, b;
};
constexpr Rgb kLand{0.949, 0.937, 0.914};
constexpr Rgb kWater{0.667, 0.827, 0.875};
constexpr Rgb kPark{0.784, 0.925, 0.776};
constexpr Rgb kCasing{0.780, 0.765, 0.745};
constexpr Rgb kMinorStreet{1.0, 1.0, 1.0};
constexpr Rgb kMajorStreet{0.988, 0.839, 0.643};
constexpr Rgb kStation{0.204, 0.459, 0.741};
constexpr Rgb kLabel{0.251, 0.251, 0.251};

// Where a position falls in the tile, in the tile's pixels at scale 1.
class Projection {
public:
    // worldSize_ is the whole world's width at this zoom, 256 × 2^zoom. At zoom 10 that is 262144
    // pixels, and tile x = 512 starts at pixel 131072, where longitude 0 falls.
    Projection(int zoom, int x, int y)
        : worldSize_(TileRenderer::kTileSize * std::ldexp(1.0, zoom)),
          originX_(double(x) * TileRenderer::kTileSize),
          originY_(double(y) * TileRenderer::kTileSize) {}

    std::pair<double, double> operator()(GeoPoint p) const {
        // Latitude is clamped to the Web Mercator limit, beyond which tan grows without bound.
        const double lat = std::clamp(p.lat, -85.05112878, 85.05112878) * std::numbers::pi / 180;
        const double px = (p.lng + 180) / 360 * worldSize_;
        const double py = (1 - std::asinh(std::tan(lat)) / std::numbers::pi) / 2 * worldSize_;
        return {px - originX_, py - originY_};
    }
    // Tile pixels per metre at a latitude.
    double pixelsPerMetre(double latDegrees) const {
        // The world's width over the equator's length in metres, divided by the cosine of
        // latitude. At zoom 16 the world is 16777216 pixels: about 0.419 per metre at the equator
        // and 0.837 at latitude 60.
        return worldSize_ / (40075016.686 * std::cos(latDegrees * std::numbers::pi / 180));
    }

private:
    double worldSize_, originX_, originY_;
};

void setColor(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void tracePath(cairo_t* cr, const Projection& project, const std::vector<GeoPoint>& points, bool close) {
    // After cairo_new_path there is no current point, so the first cairo_line_to acts as a move to
    // the first point; an empty list leaves an empty path.
    cairo_new_path(cr);
    for (const GeoPoint& p : points) {
        auto [x, y] = project(p);
        cairo_line_to(cr, x, y);
    }
    if (close) cairo_close_path(cr);
}

void fillAreas(cairo_t* cr, const Projection& project, const std::vector<Area>& areas, Rgb color) {
    setColor(cr, color);
    for (const Area& a : areas) {
        tracePath(cr, project, a.outline, true);
        cairo_fill(cr);
    }
}

void strokeLines(cairo_t* cr, const Projection& project, const std::vector<std::vector<GeoPoint>>& lines,
                 Rgb color, double width) {
    setColor(cr, color);
    cairo_set_line_width(cr, width);
    for (const auto& line : lines) {
        tracePath(cr, project, line, false);
        cairo_stroke(cr);
    }
}

// A street drawn as real maps draw it: a darker casing under a lighter fill.
void strokeStreets(cairo_t* cr, const Projection& project, const std::vector<std::vector<GeoPoint>>& lines,
                   Rgb fill, double width) {
    // The casing is 1.5 pixels wider and drawn first, so 0.75 pixels of it show on each side of
    // the fill.
    strokeLines(cr, project, lines, kCasing, width + 1.5);
    strokeLines(cr, project, lines, fill, width);
}

// Stations with names, once per place (both directions of a line stop at one place).
void drawStations(cairo_t* cr, const Projection& project, const City& city, const std::string& code, int zoom) {
    std::set<std::string> named;
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans 10");
    pango_layout_set_font_description(layout, font);
    // A timetabled city draws every stop; a generated one the stops of its lines' ways out.
    std::vector<const Station*> stations;
    for (const Station& s : city.stopsOf(code)) stations.push_back(&s);
    if (stations.empty())
        for (const Line* line : city.linesOf(code))
            if (!line->directions.empty())
                for (const Station& s : line->directions.front().stations) stations.push_back(&s);
    for (const Station* station : stations) {
        const Station& s = *station;
        auto [x, y] = project(s.position);
        // Stations up to 120 pixels beyond the left or right edge and 40 beyond the top or bottom
        // are still drawn, so dots and centred labels straddling an edge appear on both
        // neighbouring tiles.
        if (x < -120 || y < -40 || x > TileRenderer::kTileSize + 120 || y > TileRenderer::kTileSize + 40)
            continue;
        setColor(cr, kStation);
        cairo_arc(cr, x, y, 3.5, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
        // Labels start at zoom 16, and the set keeps only the first station of each name; later
        // ones still get a dot.
        if (zoom < 16 || !named.insert(s.name).second) continue;
        pango_layout_set_text(layout, s.name.c_str(), -1);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        setColor(cr, kLabel);
        cairo_move_to(cr, x - w / 2.0, y + 5);
        pango_cairo_show_layout(cr, layout);
    }
    pango_font_description_free(font);
    g_object_unref(layout);
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

TileRenderer::TileRenderer(const City& city, const Geography& geography) : city_(city), geography_(geography) {}

std::optional<std::string> TileRenderer::render(int zoom, int x, int y, int scale) const {
    if (zoom < kMinZoom || zoom > kMaxZoom || (scale != 1 && scale != 2)) return std::nullopt;
    const int count = 1 << zoom;
    if (x < 0 || y < 0 || x >= count || y >= count) return std::nullopt;

    const int pixels = kTileSize * scale;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels, pixels);
    cairo_t* cr = cairo_create(surface);
    // At scale 2 the 512-pixel surface is drawn in the same 256-pixel coordinates, so a @2x tile
    // covers the same area at double density.
    cairo_scale(cr, scale, scale);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, kLand);
    cairo_paint(cr);

    const Projection project(zoom, x, y);
    for (const CityGeography& g : geography_.cities()) {
        const CityInfo* info = city_.cityByCode(g.code);
        // One width scale per city comes from its centre's latitude, or latitude 0 when the code
        // has no info. At zoom 16 near the equator, minor streets come out about 4.2 pixels wide,
        // inside their 0.8 to 12 clamp.
        const double ppm = project.pixelsPerMetre(info ? info->center.lat : 0);
        fillAreas(cr, project, g.sea, kWater);
        fillAreas(cr, project, g.parks, kPark);
        strokeLines(cr, project, g.rivers, kWater, std::max(1.5, g.riverWidthMetres * ppm));
        if (zoom >= 13) strokeStreets(cr, project, g.minorStreets, kMinorStreet, std::clamp(10 * ppm, 0.8, 12.0));
        strokeStreets(cr, project, g.majorStreets, kMajorStreet, std::clamp(18 * ppm, 1.5, 20.0));
        if (zoom >= 15) drawStations(cr, project, city_, g.code, zoom);
    }

    // The context is destroyed and the surface flushed before the PNG is written, so all drawing
    // reaches the pixels; a write failure gives nothing.
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::string png;
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, appendBytes, &png);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) return std::nullopt;
    return png;
}

}  // namespace sim
