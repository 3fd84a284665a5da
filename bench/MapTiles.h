#pragma once
// What the map benchmarks draw under their maps: one tile with streets on it, as PNG,
// which every tile request gets.

#include <string>

#include "kit/ui/GraphicsContext.h"
#include "kit/ui/Image.h"

inline std::string tilePNG() {
    auto image = kit::GraphicsContext::render({256, 256}, 2, [](kit::GraphicsContext& g) {
        g.setFillColor(kit::Color::rgb255(242, 239, 233));
        g.fillRect({0, 0, 256, 256});
        g.setStrokeColor(kit::Color::white());
        g.setLineWidth(6);
        for (double at : {40.0, 150.0}) {
            g.addRect({at, -10, 0.01, 276});
            g.addRect({-10, at, 276, 0.01});
        }
        g.strokePath();
    });
    return image->toPNG();
}
