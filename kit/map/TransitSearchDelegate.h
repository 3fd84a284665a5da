#pragma once
// What a route search tells its delegate: once per started search, on the main
// thread and never from inside the call that started it.

#include <memory>

#include "kit/map/TransitResult.h"

namespace kit {

class TransitSearch;

class TransitSearchDelegate {
public:
    virtual ~TransitSearchDelegate() = default;
    // The result is never null; errorCode is one of TransitSearchError's, or the
    // service's own failure code.
    virtual void didGetTransitResult(TransitSearch& search, const std::shared_ptr<TransitResult>& result,
                                     int errorCode) = 0;
};

}  // namespace kit
