#pragma once
// How the plan list reads a search's plans: each plan's steps put in one chain, plans
// that ride between the same stops folded into the first such plan (their other lines
// become that plan's alternatives), the distance summed over the chain, and the texts
// of the list's headers and rows.
//
// The alternatives and the line names of a plan belong to its entry here rather than
// to the route search's records: the list is the only reader, and they live as long
// as the list that shows them.

#include <memory>
#include <string>
#include <vector>

#include "kit/map/TransitPlan.h"
#include "transfer/PlanStep.h"

class PlanFolding {
public:
    // A listed plan.
    struct Entry {
        std::shared_ptr<kit::TransitPlan> plan;
        // Per ride of the plan, in ride order: rides of folded plans between the same
        // stops on other lines.
        std::vector<std::vector<std::shared_ptr<kit::TransitRide>>> sublines;
        // Per ride: its title, then "/" and the title of each alternative.
        std::vector<std::string> names;
        // The positions of the chain the list shows, in order: every ride, and every
        // walk that goes somewhere (a change at one stop, or a start or end at the
        // stop itself, walks 0 m and says nothing).
        std::vector<size_t> rows;

        // The plan's steps as a chain (chainOf), empty when they do not alternate. The
        // entry reads its steps where the plan keeps them rather than holding each
        // itself: a list of many plans takes and drops no reference to every step.
        PlanSteps chain() const { return chainOf(*plan); }
        // How many steps the chain has: 0 when the plan's steps do not alternate.
        size_t steps() const;
        // The header: the names joined by " 换乘 ", one name followed by " 直达",
        // "步行直达" without rides.
        std::string title() const;
        // The row of a step of the chain: "步行%d米,到%@" or "乘%@,经过%d站,到达%@".
        std::string stepText(size_t position) const;
        // Sets each of the plan's rides' tip to the ride's row text, which the plan map
        // shows on the boarding marker. Written when the plan is put on the map, not
        // when folding: a long list makes no tip for each plan the rider never opens.
        void writeTips() const;
    };

    // The listed plans in the search's order. Sets each listed plan's distance to the
    // sum of its chain's (a length below zero counts as none).
    static std::vector<Entry> fold(const std::vector<std::shared_ptr<kit::TransitPlan>>& plans);
    // Walk 0, ride 0, walk 1, ..., ride n-1, walk n when the plan has exactly one walk
    // more than rides; otherwise empty.
    static PlanSteps chainOf(const kit::TransitPlan& plan);
    // In a chain the rides are the odd steps: ride k is step 2k + 1, walk k step 2k.
    static bool isRideAt(size_t position) { return position % 2 == 1; }
    // A walk of no length: neither listed nor marked on the map.
    static bool walksNowhere(const PlanStep& step);
    static bool walksNowhere(const kit::TransitWalk& walk) { return walk.distance() <= 0; }
    // "25分,3.4公里": the duration when the plan has one that is not zero, and the distance.
    static std::string infoText(const kit::TransitPlan& plan);
};
