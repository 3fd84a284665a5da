/*
 * Builds the application's download and store-review addresses from deployment settings, and reads
 * its versions from user defaults and the bundle; shareApp hands out one shared instance.
 */
#include "app/ASApp.h"

#include <cctype>

#include "core/PublicVersion.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Device.h"

namespace {

std::string shortLinkURL(const std::string& path) {
    return "http://" + kit::Settings::shared().string("app.shortLinkHost") + path;
}

}  // namespace

std::shared_ptr<ASApp> ASApp::shareApp() {
    // A function-local static is built once, on the first call, even when threads race, and every
    // later call returns the same object.
    static const auto instance = kit::make<ASApp>();
    return instance;
}

std::string ASApp::downloadURL() const { return shortLinkURL("/edd"); }

std::string ASApp::androidDownloadURL() const { return shortLinkURL("/abc"); }

std::string ASApp::commentURL() const {
    const auto& settings = kit::Settings::shared();
    std::string storeId = std::to_string(static_cast<int>(settings.integer(kStoreIdSetting)));
    std::string store = "itms-apps://" + settings.string("app.storeHost");
    if (kit::Device::current().systemVersionNumber() < 7)
        return store + "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=" + storeId;
    return store + "/app/id" + storeId;
}

bool ASApp::isWebOrStoreURL(const std::string& url) {
    const auto colon = url.find("://");
    if (colon == std::string::npos || url.size() == colon + 3) return false;
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https" || scheme == "itms-apps";
}

std::string ASApp::localVersion() const { return kit::UserDefaults::standard().stringForKey(kVersionKey); }

std::string ASApp::appVersion() const { return kit::Bundle::main().bundleVersion(); }

std::string ASApp::appName() const { return "朗途公交"; }
