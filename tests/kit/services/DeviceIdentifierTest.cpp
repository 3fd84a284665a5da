/*
 * Checks that DeviceIdentifier::identifier makes one 32-character lowercase hex identifier even
 * when first called from several threads at once, stores it in the standard settings under kKey,
 * and gives it back after the settings reload. A stored value that is too short, not text, or not
 * hex is replaced by a new identifier, which then stays.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kit/foundation/UserDefaults.h"
#include "kit/services/DeviceIdentifier.h"
#include "support/ServicesState.h"
#include "support/TestWorld.h"

using kit::services::DeviceIdentifier;

class DeviceIdentifiers : public testing_support::WorldTest<testing_support::ServicesState> {};

TEST_F(DeviceIdentifiers, MadeOnceKeptInTheSettingsAndMadeAgainWhenSpoilt) {
    auto& defaults = kit::UserDefaults::standard();
    // First use from several threads at once gives one identifier.
    std::vector<std::string> seen(4);
    std::vector<std::thread> threads;
    // Four threads race on first use, and all must see the same identifier.
    for (auto& s : seen) threads.emplace_back([&s] { s = DeviceIdentifier::identifier(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 1u);
    const std::string id = seen[0];
    EXPECT_EQ(id.size(), 32u);
    // Only lowercase hex digits are allowed.
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(defaults.stringForKey(DeviceIdentifier::kKey), id);
    // From the file on the next run.
    defaults.reload();
    EXPECT_EQ(DeviceIdentifier::identifier(), id);

    // A short string, a number, and 32 characters that are not hex each count as spoilt.
    for (const kit::Value& spoilt : {kit::Value("short"), kit::Value(42), kit::Value(std::string(32, 'Z'))}) {
        defaults.setObject(spoilt, DeviceIdentifier::kKey);
        const std::string fresh = DeviceIdentifier::identifier();
        EXPECT_EQ(fresh.size(), 32u);
        EXPECT_NE(fresh, id);
        EXPECT_EQ(DeviceIdentifier::identifier(), fresh);
    }
}
