#include "sim/StoreOperations.h"

#include "kit/foundation/Settings.h"

namespace sim {

namespace {

using kit::Value;

// Only the product's own store id is known; the reply is the store's, not the
// bus API's envelope.
Reply lookup(const Call& call, World& world) {
    const auto& settings = kit::Settings::shared();
    std::string storeId = settings.string("app.storeId");
    std::string version = world.storeVersion();
    Value results = Value::array();
    if (!storeId.empty() && call.param("id") == storeId && !version.empty())
        results.append(Value::dictionary(
            {{"trackId", settings.integer("app.storeId")},
             {"version", version},
             {"trackViewUrl", "https://" + settings.string("app.storeHost", "store.example.com") + "/app/id" + storeId}}));
    return json(Value::dictionary({{"resultCount", results.size()}, {"results", results}}));
}

}  // namespace

void installStoreOperations(Routes& routes) { routes.add("/lookup", lookup); }

}  // namespace sim
