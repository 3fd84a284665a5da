#pragma once
// One step of a journey in travel order: a walk or a ride of the route search's plan.
// A plan's steps form its chain: walk, ride, walk, ..., ride, walk.

#include <memory>
#include <vector>

#include "kit/map/TransitRide.h"
#include "kit/map/TransitWalk.h"

struct PlanStep {
    // Exactly one of the two is set.
    std::shared_ptr<kit::TransitWalk> walk;
    std::shared_ptr<kit::TransitRide> ride;

    static PlanStep of(std::shared_ptr<kit::TransitWalk> walk) { return {std::move(walk), nullptr}; }
    static PlanStep of(std::shared_ptr<kit::TransitRide> ride) { return {nullptr, std::move(ride)}; }
    bool isRide() const { return ride != nullptr; }
    int distance() const { return ride ? ride->distance() : walk->distance(); }
};

using PlanSteps = std::vector<PlanStep>;
