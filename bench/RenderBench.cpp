// One full frame of the launched four-tab shell at the device's scale, as a front end
// draws it on every change: alone, and with a toast fading over it (a view composited
// at partial alpha).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchMain.h"
#include "launch/AppDelegate.h"
#include "util/GlobalPopupAlert.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/HttpEngine.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"

namespace {

std::shared_ptr<kit::VirtualClock> virtualClock;

// No services behind the shell: every request gets an error at once.
void launchShell() {
    kit::net::HttpEngine::setResponder([](const kit::net::HttpOperation&) {
        return kit::net::HttpEngine::StubResponse{503, ""};
    });
    kit::Application::shared().launch(kit::make<AppDelegate>());
    kit::RunLoop::main().runFor(1);
}

void renderFrames(benchmark::State& state) {
    auto window = kit::Application::shared().keyWindow();
    if (!window) return state.SkipWithError("no shell on screen");
    kit::render::Renderer renderer;
    for (auto _ : state) benchmark::DoNotOptimize(renderer.renderWindow(*window, 2));
}

void BM_ShellFrame(benchmark::State& state) { renderFrames(state); }

void BM_ShellFrameWithFadingToast(benchmark::State& state) {
    GlobalPopupAlert::show("网络连接失败，请稍后再试", 0.0);
    virtualClock->advance(0.5);  // halfway through the fade
    renderFrames(state);
    kit::RunLoop::main().runFor(2);
}

}  // namespace

BENCHMARK(BM_ShellFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShellFrameWithFadingToast)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv, "render", [](const std::shared_ptr<kit::VirtualClock>& clock) {
        virtualClock = clock;
        launchShell();
    });
}
