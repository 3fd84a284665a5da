#pragma once
// What a route search hands its delegate: the plans (code 0), or the candidate places
// for the start and for the end (code 4; a list is empty when its end was not
// ambiguous). Empty for every other code.

#include <memory>
#include <utility>
#include <vector>

#include "kit/foundation/Object.h"
#include "kit/map/PlaceCandidate.h"
#include "kit/map/TransitPlan.h"

namespace kit {

class TransitResult : public Object {
    KIT_OBJECT;

protected:
    TransitResult() = default;

public:
    using Candidates = std::vector<std::shared_ptr<PlaceCandidate>>;

    const std::vector<std::shared_ptr<TransitPlan>>& plans() const { return plans_; }
    void setPlans(std::vector<std::shared_ptr<TransitPlan>> plans) { plans_ = std::move(plans); }
    const Candidates& startCandidates() const { return startCandidates_; }
    void setStartCandidates(Candidates candidates) { startCandidates_ = std::move(candidates); }
    const Candidates& endCandidates() const { return endCandidates_; }
    void setEndCandidates(Candidates candidates) { endCandidates_ = std::move(candidates); }

private:
    std::vector<std::shared_ptr<TransitPlan>> plans_;
    Candidates startCandidates_, endCandidates_;
};

}  // namespace kit
