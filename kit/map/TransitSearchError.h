#pragma once
// The codes a route search reports with its result. The service's own codes other
// than these (a request it refuses) reach the delegate as they are: every code but
// 0, 4 and 100 is a failure.

namespace kit {

struct TransitSearchError {
    static constexpr int kNone = 0;             // the result holds plans
    static constexpr int kNetwork = 1;          // no answer: the connection or the HTTP status failed
    static constexpr int kBadReply = 2;         // an answer that cannot be read
    static constexpr int kAmbiguousPlace = 4;   // the result holds candidates for the start and the end
    static constexpr int kNotFound = 100;       // nothing connects the places, or a place is unknown
};

}  // namespace kit
