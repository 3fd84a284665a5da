#pragma once
// Reads the map service's route-search reply into the kit's records. The reply is
// outside input: anything that is not the documented form (not JSON, a missing or
// wrongly typed field, a position that is not a position) gives kBadReply and an
// empty result, never a crash. The form, in short:
//   {"status": 0 | 4 | 100 | other, "result": {"plans": [...], "origin": [...],
//    "destination": [...]}}
// Positions are [lat, lng] in the map service's coordinates; the geometry is
// converted into planar map points here.

#include <memory>
#include <string_view>

#include "kit/map/TransitResult.h"

namespace kit {

struct TransitReply {
    int code = 0;
    std::shared_ptr<TransitResult> result;  // never null
};

class TransitReplyReader {
public:
    static TransitReply read(std::string_view body);
};

}  // namespace kit
