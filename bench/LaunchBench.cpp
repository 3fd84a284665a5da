// Launch to the four-tab shell on screen, headless, as the rider's first wait:
// with an empty sandbox (first run: migration, folders, first settings write) and
// with a warm one (settings read back from disk).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchMain.h"
#include "launch/AppDelegate.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/ServicesRegistry.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"

namespace {

void resetProcess() {
    kit::dispatch::waitForBackgroundWork();
    kit::Application::shared().resetForTests();
    kit::RunLoop::main().reset();
    kit::NotificationCenter::defaultCenter().reset();
    kit::services::ServicesRegistry::resetForTests();
}

void launchToShell(benchmark::State& state) {
    kit::Application::shared().launch(kit::make<AppDelegate>());
    kit::RunLoop::main().runOnce(0);
    auto window = kit::Application::shared().keyWindow();
    if (!window || window->subviews().empty()) state.SkipWithError("no shell on screen");
}

void BM_LaunchEmptySandbox(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        resetProcess();
        kit::UserDefaults::standard().resetForTests();
        std::filesystem::remove_all(kit::paths::sandboxRoot());
        state.ResumeTiming();
        launchToShell(state);
    }
    resetProcess();
}

void BM_LaunchWarmSandbox(benchmark::State& state) {
    launchToShell(state);  // leaves settings, folders and caches behind
    for (auto _ : state) {
        state.PauseTiming();
        resetProcess();
        state.ResumeTiming();
        kit::UserDefaults::standard().reload();
        launchToShell(state);
    }
    resetProcess();
}

}  // namespace

BENCHMARK(BM_LaunchEmptySandbox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchWarmSandbox)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runBenchmarks(argc, argv, "launch"); }
