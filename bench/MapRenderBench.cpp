// One frame of a map at the device's 2x scale with its tiles loaded, a polyline of
// 2,000 points across the view and 40 annotation views, one of them selected with
// its callout: what a front end draws for every frame of a drag over the bus map.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "MapTiles.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/map/MapView.h"
#include "kit/map/PointAnnotation.h"
#include "kit/map/Polyline.h"
#include "kit/map/PolylineView.h"
#include "kit/map/TileLoader.h"
#include "kit/net/HttpEngine.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace {

const kit::Coordinate2D centre{22.5431, 114.0579};

class TrackLines : public kit::MapViewDelegate {
public:
    std::shared_ptr<kit::OverlayView> viewForOverlay(kit::MapView&, const std::shared_ptr<kit::Overlay>& o) override {
        auto view = kit::make<kit::PolylineView>(std::static_pointer_cast<kit::Polyline>(o));
        view->setStrokeColor(kit::Color::rgb255(3, 162, 159));
        view->setLineWidth(4);
        return view;
    }
};

class MapScreen : public kit::ViewController {
public:
    void loadView() override {
        map = kit::make<kit::MapView>(kit::Device::current().screenBounds(), kit::MapCoordinateSystem::Bd09);
        map->setTileLoader(loader);
        map->setCenterCoordinate(centre);
        map->setZoomLevel(15);
        map->setDelegate(lines);
        setView(map);
    }
    std::shared_ptr<TrackLines> lines = std::make_shared<TrackLines>();
    std::shared_ptr<kit::TileLoader> loader =
        std::make_shared<kit::TileLoader>("http://tiles.bench/{z}/{x}/{y}{r}.png", 2);
    std::shared_ptr<kit::MapView> map;
};

class BenchApp : public kit::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(const kit::Value&) override {
        screen = kit::make<MapScreen>();
        window = kit::make<kit::Window>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        return true;
    }
    std::shared_ptr<MapScreen> screen;
    std::shared_ptr<kit::Window> window;
};

std::shared_ptr<MapScreen> showMap() {
    const std::string png = tilePNG();
    kit::net::HttpEngine::setResponder([png](const kit::net::HttpOperation&) {
        return kit::net::HttpEngine::StubResponse{200, png};
    });
    auto app = kit::make<BenchApp>();
    kit::Application::shared().launch(app);
    auto map = app->screen->map;
    // Tiles arrive over the network and are then decoded on background threads: the
    // map is whole only once both are done, however slowly a loaded machine gets there.
    kit::RunLoop::main().runUntil(
        [&] { return !kit::net::HttpEngine::anyInFlight() && !kit::TileLoader::anyBusy(); });
    for (const auto& key : map->tilesInView())
        if (!app->screen->loader->cached(key)) return nullptr;

    // A winding track over the whole view, and stops along it.
    const kit::MapProjection p = map->projection();
    std::vector<kit::Coordinate2D> track;
    for (int i = 0; i < 2000; ++i) {
        const double t = i / 1999.0;
        track.push_back(p.coordinateAt({20 + 280 * t, 284 + 240 * std::sin(t * 6 * M_PI) * std::cos(t * 3)}));
    }
    map->addOverlay(kit::Polyline::withCoordinates(track));
    std::vector<std::shared_ptr<kit::Annotation>> stops;
    for (int i = 0; i < 40; ++i)
        stops.push_back(kit::make<kit::PointAnnotation>(track[size_t(i) * 50], "站 " + std::to_string(i), "M101"));
    map->addAnnotations(stops);
    map->selectAnnotation(stops[20], false);
    return app->screen;
}

void BM_MapFrame(benchmark::State& state) {
    auto screen = showMap();
    auto window = kit::Application::shared().keyWindow();
    if (!screen || !window || screen->map->subviews().size() < 41)
        return state.SkipWithError("the map is not on screen with its tiles");
    kit::render::Renderer renderer;
    for (auto _ : state) benchmark::DoNotOptimize(renderer.renderWindow(*window, 2));
}

}  // namespace

BENCHMARK(BM_MapFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runBenchmarks(argc, argv, "map"); }
