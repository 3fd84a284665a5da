#pragma once
// Pictures of screens that a screen test keeps for a person to look at: written as
// PNG files into the run's temporary folder (BUS_SHOTS when set, else "bus-shots" in
// GoogleTest's temporary folder), never into the sandbox, which each test empties.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/frontend/Driver.h"

namespace testing_support {

inline std::string shotsFolder() {
    const char* chosen = std::getenv("BUS_SHOTS");
    std::filesystem::path folder = chosen && *chosen ? std::filesystem::path(chosen)
                                                     : std::filesystem::path(::testing::TempDir()) / "bus-shots";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder.string();
}

// What the screen shows now, kept as <name>.png; the path written.
inline std::string keepShot(kit::Driver& driver, const std::string& name) {
    const std::string path = (std::filesystem::path(shotsFolder()) / (name + ".png")).string();
    EXPECT_TRUE(driver.shot(path)) << path;
    return path;
}

}  // namespace testing_support
