// Reply bytes from the network, through the API client, into the stations tab and the
// lines through a station, in a rider's order: name suggestions, the stations nearby,
// the lines of a picked station, a refresh of them and the opening of the first line.
// Every reply is read, kept, sorted and shown in rows as the screens do. Besides
// crashes, leaks and undefined behaviour, it aborts when
//   - a row shows text that is not valid UTF-8;
//   - an overlay is still up once every answer is in;
//   - the lines shown are not in the screen's order (real-time service first, then by
//     name).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "FuzzWorld.h"

#include "bus/LineByStationViewController.h"
#include "bus/StationViewController.h"
#include "core/PublicLook.h"
#include "core/PublicMigration.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/location/LocationSource.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/Window.h"

namespace {

using kit::Value;

constexpr kit::TimeInterval kStart = 1715299200.0;
// More rows than any screen shows; enough to meet every entry of a fuzzed reply.
constexpr int kMostRows = 64;

std::shared_ptr<kit::NavigationController> navigation;
std::shared_ptr<StationViewController> tab;

[[noreturn]] void violated(const char* what) {
    std::fprintf(stderr, "StationReplyFuzz: %s\n", what);
    std::abort();
}

void requireUtf8(std::string_view text) {
    if (!kit::text::isValidUtf8(text)) violated("a row shows text that is not valid UTF-8");
}

// Every row the data source gives, built as the table would when it comes into view.
void showRows(kit::TableView& table, kit::TableViewDataSource& source) {
    const int rows = std::min(kMostRows, source.numberOfRowsInSection(table, 0));
    for (int row = 0; row < rows; ++row) {
        auto cell = source.cellForRowAtIndexPath(table, {0, row});
        if (!cell) violated("a row without a cell");
        requireUtf8(cell->textLabel()->text());
        if (auto detail = cell->detailTextLabel()) requireUtf8(detail->text());
        for (const auto& view : cell->contentView()->subviews())
            if (auto label = std::dynamic_pointer_cast<kit::Label>(view)) requireUtf8(label->text());
    }
}

// The answers arrive on the next turns of the run loop; the overlays fade out within
// the second.
void answer() { kit::RunLoop::main().runFor(1.0); }

void requireOverlaysDown() {
    if (tab->hud()->isShowing()) violated("the tab's overlay is still up");
    for (const auto& controller : navigation->viewControllers())
        if (auto lines = std::dynamic_pointer_cast<LineByStationViewController>(controller);
            lines && lines->hud()->isShowing())
            violated("the overlay of the lines is still up");
}

void exercise(LineByStationViewController& lines) {
    const kit::Array& shown = lines.datas().asArray();
    for (size_t i = 1; i < shown.size(); ++i) {
        const int open = shown[i - 1]["isopen"].compare(shown[i]["isopen"]);
        if (open < 0 || (open == 0 && shown[i - 1]["line_name"].compare(shown[i]["line_name"]) > 0))
            violated("the lines are out of order");
    }
    requireUtf8(lines.titleLabel()->text());
    showRows(*lines.tableView(), lines);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_world::start("station", kStart);
    Public::initApp();
    static auto window = kit::make<kit::Window>();
    tab = kit::make<StationViewController>();
    navigation = Public::navigationControllerFromRootViewController(tab);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    kit::RunLoop::main().runFor(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_world::reply.assign(reinterpret_cast<const char*>(data), size);
    // The same input behaves the same whatever ran before it.
    fuzz_world::clock->set(kStart);
    navigation->popToRootViewController(false);
    tab->searchDisplay()->setActive(false, false);
    tab->loadData(StationViewController::frequentTag);
    answer();

    // Suggestions for a name as typed.
    tab->textChanged("华强");
    answer();
    showRows(*tab->searchDisplay()->searchResultsTableView(), *tab);

    // The stations near a fresh position.
    kit::LocationSource::deliverFix(kit::Location(22.54, 114.05));
    tab->loadData(StationViewController::nearbyTag);
    answer();
    showRows(*tab->tableView(), *tab);
    requireOverlaysDown();

    // The lines of a station, then their refresh and the opening of the first one.
    tab->search("华强站");
    answer();
    if (auto lines = std::dynamic_pointer_cast<LineByStationViewController>(navigation->topViewController())) {
        exercise(*lines);
        lines->loadLine(true);
        answer();
        exercise(*lines);
        if (lines->datas().size() > 0) {
            lines->didSelectRowAtIndexPath(*lines->tableView(), {0, 0});
            answer();
        }
        requireOverlaysDown();
    }
    return 0;
}
