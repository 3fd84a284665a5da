#pragma once
// The map kit's public-transport route search: asks the map service (the host
// "hosts.mapService" of the settings) for journeys between two endpoints in a city
// and tells its one delegate the result with a code (TransitSearchError): plans,
// candidates for ambiguous names, nothing found, or a failure. The answer always
// comes later through the run loop, once per started search, however late: only the
// HTTP engine's own timeout (30 s) ends the wait. Starting another search drops the
// answer of the one before; clearing the delegate or destroying the search means no
// answer at all.

#include <memory>
#include <string_view>

#include "kit/foundation/Object.h"
#include "kit/map/TransitEndpoint.h"
#include "kit/map/TransitSearchDelegate.h"

namespace kit {

namespace net {
class HttpOperation;
}

class TransitSearch : public Object {
    KIT_OBJECT;

protected:
    TransitSearch() = default;

public:
    static constexpr int kPolicyFaster = 3;
    static constexpr int kPolicyFewerTransfers = 4;
    static constexpr int kPolicyLessWalking = 5;
    static constexpr int kPolicyNoSubway = 6;

    ~TransitSearch() override;

    int policy() const { return policy_; }
    void setPolicy(int policy) { policy_ = policy; }  // for the next search

    std::shared_ptr<TransitSearchDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TransitSearchDelegate> delegate) { delegate_ = std::move(delegate); }

    // Starts a search in the city named (as the map service names it, "深圳") and
    // answers at once whether it started: not for an empty city, an endpoint with
    // neither a name nor a position, or no map service host in the settings.
    bool search(std::string_view city, const TransitEndpoint& start, const TransitEndpoint& end);

private:
    void finish(int code, const std::shared_ptr<TransitResult>& result);

    int policy_ = kPolicyFaster;
    std::weak_ptr<TransitSearchDelegate> delegate_;
    std::shared_ptr<net::HttpOperation> operation_;
};

}  // namespace kit
