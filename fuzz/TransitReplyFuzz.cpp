// Route-search reply bytes from the network through the reply reader into the map
// kit's records, each of which is then read as a screen would, planar points
// converted back into coordinates. Nothing may crash, leak or invoke undefined
// behaviour; whatever the reader does not take must come back as kBadReply.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kit/map/TransitReplyReader.h"
#include "kit/map/TransitSearchError.h"

namespace {

volatile double sink;

void use(kit::MapPoint p) {
    kit::Coordinate2D c = kit::coordinateForMapPoint(p);
    sink = c.latitude + c.longitude;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto reply = kit::TransitReplyReader::read(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!reply.result) std::abort();
    bool empty = reply.result->plans().empty() && reply.result->startCandidates().empty() &&
                 reply.result->endCandidates().empty();
    if (reply.code == kit::TransitSearchError::kBadReply && !empty) std::abort();
    for (const auto& plan : reply.result->plans()) {
        sink = plan->distance() + (plan->duration() ? plan->duration()->minutes : 0);
        for (const auto& walk : plan->walks())
            for (const auto& run : walk->pointRuns())
                for (kit::MapPoint p : run) use(p);
        for (const auto& ride : plan->rides()) {
            sink = double(ride->title().size() + ride->boarding().name.size()) + ride->kind() + ride->stopCount();
            for (kit::MapPoint p : ride->points()) use(p);
        }
    }
    for (const auto* list : {&reply.result->startCandidates(), &reply.result->endCandidates()})
        for (const auto& candidate : *list) sink = candidate->position().latitude + double(candidate->name().size());
    return 0;
}
