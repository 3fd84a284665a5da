#pragma once
// The application's identity for sharing and rating: its download pages and its
// review page in the application store.

#include <memory>
#include <string>

#include "kit/foundation/Object.h"

// Deployment setting: the application's id in the application store.
inline constexpr const char* kStoreIdSetting = "app.storeId";

class ASApp : public kit::Object {
    KIT_OBJECT;

protected:
    ASApp() = default;

public:
    static std::shared_ptr<ASApp> shareApp();

    std::string downloadURL() const;
    // The edition for the other phone platform.
    std::string androidDownloadURL() const;
    // The store changed its review link with system 7.
    std::string commentURL() const;

    // Whether an address that came from stored or served data may be opened: only web
    // pages and the application store, never another application's scheme (a call, a
    // message) that such data could smuggle in.
    static bool isWebOrStoreURL(const std::string& url);

    std::string localVersion() const;  // the version the user defaults remember
    std::string appVersion() const;    // the bundle's build version
    std::string appName() const;
};
