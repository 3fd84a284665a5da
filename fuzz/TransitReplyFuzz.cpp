// Route-search reply bytes from the network through the reply reader into the map
// kit's records, each of which is then read as a screen would, planar points
// converted back into coordinates; then the plans are folded, listed in the plan list
// with every section opened, and the first listed plan is drawn on its map. Besides
// crashes, leaks and undefined behaviour, it aborts when
//   - whatever the reader does not take does not come back as kBadReply;
//   - a listed plan's length is below zero;
//   - the list shows a walk of no length, or a text that is not valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "FuzzWorld.h"

#include "core/PublicLook.h"
#include "core/PublicMigration.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/map/TransitReplyReader.h"
#include "kit/map/TransitSearchError.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/Window.h"
#include "transfer/PlanFolding.h"
#include "transfer/PlanListViewController.h"
#include "transfer/PlanMapViewController.h"

namespace {

constexpr kit::TimeInterval kStart = 1715299200.0;

volatile double sink;
std::shared_ptr<kit::Window> window;
std::shared_ptr<kit::NavigationController> navigation;

[[noreturn]] void violated(const char* what) {
    std::fprintf(stderr, "TransitReplyFuzz: %s\n", what);
    std::abort();
}

void requireUtf8(std::string_view text) {
    if (!kit::text::isValidUtf8(text)) violated("the list shows text that is not valid UTF-8");
}

void use(kit::MapPoint p) {
    kit::Coordinate2D c = kit::coordinateForMapPoint(p);
    sink = c.latitude + c.longitude;
}

void readRecords(const kit::TransitReply& reply) {
    for (const auto& plan : reply.result->plans()) {
        sink = double(plan->distance()) + (plan->duration() ? plan->duration()->minutes : 0);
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
}

void fold(const std::vector<std::shared_ptr<kit::TransitPlan>>& plans) {
    for (const auto& entry : PlanFolding::fold(plans)) {
        if (entry.plan->distance() < 0) violated("a listed plan's length is below zero");
        requireUtf8(entry.title());
        requireUtf8(PlanFolding::infoText(*entry.plan));
        const PlanSteps chain = entry.chain();
        for (size_t position : entry.rows) {
            if (position >= chain.size()) violated("a row beyond the plan's steps");
            if (PlanFolding::walksNowhere(chain[position])) violated("the list shows a walk of no length");
            requireUtf8(entry.stepText(position));
        }
    }
}

// The list as the rider sees it with every section open: each header and each row.
void list(const std::vector<std::shared_ptr<kit::TransitPlan>>& plans) {
    auto screen = kit::make<PlanListViewController>();
    screen->setPlans(plans);
    navigation->pushViewController(screen, false);
    window->layoutIfNeeded();
    kit::TableView& table = *screen->tableView();
    const int sections = screen->numberOfSections(table);
    for (int section = 0; section < sections; ++section) {
        auto header = kit::Button::button(kit::ButtonType::Custom);
        header->setTag(section);
        screen->clickHeader(*header);
        sink = screen->heightForHeaderInSection(table, section);
        if (!screen->viewForHeaderInSection(table, section)) violated("a section without a header");
        for (int row = 0; row < screen->numberOfRowsInSection(table, section); ++row) {
            sink = screen->heightForRowAtIndexPath(table, {section, row});
            auto cell = screen->cellForRowAtIndexPath(table, {section, row});
            if (!cell) violated("a row without a cell");
            requireUtf8(cell->textLabel()->text());
        }
    }
    window->layoutIfNeeded();
    if (sections > 0) {
        // Drawn on its map, framed; the map stays off screen, where it asks for no tiles.
        const auto& first = screen->datas().front();
        first.writeTips();
        auto map = kit::make<PlanMapViewController>();
        map->setPlan(first.plan);
        map->setRoutes(first.chain());
        sink = map->view()->frame().width();
    }
    navigation->popToRootViewController(false);
    kit::RunLoop::main().runFor(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_world::start("transit", kStart);
    Public::initApp();
    window = kit::make<kit::Window>();
    navigation = Public::navigationControllerFromRootViewController(kit::make<kit::ViewController>());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    kit::RunLoop::main().runFor(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_world::clock->set(kStart);
    auto reply = kit::TransitReplyReader::read(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!reply.result) std::abort();
    bool empty = reply.result->plans().empty() && reply.result->startCandidates().empty() &&
                 reply.result->endCandidates().empty();
    if (reply.code == kit::TransitSearchError::kBadReply && !empty) std::abort();
    readRecords(reply);
    fold(reply.result->plans());
    list(reply.result->plans());
    return 0;
}
