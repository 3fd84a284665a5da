#include "transfer/PlanFolding.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "kit/foundation/Text.h"

namespace {

bool rideBetweenTheSameStops(const kit::TransitPlan& a, const kit::TransitPlan& b) {
    if (a.rides().size() != b.rides().size()) return false;
    for (size_t k = 0; k < a.rides().size(); ++k) {
        const auto &ra = *a.rides()[k], &rb = *b.rides()[k];
        if (ra.alighting().name != rb.alighting().name || ra.boarding().name != rb.boarding().name) return false;
    }
    return true;
}

// A hash of the stops a plan rides between, in order: plans that fold together have
// the same, so folding compares a plan only with those listed plans.
size_t stopsHash(const kit::TransitPlan& plan) {
    size_t h = plan.rides().size();
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    for (const auto& ride : plan.rides()) {
        mix(std::hash<std::string_view>()(ride->boarding().name));
        mix(std::hash<std::string_view>()(ride->alighting().name));
    }
    return h;
}

// Whether the plan's steps alternate, walk first and last (what chainOf needs).
bool chains(const kit::TransitPlan& plan) { return plan.walks().size() == plan.rides().size() + 1; }

// A ride step whose geometry has no point: the plan rides the same way as the plan
// listed last and adds its lines to that one. Only a plan whose steps chain has ride
// steps.
bool hasRideWithoutPoints(const kit::TransitPlan& plan) {
    return chains(plan) && std::any_of(plan.rides().begin(), plan.rides().end(),
                                       [](const auto& ride) { return ride->pointCount() == 0; });
}

// The lines each listed plan offers besides its own, by its index and the ride's
// position, for the rides that offer many, so that folding many plans into one stays
// linear. The titles are those of the plans' rides, which outlive the folding.
struct Offer {
    Offer(size_t entry, size_t ride, std::string_view title)
        : entry(entry), ride(ride), title(title),
          hash(std::hash<std::string_view>()(title) ^ (entry * 0x9e3779b97f4a7c15ULL + ride)) {}
    size_t entry, ride;
    std::string_view title;
    // Of the three, computed once: the table keeps no hash of its nodes, so it would
    // otherwise hash the title of every node it walks past, a title of another plan
    // long out of the cache, and compare titles whose hashes differ.
    size_t hash;
    bool operator==(const Offer& o) const {
        return hash == o.hash && entry == o.entry && ride == o.ride && title == o.title;
    }
};
struct OfferHash {
    size_t operator()(const Offer& o) const noexcept { return o.hash; }
};
using Offered = std::unordered_set<Offer, OfferHash>;

size_t stepsOf(const kit::TransitPlan& plan) { return chains(plan) ? 2 * plan.rides().size() + 1 : 0; }

// Whether a ride that offers these alternatives does not offer the line yet. A few are
// looked through, which costs no table entry for each line of each ride; from that many
// on, the table knows them all.
constexpr size_t kFewOffers = 8;
bool offersAnew(const std::vector<std::shared_ptr<kit::TransitRide>>& alternatives, std::string_view title,
                size_t index, size_t ride, Offered& offered) {
    if (alternatives.size() < kFewOffers)
        return std::none_of(alternatives.begin(), alternatives.end(),
                            [title](const auto& alternative) { return alternative->title() == title; });
    if (alternatives.size() == kFewOffers)
        for (const auto& alternative : alternatives) offered.insert({index, ride, alternative->title()});
    return offered.insert({index, ride, title}).second;
}

// Adds the other plan's lines to the target's rides, position by position, when their
// chains are as long; a line the ride already offers is not offered twice. The other
// plan's steps are read where they are: a plan folded away needs no chain of its own.
void addAlternatives(PlanFolding::Entry& target, size_t index, Offered& offered, const kit::TransitPlan& plan) {
    const size_t steps = stepsOf(plan);
    if (steps == 0 || target.steps() != steps) return;
    for (size_t k = 0; k < plan.rides().size(); ++k) {
        const auto& own = target.plan->rides()[k];
        const auto& other = plan.rides()[k];
        if (own->title() == other->title()) continue;
        if (!offersAnew(target.sublines[k], other->title(), index, k, offered)) continue;
        target.sublines[k].push_back(other);
        std::string& name = target.names[k];
        name.reserve(name.size() + 1 + other->title().size());  // grown once, not per part
        name += '/';
        name += other->title();
    }
}

// The row texts are made for every row the list measures and every tip, so each is
// put together in one allocation of the size it needs rather than printed twice (once
// to learn its length).

// A name as a C string reads it: up to its first NUL, if any.
std::string_view cString(const std::string& text) {
    return std::string_view(text.data(), std::min(text.size(), text.find('\0')));
}

// The decimal digits of a number, valid until the next number asked of the same Digits.
class Digits {
public:
    std::string_view operator()(int n) {
        return std::string_view(buffer_, size_t(std::to_chars(buffer_, buffer_ + sizeof buffer_, n).ptr - buffer_));
    }

private:
    char buffer_[16];
};

std::string joined(std::initializer_list<std::string_view> parts) {
    size_t size = 0;
    for (auto part : parts) size += part.size();
    std::string text;
    text.reserve(size);
    for (auto part : parts) text += part;
    return text;
}

}  // namespace

