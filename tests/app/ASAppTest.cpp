/*
 * Checks ASApp's store links against the settings. The review URL switches to the short app-page
 * form from system version 7.0 on, and the download pages live on the short-link host.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/ASApp.h"
#include "kit/foundation/Settings.h"
#include "kit/ui/Device.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

namespace {

TEST(ASAppTest, CommentURLFollowsTheSystemVersion) {
    testing_support::TestWorld<testing_support::UiState> world;
    const auto& settings = kit::Settings::shared();
    // Builds the expected URLs from the same settings the app reads, so the test follows any
    // change of store id or host.
    std::string id = std::to_string(settings.integer("app.storeId"));
    std::string store = "itms-apps://" + settings.string("app.storeHost");
    struct Case {
        std::string version, url;
    };
    const Case cases[] = {
        {"6.1", store + "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=" + id},
        {"7.0", store + "/app/id" + id},
        {"7.1", store + "/app/id" + id},
    };
    for (const auto& c : cases) {
        // The URL changes with the device version between calls, so commentURL reads the version
        // on each call.
        kit::Device::current().systemVersion = c.version;
        EXPECT_EQ(ASApp::shareApp()->commentURL(), c.url) << c.version;
    }
}

TEST(ASAppTest, DownloadPagesAreOnTheShortLinkHost) {
    std::string host = kit::Settings::shared().string("app.shortLinkHost");
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(ASApp::shareApp()->downloadURL(), "http://" + host + "/edd");
    EXPECT_EQ(ASApp::shareApp()->androidDownloadURL(), "http://" + host + "/abc");
    // shareApp hands out one shared instance.
    EXPECT_EQ(ASApp::shareApp(), ASApp::shareApp());
}

}  // namespace
