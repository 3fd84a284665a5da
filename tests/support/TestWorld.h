#pragma once
// A test's own process: a world brings the process-wide state back to what a fresh
// process starts with and puts the clock on virtual time, and does both again when it
// ends, so a test sees nothing another left behind, whatever order they run in.
// kit/foundation's state is always covered; the layers above add parts (UiState.h,
// NetState.h, LocationState.h, ServicesState.h, UtilState.h, CoreState.h), each a
// struct with a static reset(), so a fixture names only the layers it uses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"

namespace testing_support {

namespace detail {

namespace fs = std::filesystem;

// What the process holds open. A file held open belongs to an object that lives as
// long as the process (the line store's database), which a real process never sees
// removed; removing it would part that object from its path.
inline std::set<fs::path> openFiles() {
    std::set<fs::path> open;
    std::error_code ec;
    for (fs::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkError;
        fs::path target = fs::read_symlink(it->path(), linkError);
        if (!linkError) open.insert(target);
    }
    return open;
}

inline void emptyFolderBut(const fs::path& folder, const std::set<fs::path>& kept) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& entry = it->path();
        // The entry is a kept file or a folder above one.
        bool holdsKept = std::any_of(kept.begin(), kept.end(), [&](const fs::path& k) {
            return std::mismatch(entry.begin(), entry.end(), k.begin(), k.end()).first == entry.end();
        });
        if (!holdsKept) fs::remove_all(entry, ec);
        else if (it->is_directory(ec)) emptyFolderBut(entry, kept);
    }
}

// The settings file the process started with (BUS_SETTINGS), for tests that point it
// elsewhere.
inline const std::optional<std::string>& startingSettingsFile() {
    static const std::optional<std::string> file = [] {
        const char* env = std::getenv("BUS_SETTINGS");
        return env ? std::optional<std::string>(env) : std::nullopt;
    }();
    return file;
}

}  // namespace detail

// The foundation's share, reset by every world: background work finished, the main run
// loop empty and owned by this thread, the standard user defaults empty, the settings
// file the process started with, and a sandbox as empty as a fresh install's.
struct FoundationState {
    static void reset() {
        kit::dispatch::waitForBackgroundWork();
        auto& loop = kit::RunLoop::main();
        loop.reset();
        loop.adoptCurrentThread();
        kit::UserDefaults::standard().resetForTests();

        const auto& settings = detail::startingSettingsFile();
        if (settings) setenv("BUS_SETTINGS", settings->c_str(), 1);
        else unsetenv("BUS_SETTINGS");
        kit::Settings::shared().reload();

        std::error_code ec;
        auto root = detail::fs::canonical(kit::paths::sandboxRoot(), ec);
        if (!ec) detail::emptyFolderBut(root, detail::openFiles());
    }
};

// Asks a world for the real clock, for tests that wait on real time (threads, sockets
// with timers of their own).
struct RealClock {};

template <class... Parts>
class TestWorld {
public:
    // 2014-05-14 00:53:20 in the city's zone.
    static constexpr kit::TimeInterval defaultNow = 1400000000;

    explicit TestWorld(kit::TimeInterval now = defaultNow) : clock_(std::make_shared<kit::VirtualClock>(now)) {
        begin();
    }
    explicit TestWorld(RealClock) { begin(); }
    ~TestWorld() {
        resetState();
        kit::Clock::setCurrent(nullptr);
    }
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    // As when the process ends on the same device: the parts and the run loop are reset,
    // what is on disk stays. The settings in memory stay until read again (reload), as a
    // test of what a new process finds on disk needs.
    void endProcess() {
        kit::dispatch::waitForBackgroundWork();
        (Parts::reset(), ...);
        kit::RunLoop::main().reset();
    }

    // The virtual clock; a world on the real clock has none.
    kit::VirtualClock& clock() const { return *clock_; }
    const std::shared_ptr<kit::VirtualClock>& sharedClock() const { return clock_; }

private:
    void begin() {
        resetState();
        kit::Clock::setCurrent(clock_);  // null: the real clock
    }
    // The layers' parts first: what they drop may still post to the run loop, which the
    // foundation empties last.
    static void resetState() {
        kit::dispatch::waitForBackgroundWork();
        (Parts::reset(), ...);
        FoundationState::reset();
    }

    std::shared_ptr<kit::VirtualClock> clock_;
};

// A fixture whose every test runs in a world of its own: made before the fixture's
// members and SetUp, ended after TearDown and after the members are gone.
template <class... Parts>
class WorldTest : public ::testing::Test {
protected:
    WorldTest() = default;
    explicit WorldTest(kit::TimeInterval now) : world(now) {}
    explicit WorldTest(RealClock real) : world(real) {}

    TestWorld<Parts...> world;
};

}  // namespace testing_support
