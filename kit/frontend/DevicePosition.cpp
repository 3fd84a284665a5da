/*
 * Sets up where the device is for a front end, and offers the window a sheet to move it.
 * setUpLocationSources moves the device to the given position. For the window alone, it also
 * installs the GeoClue service and the setting's fallback position. namedPlaces reads the
 * setting's list of places, which PositionSheet offers as buttons beside a typed-coordinates
 * field. The sheet stays alive through a static shared pointer while it is up, and reopens itself
 * with a note when the typed text is not a coordinate.
 */
#include "kit/frontend/DevicePosition.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Settings.h"
#include "kit/frontend/GeoClueService.h"
#include "kit/location/LocationSource.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/TextField.h"

namespace kit {

namespace {

constexpr const char* kPositionSetting = "location.position";
constexpr const char* kPlacesSetting = "location.places";
constexpr const char* kGoToTyped = "前往输入的坐标";

std::string formatted(Coordinate2D c) {
    char text[64];
    // Six decimals, as in "22.540431,114.050941".
    std::snprintf(text, sizeof text, "%.6f,%.6f", c.latitude, c.longitude);
    return text;
}

// The desktop knows the application by its desktop id, here its bundle name in lower case.
std::string desktopId() {
    const Value* name = Bundle::main().objectForInfoDictionaryKey("CFBundleName");
    std::string id = name ? name->asString() : std::string("busrider");
    // The cast to unsigned char keeps tolower's argument in range for bytes above 127.
    for (char& c : id) c = char(std::tolower(static_cast<unsigned char>(c)));
    return id;
}

class PositionSheet : public AlertViewDelegate {
public:
    static void show(const std::string& note) {
        // At most one sheet is up: a second call while the pointer is set does nothing.
        if (shown()) return;
        shown() = std::make_shared<PositionSheet>();
        shown()->places_ = namedPlaces();
        std::string message = note;
        if (auto now = LocationSource::currentPosition())
            message += (message.empty() ? "" : "\n") + std::string("现在：") + formatted(now->coordinate());
        message += "\n选一个地点，或输入 纬度,经度";
        std::vector<std::string> buttons;
        for (const auto& place : shown()->places_) buttons.push_back(place.name);
        buttons.push_back(kGoToTyped);
        // The sheet itself is the delegate. The buttons after 取消 are the places in order, then
        // kGoToTyped.
        auto alert = make<AlertView>("设备位置", message, shown(), "取消", buttons);
        alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
        if (auto field = alert->textFieldAtIndex(0)) field->setPlaceholder("22.540431,114.050941");
        alert->show();
    }

    void clickedButtonAtIndex(AlertView& alert, int index) override {
        if (index == alert.cancelButtonIndex()) return;
        // An index equal to places_.size() falls through to the typed field. With two places,
        // offsets 0 and 1 move the device there, and offset 2 reads the field.
        const int place = index - alert.firstOtherButtonIndex();
        if (place >= 0 && place < int(places_.size())) {
            LocationSource::moveDevice(places_[size_t(place)].position);
            return;
        }
        const auto field = alert.textFieldAtIndex(0);
        const std::string typed = field ? field->text() : std::string();
        if (auto position = parseCoordinate(typed)) {
            LocationSource::moveDevice(*position);
        } else {
            // The note is shown only when the sheet is dismissed. Empty text fails in the same
            // way.
            retry_ = "“" + typed + "”不是坐标";
        }
    }

    void didDismissWithButtonIndex(AlertView&, int) override {
        // The last holder goes: the sheet's delegate link is weak.
        auto self = std::move(shown());
        if (!self->retry_.empty()) show(self->retry_);
    }

private:
    static std::shared_ptr<PositionSheet>& shown() {
        static std::shared_ptr<PositionSheet> sheet;
        return sheet;
    }

    std::vector<NamedPlace> places_;
    std::string retry_;
};

}  // namespace

std::vector<NamedPlace> namedPlaces() {
    std::vector<NamedPlace> places;
    const Value list = Settings::shared().value(kPlacesSetting);
    // A missing or non-list setting gives no places.
    if (!list.isArray()) return places;
    for (size_t i = 0; i < list.size(); ++i) {
        const Value& entry = list[i];
        if (!entry.isDictionary()) continue;
        const std::string name = entry["name"].isString() ? entry["name"].asString() : std::string();
        const auto position = entry["position"].isString() ? parseCoordinate(entry["position"].asString()) : std::nullopt;
        if (!name.empty() && position) places.push_back({name, *position});
    }
    return places;
}

void setUpLocationSources(std::optional<Coordinate2D> given, PositionFrontEnd frontEnd) {
    // The given position applies to both front ends. The console stops here.
    if (given) LocationSource::moveDevice(*given);
    if (frontEnd != PositionFrontEnd::Window) return;
    LocationSource::setDesktopService(makeGeoClueService(systemBusAddress(), desktopId()));
    const std::string setting = Settings::shared().string(kPositionSetting);
    const auto fallback = parseCoordinate(setting);
    // An empty setting is silent. A malformed one is reported, and either way the fallback is
    // cleared.
    if (!setting.empty() && !fallback)
        std::fprintf(stderr, "the setting %s is not \"LAT,LNG\": %s\n", kPositionSetting, setting.c_str());
    LocationSource::setFallbackPosition(fallback);
}

void showDevicePositionSheet() { PositionSheet::show({}); }

}  // namespace kit