PlanSteps PlanFolding::chainOf(const kit::TransitPlan& plan) {
    const auto& walks = plan.walks();
    const auto& rides = plan.rides();
    if (walks.size() != rides.size() + 1) return {};
    PlanSteps chain;
    chain.reserve(walks.size() + rides.size());
    for (size_t i = 0; i < rides.size(); ++i) {
        chain.push_back(PlanStep::of(walks[i]));
        chain.push_back(PlanStep::of(rides[i]));
    }
    chain.push_back(PlanStep::of(walks.back()));
    return chain;
}

std::vector<PlanFolding::Entry> PlanFolding::fold(const std::vector<std::shared_ptr<kit::TransitPlan>>& plans) {
    std::vector<Entry> listed;
    listed.reserve(plans.size());
    Offered offered;
    // The first and last listed plan of each hash of stops, and after each listed plan
    // the next one listed with its hash: folding compares a plan with those alone, in the
    // order listed, instead of with every plan listed before. No list of its own per
    // hash, and no table grown step by step: a plan costs as little memory as it can.
    constexpr size_t kNone = SIZE_MAX;
    struct Listed {
        size_t first, last;
    };
    std::unordered_map<size_t, Listed> byStops;
    byStops.reserve(plans.size());
    std::vector<size_t> nextByStops;
    nextByStops.reserve(plans.size());
    for (size_t at = 0; at < plans.size(); ++at) {
        const auto& plan = plans[at];
        if (!plan) continue;
        std::optional<size_t> target;
        const size_t hash = stopsHash(*plan);
        if (hasRideWithoutPoints(*plan)) {
            if (!listed.empty()) target = listed.size() - 1;
        } else if (auto found = byStops.find(hash); found != byStops.end()) {
            for (size_t i = found->second.first; i != kNone; i = nextByStops[i])
                if (rideBetweenTheSameStops(*listed[i].plan, *plan)) {
                    target = i;
                    break;
                }
        }
        if (target) {
            addAlternatives(listed[*target], *target, offered, *plan);
            continue;
        }
        nextByStops.push_back(kNone);
        if (auto [same, added] = byStops.try_emplace(hash, Listed{listed.size(), listed.size()}); !added) {
            nextByStops[same->second.last] = listed.size();
            same->second.last = listed.size();
        }
        const auto& walks = plan->walks();
        const auto& rides = plan->rides();
        const size_t steps = stepsOf(*plan);
        // In 64 bits a chain of any length of steps of at most INT_MAX metres each
        // cannot overflow.
        int64_t distance = 0;
        if (steps > 0) {
            for (const auto& walk : walks) distance += std::max(walk->distance(), 0);
            for (const auto& ride : rides) distance += std::max(ride->distance(), 0);
        }
        plan->setDistance(distance);
        Entry entry;
        entry.plan = plan;
        entry.sublines.resize(rides.size());
        // What can be read of the plan is read now, while its steps are at hand: its
        // names gain the lines of plans folded into it later, and a second pass over
        // every plan's steps would fetch them all again once they are many.
        entry.names.reserve(rides.size());
        for (const auto& ride : rides) entry.names.push_back(ride->title());
        entry.rows.reserve(steps);
        for (size_t j = 0; j < steps; ++j)
            if (isRideAt(j) || !walksNowhere(*walks[j / 2])) entry.rows.push_back(j);
        listed.push_back(std::move(entry));
    }
    return listed;
}

bool PlanFolding::walksNowhere(const PlanStep& step) { return !step.isRide() && walksNowhere(*step.walk); }

std::string PlanFolding::Entry::title() const {
    if (names.empty()) return "步行直达";
    constexpr std::string_view change = " 换乘 ", direct = " 直达";
    size_t size = names.size() == 1 ? direct.size() : (names.size() - 1) * change.size();
    for (const auto& name : names) size += name.size();
    std::string text;
    text.reserve(size);
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) text += change;
        text += names[i];
    }
    if (names.size() == 1) text += direct;
    return text;
}

size_t PlanFolding::Entry::steps() const { return stepsOf(*plan); }

std::string PlanFolding::Entry::stepText(size_t position) const {
    if (position >= steps()) return {};
    const auto& rides = plan->rides();
    Digits number;
    if (isRideAt(position)) {
        const kit::TransitRide& ride = *rides[position / 2];
        return joined({"乘", cString(names[position / 2]), ",经过", number(ride.stopCount()), "站,到达",
                       cString(ride.alighting().name)});
    }
    // Walk k leads to ride k, the last walk to the end.
    const size_t next = position / 2;
    const std::string_view to = next < rides.size() ? cString(rides[next]->boarding().name) : "终点站";
    return joined({"步行", number(plan->walks()[position / 2]->distance()), "米,到", to});
}

void PlanFolding::Entry::writeTips() const {
    for (size_t j = 1; j < steps(); j += 2) plan->rides()[j / 2]->setTip(stepText(j));
}

std::string PlanFolding::infoText(const kit::TransitPlan& plan) {
    std::string distance = kit::text::format("%.1f公里", plan.distance() / 1000.0);
    const auto& took = plan.duration();
    if (!took || (took->days < 1 && took->hours < 1 && took->minutes == 0)) return distance;
    std::string duration;
    if (took->days >= 1) duration += kit::text::format("%d天", took->days);
    if (took->hours >= 1) duration += kit::text::format("%d小时", took->hours);
    if (took->minutes >= 1) duration += kit::text::format("%d分", took->minutes);
    return duration + "," + distance;
}
