/*
 * Tests the process-wide Bundle: its resource path, the versions and keys read from Info.json, how
 * resource paths are formed, and how reload follows BUS_RESOURCES. Bundle::main is shared, so the
 * reload test restores the environment and reloads before it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Paths.h"

using namespace kit;

TEST(Bundle, ReadsResourcesAndVersion) {
    Bundle& bundle = Bundle::main();
    // A set, non-empty BUS_RESOURCES is the resource path; the built-in location is not checked.
    if (const char* env = std::getenv("BUS_RESOURCES"); env && *env) {
        EXPECT_EQ(bundle.resourcePath(), env);
    }
    EXPECT_EQ(bundle.shortVersionString(), "2.3.1");
    EXPECT_EQ(bundle.bundleVersion(), "231");
    ASSERT_NE(bundle.objectForInfoDictionaryKey("CFBundleDisplayName"), nullptr);
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleDisplayName")->asString(), "公交");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("NoSuchKey"), nullptr);

    std::string info = paths::join(bundle.resourcePath(), "Info.json");
    // The extension may be given apart, inside the name, or both without being doubled; all three
    // name the same file, and a missing resource gives an empty path.
    EXPECT_EQ(bundle.pathForResource("Info", "json"), info);
    EXPECT_EQ(bundle.pathForResource("Info.json"), info);
    EXPECT_EQ(bundle.pathForResource("Info.json", "json"), info);
    EXPECT_EQ(bundle.pathForResource("Missing", "png"), "");
}

TEST(Bundle, ReloadFollowsTheEnvironment) {
    const char* env = std::getenv("BUS_RESOURCES");
    // Remembers whether the variable was set at all, so it can be restored or unset exactly as
    // before.
    std::optional<std::string> original = env ? std::optional<std::string>(env) : std::nullopt;
    std::string dir = paths::join(paths::temporary(), "bundle");
    paths::createDirectories(dir);
    paths::writeFileAtomically(paths::join(dir, "Info.json"), R"({"CFBundleVersion": "9"})");
    setenv("BUS_RESOURCES", dir.c_str(), 1);
    Bundle::main().reload();
    EXPECT_EQ(Bundle::main().resourcePath(), dir);
    EXPECT_EQ(Bundle::main().bundleVersion(), "9");
    // The new Info.json has no short version, which reads as empty.
    EXPECT_EQ(Bundle::main().shortVersionString(), "");

    paths::writeFileAtomically(paths::join(dir, "Info.json"), "broken");
    Bundle::main().reload();
    // Unparseable JSON still leaves a dictionary, only without the version.
    EXPECT_TRUE(Bundle::main().infoDictionary().isDictionary());
    EXPECT_EQ(Bundle::main().bundleVersion(), "");

    if (original) setenv("BUS_RESOURCES", original->c_str(), 1);
    else unsetenv("BUS_RESOURCES");  // back to the built-in location
    Bundle::main().reload();
    paths::removeItem(dir);
    // After reloading from the restored environment, the usual values are back for later tests.
    EXPECT_EQ(Bundle::main().bundleVersion(), "231");
}
