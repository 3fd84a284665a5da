#include "bus/MapCalloutDelegate.h"

#include <map>

#include "kit/map/MapView.h"

namespace {

using Table = std::map<std::weak_ptr<const kit::Object>, std::weak_ptr<MapCalloutDelegate>,
                       std::owner_less<std::weak_ptr<const kit::Object>>>;

// Main thread only, as map views are. Entries of maps that are gone are dropped at the
// next change, so the table never outgrows the maps alive. Never destroyed: screens
// that outlive it at exit still clear their entry.
Table& table() {
    static auto* values = new Table;
    return *values;
}

std::weak_ptr<const kit::Object> keyOf(const kit::MapView& mapView) { return mapView.weak_from_this(); }

}  // namespace

std::shared_ptr<MapCalloutDelegate> otherDelegate(const kit::MapView& mapView) {
    auto it = table().find(keyOf(mapView));
    return it == table().end() ? nullptr : it->second.lock();
}

void setOtherDelegate(const kit::MapView& mapView, std::weak_ptr<MapCalloutDelegate> delegate) {
    std::erase_if(table(), [](const auto& entry) { return entry.first.expired(); });
    if (delegate.expired()) table().erase(keyOf(mapView));
    else table()[keyOf(mapView)] = std::move(delegate);
}
