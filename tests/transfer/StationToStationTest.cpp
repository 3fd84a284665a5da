// The station-to-station search as a rider uses it: the form opened from a station,
// the direct lines found between two stations, and a line opened from that list,
// against the simulator's city.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ASTableViewController.h"
#include "app/ScreenLinks.h"
#include "bus/EleStationViewController.h"
#include "bus/StationListViewController.h"
#include "core/LocationManager.h"
#include "core/PublicDevice.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/location/LocationSource.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Responder.h"
#include "sim/Fault.h"
#include "support/AppTesting.h"
#include "transfer/StationPlanViewController.h"
#include "transfer/StationTransferViewController.h"

namespace {

using kit::Value;
using testing_support::toast;
using Kind = sim::Fault::Kind;

// City code handed to city.linesOf in findTrip, so every trip the tests pick runs on lines listed
// under this code.
constexpr const char* kShenzhen = "860515";

// Formats degrees with six decimals, as the getlineinfo lat and lng parameters are compared:
// 22.5431 becomes "22.543100" and 0 becomes "0.000000".
std::string coordinate(double degrees) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6f", degrees);
    return buffer;
}

// Sets only the kind; body, errcode, msg, delay and sticky keep their defaults, and callers fill
// the ones their kind reads.
sim::Fault fault(Kind kind) {
    sim::Fault f;
    f.kind = kind;
    return f;
}

// For every request until cleared: the client's transport retries a dropped
// connection once, which a one-shot fault would let through.
sim::Fault sticky(sim::Fault f) {
    f.sticky = true;
    return f;
}

// Two stations and the line directions that call at the first and later at the second.
struct Trip {
    // Station names exactly as they appear in the city; every search in the tests types these two.
    std::string from, to;
    // One entry per line direction in which from comes before to. The pointers point into the
    // simulator's city and stay valid only while it lives.
    std::vector<std::pair<const sim::Line*, const sim::Direction*>> directions;
};

// Whether the simulator sends its entries with "isopen" and "station".
bool marksRealTime(const sim::Line& line) { return line.originalName.empty(); }
// Lines with microDegrees set are the ones for which the tests expect getlineinfo to carry the
// device position, or zeros, instead of the boarding station's position.
bool hasBoardingPosition(const sim::Line& line) { return !line.microDegrees; }
// Opened from the list on the arrival board.
bool opensBoard(const sim::Line& line) { return line.open && marksRealTime(line); }

// The first trip of the city the test finds what it needs on.
Trip findTrip(const sim::City& city, const std::function<bool(const Trip&)>& wanted) {
    // Keyed by the name pair, so several lines or directions between the same two stations gather
    // in one Trip. The map's ordering makes the chosen trip the smallest matching pair by byte
    // comparison, the same one on every run for a given city.
    std::map<std::pair<std::string, std::string>, Trip> trips;
    // For every direction, every ordered pair i < j of its stations becomes a trip: stations A, B,
    // C give A→B, A→C and B→C, never C→A.
    for (const sim::Line* line : city.linesOf(kShenzhen))
        for (const auto& d : line->directions)
            for (size_t i = 0; i < d.stations.size(); ++i)
                for (size_t j = i + 1; j < d.stations.size(); ++j) {
                    // operator[] creates an empty Trip the first time a pair is seen. Rewriting
                    // from and to on later hits stores the same names again.
                    Trip& trip = trips[{d.stations[i].name, d.stations[j].name}];
                    trip.from = d.stations[i].name;
                    trip.to = d.stations[j].name;
                    trip.directions.emplace_back(line, &d);
                }
    // Stops at the first wanted trip in map order.
    for (const auto& [names, trip] : trips)
        if (wanted(trip)) return trip;
    // ADD_FAILURE does not stop the test, so the caller carries on with an empty Trip: blank names
    // and no directions.
    ADD_FAILURE() << "the city has no such trip";
    return {};
}

// True when at least one of the trip's directions belongs to a line passing the test, and false
// for a trip with no directions. A line with two directions in the trip is tested twice.
bool any(const Trip& trip, const std::function<bool(const sim::Line&)>& test) {
    for (const auto& [line, d] : trip.directions)
        if (test(*line)) return true;
    return false;
}

// A getlineinfo or get_line_by_stations reply of exactly these lines.
std::string envelope(const Value& data) { return Value::dictionary({{"success", true}, {"data", data}}).toJSON(); }

// Each test starts with the application launched, the guide marked as seen and startup requests
// settled. It then records every StationUpdateData announcement made from that point on.
class StationToStation : public testing_support::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        launch();
        guideAlreadySeen();
        settle();
        // The lambda holds its own copy of the shared pointer, so the vector outlives any late
        // notification. A value that is not a string is stored as "(not a text)", so it fails
        // comparisons instead of vanishing.
        kit::NotificationCenter::defaultCenter().addObserver(
            announcements, "StationUpdateData", [heard = announcements](const kit::Notification& n) {
                const Value* name = n.valueObject();
                heard->push_back(name && name->isString() ? name->asString() : "(not a text)");
            });
    }

    // Tab index 1 holds the stations tab. The cast yields null if that tab is not a navigation
    // controller.
    std::shared_ptr<kit::NavigationController> stationsTab() {
        auto shell = delegate()->tabBarController();
        return std::dynamic_pointer_cast<kit::NavigationController>(shell->viewControllers()[1]);
    }
    template <class T>
    std::shared_ptr<T> top() {
        // Null when the top screen is not a T. Tests compare the result with a controller they
        // hold to tell which screen is showing.
        return std::dynamic_pointer_cast<T>(stationsTab()->topViewController());
    }

    // As the lines through a station open it, on the station tab.
    std::shared_ptr<StationTransferViewController> openForm(const std::string& station = "", bool asStart = true) {
        // The launch in SetUp fills this link. Calling it with a station name puts that name into
        // the start field, or into the end field when asStart is false.
        auto link = ScreenLinks::stationToStation();
        EXPECT_TRUE(link) << "the launch fills the link";
        auto form = std::dynamic_pointer_cast<StationTransferViewController>(link(station, asStart));
        EXPECT_TRUE(form);
        // Selects the stations tab before pushing, so the form lands on the visible tab. wait(1)
        // lets the animated push finish before the test touches the form.
        delegate()->tabBarController()->setSelectedIndex(1);
        stationsTab()->pushViewController(form, true);
        driver->wait(1);
        return form;
    }

    // While a field is edited the suggestion list hangs over what lies below it, so a
    // rider ends the typing with the return key.
    void typeInto(const char* field, const std::string& text, bool done = true) {
        // An ASSERT inside a helper returns only from the helper, so the calling test keeps
        // running after a failed tap or type.
        ASSERT_TRUE(driver->tap(field).ok) << field;
        // A trailing "\n" is the return key; done = false leaves the field in editing with its
        // suggestion list open.
        ASSERT_TRUE(driver->type(done ? text + "\n" : text));
    }

    // Types both stations into an empty form and searches.
    void search(const std::string& from, const std::string& to) {
        // Assumes both fields are empty, since typing appends to whatever a field already holds.
        typeInto("@startTextField", from);
        typeInto("@endTextField", to);
        ASSERT_TRUE(driver->tap("查询").ok);
        // settle lets the get_line_by_stations request finish, and wait(1) lets the pushed list
        // appear before the caller reads the top screen.
        settle();
        driver->wait(1);
    }

    // The form with the list of the trip's lines on top of it.
    std::shared_ptr<StationPlanViewController> openList(const Trip& trip) {
        // Opened without a station, so both fields start empty for search.
        openForm();
        search(trip.from, trip.to);
        auto list = top<StationPlanViewController>();
        EXPECT_TRUE(list) << "no list for " << trip.from << " → " << trip.to;
        return list;
    }

    // The simulator's recorded requests for one operation, in the order they were made. The list
    // is emptied only by simulator.clearRequests, so counts include every earlier step of the
    // test.
    std::vector<sim::Call> calls(const std::string& operation) const {
        std::vector<sim::Call> found;
        for (const auto& call : simulator.requests())
            if (call.operation() == operation) found.push_back(call);
        return found;
    }

    // The rows as the rider reads them: title, subtitle and wait.
    struct ShownRow {
        // wait stays empty when the wait label is missing or hidden, and clock is true only for a
        // visible clock view. A row whose wait is hidden therefore compares with "".
        std::string title, subtitle, wait;
        bool clock = false;
        // Compares all four members, which is what the sort test's row-by-row EXPECT_EQ relies on.
        bool operator==(const ShownRow&) const = default;
    };
    // The wait's colour of each row.
    std::vector<kit::Color> waitColors(StationPlanViewController& list) {
        std::vector<kit::Color> colors;
        // Only on-screen cells, in the same order rows() reads them, so the two vectors line up
        // index by index.
        for (const auto& cell : list.tableView()->visibleCells())
            colors.push_back(
                std::dynamic_pointer_cast<kit::Label>(cell->viewWithTag(StationPlanViewController::kWaitLabelTag))
                    ->textColor());
        return colors;
    }
    std::vector<ShownRow> rows(StationPlanViewController& list) {
        std::vector<ShownRow> shown;
        for (const auto& cell : list.tableView()->visibleCells()) {
            ShownRow row;
            row.title = cell->textLabel()->text();
            row.subtitle = cell->detailTextLabel()->text();
            auto wait = std::dynamic_pointer_cast<kit::Label>(cell->viewWithTag(StationPlanViewController::kWaitLabelTag));
            auto clock = cell->viewWithTag(StationPlanViewController::kClockTag);
            if (wait && !wait->isHidden()) row.wait = wait->text();
            row.clock = clock && !clock->isHidden();
            shown.push_back(row);
        }
        return shown;
    }

    void tapRow(const std::string& title) {
        // Taps the row by its visible text; settle and wait(1) let the getlineinfo request, if
        // any, and the push finish.
        ASSERT_TRUE(driver->tap(title).ok) << title;
        settle();
        driver->wait(1);
    }

    // Held by pointer so the observer's lambda in SetUp can share it; tests clear it between
    // cases.
    std::shared_ptr<std::vector<std::string>> announcements = std::make_shared<std::vector<std::string>>();
};

// ---- The form ------------------------------------------------------------------

TEST_F(StationToStation, OpenedFromAStationTheOtherFieldIsAskedForAndNothingIsSent) {
    // One case per side the station can fill: which field gets the name, which stays empty, and
    // the toast that asks for the empty one.
    struct Case {
        bool asStart;
        const char* filled;
        const char* empty;
        const char* toast;
    };
    for (const Case& c : {Case{true, "@startTextField", "@endTextField", "请输入终点"},
                          Case{false, "@endTextField", "@startTextField", "请输入起点"}}) {
        SCOPED_TRACE(c.filled);
        auto form = openForm("华强北", c.asStart);
        EXPECT_EQ(form->title(), "站站查询");
        auto filled = std::dynamic_pointer_cast<kit::TextField>(driver->find(c.filled));
        auto empty = std::dynamic_pointer_cast<kit::TextField>(driver->find(c.empty));
        ASSERT_TRUE(filled && empty);
        EXPECT_EQ(filled->text(), "华强北");
        EXPECT_EQ(empty->text(), "");

        // With one field empty the tap sends nothing. It shows the toast for the missing side,
        // puts the cursor in that field and keeps the form on top.
        ASSERT_TRUE(driver->tap("查询").ok);
        settle();
        EXPECT_EQ(toast(), c.toast);
        EXPECT_TRUE(empty->isEditing());
        EXPECT_TRUE(calls("get_line_by_stations").empty());
        EXPECT_EQ(top<StationTransferViewController>(), form);
        // Popping returns the tab to its root, so the next case pushes a fresh form.
        stationsTab()->popViewController(false);
    }
}

TEST_F(StationToStation, BothFieldsEmptyAskForBothAndTheEndLast) {
    auto form = openForm();
    ASSERT_TRUE(driver->tap("查询").ok);
    // With both fields empty, the end is checked first and asked for.
    EXPECT_EQ(toast(), "请输入终点");
    EXPECT_TRUE(form->endTextField()->isEditing());
    // Blanks and tabs alone are no name.
    typeInto("@startTextField", " \t ");
    typeInto("@endTextField", "华强北");
    ASSERT_TRUE(driver->tap("查询").ok);
    // A start of only spaces and a tab counts as empty, so once the end is filled the start is
    // asked for.
    EXPECT_EQ(toast(), "请输入起点");
    EXPECT_TRUE(form->startTextField()->isEditing());
    // Settling before counting means a request sent by mistake would already be recorded.
    settle();
    EXPECT_TRUE(calls("get_line_by_stations").empty());
}

TEST_F(StationToStation, NamesAreSentTrimmedAndAnnouncedStartFirst) {
    // At least two directions, so the list has more than one row to count.
    const Trip trip = findTrip(simulator.city(), [](const Trip& t) { return t.directions.size() >= 2; });
    openForm();
    search("  " + trip.from + "\t", " " + trip.to + "  ");

    auto sent = calls("get_line_by_stations");
    ASSERT_EQ(sent.size(), 1u);
    // Leading and trailing spaces and tabs are trimmed before sending: "  X\t" goes out as "X".
    EXPECT_EQ(sent[0].param("begin_station"), trip.from);
    EXPECT_EQ(sent[0].param("end_station"), trip.to);
    // mapType is present in the request but empty.
    EXPECT_TRUE(sent[0].has("mapType"));
    EXPECT_EQ(sent[0].param("mapType"), "");
    // One StationUpdateData per station, start first, only after a successful search.
    EXPECT_EQ(*announcements, (std::vector<std::string>{trip.from, trip.to}));

    auto list = top<StationPlanViewController>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "线路列表");
    EXPECT_EQ(list->startNode(), trip.from);
    EXPECT_EQ(list->endNode(), trip.to);
    // The title label joins the names with " →", with no space after the arrow.
    EXPECT_EQ(list->titleLabel()->text(), trip.from + " →" + trip.to);
    // One list entry per direction of the trip, as the simulator answers for these two stations.
    EXPECT_EQ(list->datas().size(), trip.directions.size());
}

TEST_F(StationToStation, NoDirectLineKeepsTheForm) {
    const Trip trip = findTrip(simulator.city(), [](const Trip& t) { return !t.directions.empty(); });
    auto form = openForm();
    // No line runs from a station to itself.
    search(trip.from, trip.from);
    // Exactly one request goes out. Its empty answer shows the toast, leaves the form on top,
    // makes no announcement and hides the progress overlay.
    ASSERT_EQ(calls("get_line_by_stations").size(), 1u);
    EXPECT_EQ(toast(), "无线路直达,请重新输入");
    EXPECT_EQ(top<StationTransferViewController>(), form);
    EXPECT_TRUE(announcements->empty());
    EXPECT_FALSE(form->HUD()->isShowing());
}

TEST_F(StationToStation, TheSuggestionListHangsUnderTheEditedFieldAndOffersNothing) {
    auto form = openForm();
    const auto& list = form->ddList();
    ASSERT_TRUE(list);
    // The list keeps x 87 and width 213; only its y follows the edited field: 44 at rest, 64 under
    // the start field and 116 under the end field.
    EXPECT_EQ(list->frame(), kit::Rect(87, 44, 213, 0));

    // With nothing to offer the list takes no room under the field, so 查询 stays
    // within reach while the rider types.
    typeInto("@startTextField", "华", false);
    // Height 0 and no rows while no stored name matches.
    EXPECT_EQ(list->frame(), kit::Rect(87, 64, 213, 0));
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(form->selectTextField(), form->startTextField());
    // The return key ends the editing.
    ASSERT_TRUE(driver->type("\n"));
    // Ending the editing keeps the list at height 0 and the typed "华" in the field.
    EXPECT_EQ(list->frame().height(), 0);
    EXPECT_EQ(form->startTextField()->text(), "华");

    typeInto("@endTextField", "华", false);
    EXPECT_EQ(list->frame(), kit::Rect(87, 116, 213, 0));
    EXPECT_EQ(form->selectTextField(), form->endTextField());
    // 查询 answers the tap while the end field is still being edited.
    const auto tapped = driver->tap("查询");
    EXPECT_TRUE(tapped.ok) << tapped.message;
    EXPECT_FALSE(form->endTextField()->isEditing());
    EXPECT_EQ(form->selectTextField(), nullptr);
    settle();
}

TEST_F(StationToStation, StoredSuggestionsAreOfferedAndAPickFillsTheField) {
    // The stored array mixes in the number 7, which is not offered. Only the names matching "华"
    // come back, in stored order, so 车公庙 is left out.
    kit::UserDefaults::standard().setObject(Value::array({"华强北", 7, "华新", "车公庙"}), "StationCacheKey");
    auto form = openForm();
    settle();
    typeInto("@startTextField", "华", false);
    EXPECT_EQ(form->ddList()->resultList(), (std::vector<std::string>{"华强北", "华新"}));
    // The application frame (548) less the bar (44), the list's place, the keyboard
    // (216) and its suggestion bar (34).
    EXPECT_EQ(form->ddList()->frame(), kit::Rect(87, 64, 213, 190));
    // A text nothing matches leaves no empty box behind, and the box comes back with
    // the matches.
    typeInto("@startTextField", "X", false);
    // Typing X after 华 leaves no match, so the list drops to height 0. Deleting the X brings the
    // 190-high list back.
    EXPECT_TRUE(form->ddList()->resultList().empty());
    EXPECT_EQ(form->ddList()->frame().height(), 0);
    ASSERT_TRUE(driver->deleteBackward());
    EXPECT_EQ(form->ddList()->frame().height(), 190);

    // The field's own text and the list's row read the same: tap the row.
    auto cell = form->ddList()->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(1, 0));
    ASSERT_TRUE(cell);
    kit::Point middle = cell->convertPointTo(cell->bounds().center(), nullptr);
    ASSERT_TRUE(driver->touchDown(middle));
    ASSERT_TRUE(driver->touchUp(middle));
    // The pick fills the field, ends editing and closes the list.
    EXPECT_EQ(form->startTextField()->text(), "华新");
    EXPECT_FALSE(form->startTextField()->isEditing());
    EXPECT_EQ(form->ddList()->frame().height(), 0);
}

TEST_F(StationToStation, VoiceFillsThePressedFieldAndSwapExchangesThem) {
    auto form = openForm();
    ASSERT_TRUE(driver->tap("起点语音输入").ok);
    // After the start field's voice button, btnTag reads 2, so the next voice result goes to the
    // start field.
    EXPECT_EQ(form->btnTag(), 2);
    // The driver's voice command delivers the recognised text to the field whose button was
    // pressed. Its reply must begin with "ok".
    ASSERT_TRUE(driver->runCommand("voice 华强北").value_or("").starts_with("ok"));
    ASSERT_TRUE(driver->tap("终点语音输入").ok);
    ASSERT_TRUE(driver->runCommand("voice 车公庙").value_or("").starts_with("ok"));
    EXPECT_EQ(form->startTextField()->text(), "华强北");
    EXPECT_EQ(form->endTextField()->text(), "车公庙");

    // The swap button exchanges the two fields' texts.
    ASSERT_TRUE(driver->tap("交换起终点").ok);
    EXPECT_EQ(form->startTextField()->text(), "车公庙");
    EXPECT_EQ(form->endTextField()->text(), "华强北");
}

// ---- The list ------------------------------------------------------------------

TEST_F(StationToStation, LinesAreSortedByServiceWaitAndNameWithMissingValuesLast) {
    // The Body fault replaces the real reply with exactly these ten entries, so the order shown
    // depends only on the client's sorting.
    const Value lines = Value::array({
        Value::dictionary({{"line_name", "B路"}, {"isopen", false}, {"wait_time", 10}, {"stations", 3}}),
        Value::dictionary({{"line_name", "9路"}, {"isopen", true}, {"wait_time", 99999}, {"stations", 5},
                           {"cost_time", 12}}),
        Value::dictionary({{"line_name", "2路"}, {"isopen", true}, {"wait_time", 120}, {"stations", 4},
                           {"cost_time", 9}}),
        Value::dictionary({{"line_name", "A路"}, {"isopen", false}, {"wait_time", 10}, {"stations", 6}}),
        Value::dictionary({{"line_name", "10路"}, {"isopen", true}, {"wait_time", 120}, {"stations", 2},
                           {"cost_time", 4}}),
        // No service flag: listed after every marked line, yet read as one with real time.
        Value::dictionary({{"line_name", "M1"}, {"wait_time", 61}, {"stations", 7}, {"cost_time", 20}}),
        Value::dictionary({{"line_name", "7路"}, {"isopen", true}, {"wait_time", 60}}),
        Value::dictionary({{"line_name", "8路"}, {"isopen", true}, {"wait_time", 119}, {"stations", 1},
                           {"cost_time", 2}}),
        // Nothing but a name: no wait sorts first among the open lines.
        Value::dictionary({{"line_name", "5路"}, {"isopen", true}}),
        Value::dictionary({{"isopen", true}, {"wait_time", 99999}}),
    });
    sim::Fault reply = fault(Kind::Body);
    reply.body = envelope(lines);
    simulator.setFault("get_line_by_stations", reply);
    openForm();
    search("华强北", "车公庙");
    auto list = top<StationPlanViewController>();
    ASSERT_TRUE(list);

    // Open lines come first, ordered by wait with a missing wait as 0. A wait up to 60 reads 即将到站
    // (5路 and 7路), and a longer one reads whole minutes rounded down: 119 gives 1分钟, 120 gives
    // 2分钟. The tie at 120 is broken by name. 99999 reads 等待发车. Closed lines follow, sorted by
    // name, with 未开通 and no minutes. The flagless M1 comes last but shows a clock and 61 as 1分钟.
    const std::vector<ShownRow> expected = {
        {"5路", "全程共0站,约0分钟", "即将到站", true},
        {"7路", "全程共0站,约0分钟", "即将到站", true},
        {"8路", "全程共1站,约2分钟", "1分钟", true},
        {"10路", "全程共2站,约4分钟", "2分钟", true},  // "10路" before "2路": code units, not numbers
        {"2路", "全程共4站,约9分钟", "2分钟", true},
        {"", "全程共0站,约0分钟", "等待发车", true},
        {"9路", "全程共5站,约12分钟", "等待发车", true},
        {"A路", "全程共6站", "未开通", false},
        {"B路", "全程共3站", "未开通", false},
        {"M1", "全程共7站,约20分钟", "1分钟", true},
    };
    auto shown = rows(*list);
    auto colors = waitColors(*list);
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(shown[i], expected[i]);
        // Rows with a clock show the wait in rgb(119, 171, 214); the others show it in gray.
        EXPECT_EQ(colors[i], expected[i].clock ? kit::Color::rgb255(119, 171, 214) : kit::Color::gray());
    }
}

TEST_F(StationToStation, TheClockStandsJustLeftOfTheWaitText) {
    const Trip trip = findTrip(simulator.city(), [](const Trip& t) { return any(t, opensBoard); });
    auto list = openList(trip);
    ASSERT_TRUE(list);
    auto cell = list->tableView()->visibleCells().front();
    auto clock = cell->viewWithTag(StationPlanViewController::kClockTag);
    auto wait = std::dynamic_pointer_cast<kit::Label>(cell->viewWithTag(StationPlanViewController::kWaitLabelTag));
    ASSERT_TRUE(clock && wait);
    EXPECT_FALSE(clock->isHidden());
    // The wait label spans x 195 to 295 and right-aligns its text.
    EXPECT_EQ(wait->frame().x(), 195);
    EXPECT_EQ(wait->frame().width(), 100);
    EXPECT_EQ(wait->textAlignment(), kit::TextAlignment::Right);
    auto image = std::dynamic_pointer_cast<kit::ImageView>(clock);
    ASSERT_TRUE(image);
    EXPECT_EQ(clock->frame().size, image->image() ? image->image()->size() : kit::Size());
    const double textWidth = wait->sizeThatFits({1000, wait->frame().height()}).width;
    // The clock's x is expected at 280 less the text's width: a 40-point text puts the clock near
    // x 240, within 1 point, and the clock is centred on the cell's height within 0.5.
    EXPECT_NEAR(clock->frame().x(), 320 - 40 - textWidth, 1);
    EXPECT_NEAR(clock->frame().midY(), cell->bounds().height() / 2, 0.5);
}

TEST_F(StationToStation, ScreenReadsTheListAsText) {
    const Trip trip = findTrip(simulator.city(), [](const Trip& t) { return t.directions.size() >= 2; });
    auto list = openList(trip);
    ASSERT_TRUE(list);
    // The driver's screen dump quotes each visible text, so every search looks for a whole quoted
    // string, not a fragment.
    const std::string screen = driver->runCommand("screen").value_or("");
    EXPECT_NE(screen.find("\"" + trip.from + " →" + trip.to + "\""), std::string::npos) << screen;
    for (const auto& row : rows(*list)) {
        EXPECT_NE(screen.find("\"" + row.title + "\""), std::string::npos) << row.title;
        EXPECT_NE(screen.find("\"" + row.subtitle + "\""), std::string::npos) << row.subtitle;
        EXPECT_NE(screen.find("\"" + row.wait + "\""), std::string::npos) << row.wait;
    }
}

TEST_F(StationToStation, RefreshReplacesTheListOnlyWithLines) {
    const Trip trip = findTrip(simulator.city(), [](const Trip& t) { return t.directions.size() >= 2; });
    auto list = openList(trip);
    ASSERT_TRUE(list);
    // The rows from the first search, kept to show which faulty refreshes leave them in place.
    const kit::Array before = list->datas();
    const size_t asked = calls("get_line_by_stations").size();

    sim::Fault empty = fault(Kind::Body);
    empty.body = envelope(Value::array());
    sim::Fault notArray = fault(Kind::DataAsText);
    sim::Fault one = fault(Kind::Body);
    one.body = envelope(Value::array({Value::dictionary({{"line_name", "新线"}, {"isopen", true}})}));
    struct Case {
        const char* name;
        std::function<void()> refresh;
        std::optional<sim::Fault> reply;
        size_t rows;
        const char* toast;
    };
    // The ASSERT inside the lambda ends only the lambda, not the test.
    auto button = [&] { ASSERT_TRUE(driver->tap("刷新").ok); };
    auto shake = [&] { driver->shake(); };
    // Button and shake refreshes alternate. An empty list, a reply that is not a list and a failed
    // request all keep the old rows; only a real list replaces them.
    const Case cases[] = {
        {"an empty list", button, empty, before.size(), ""},
        {"not a list", shake, notArray, before.size(), ""},
        {"a failure", button, sticky(fault(Kind::Status)), before.size(), "查询失败"},
        {"new lines", shake, one, 1, ""},
    };
    size_t expectedRequests = asked;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::clearToast();
        // The fault is cleared after every case, so each refresh sees only its own reply.
        if (c.reply) simulator.setFault("get_line_by_stations", *c.reply);
        c.refresh();
        settle();
        simulator.clearFaults();
        // Each refresh sends exactly one request, whatever comes back.
        EXPECT_EQ(calls("get_line_by_stations").size(), ++expectedRequests);
        EXPECT_EQ(list->datas().size(), c.rows);
        EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), int(c.rows));
        EXPECT_EQ(toast(), c.toast);
        EXPECT_EQ(top<StationPlanViewController>(), list);
    }
    // No overlay for a refresh; the stations are announced only by the form.
    EXPECT_FALSE(list->HUD()->isShowing());
    // Still the two announcements from the form's search; refreshes add none.
    EXPECT_EQ(announcements->size(), 2u);
    // Refreshes ask again for the same start station.
    EXPECT_EQ(calls("get_line_by_stations").back().param("begin_station"), trip.from);
}

// ---- Opening a line ------------------------------------------------------------

TEST_F(StationToStation, ALineWithRealTimeOpensTheBoardAtTheStationTheApiReturns) {
    // Needs a line that opens the arrival board and whose request carries the boarding station's
    // position.
    const Trip trip = findTrip(simulator.city(), [](const Trip& t) {
        return any(t, [](const sim::Line& l) { return opensBoard(l) && hasBoardingPosition(l); });
    });
    const sim::Line* line = nullptr;
    const sim::Direction* direction = nullptr;
    // If the trip has several matching directions, the last one found is the one tapped and
    // checked.
    for (const auto& [l, d] : trip.directions)
        if (opensBoard(*l) && hasBoardingPosition(*l)) {
            line = l;
            direction = d;
        }
    ASSERT_TRUE(line);
    auto list = openList(trip);
    ASSERT_TRUE(list);
    tapRow(line->name);

    auto asked = calls("getlineinfo");
    ASSERT_EQ(asked.size(), 1u);
    // sublineID is the direction's id; lat and lng are the boarding station's position in
    // six-decimal form.
    EXPECT_EQ(asked[0].param("sublineID"), std::to_string(direction->id));
    int boarding = 0;
    while (direction->stations[size_t(boarding)].name != trip.from) ++boarding;
    const sim::GeoPoint at = direction->stations[size_t(boarding)].position;
    EXPECT_EQ(asked[0].param("lat"), coordinate(at.lat));
    EXPECT_EQ(asked[0].param("lng"), coordinate(at.lng));

    auto board = top<EleStationViewController>();
    ASSERT_TRUE(board);
    const auto& sub = board->sub();
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->key(), direction->id);
    EXPECT_EQ(sub->name(), line->name);
    EXPECT_TRUE(sub->isOpen());
    const sim::Direction* back = line->opposite(*direction);
    // returnKey is the id of the opposite direction, or 0 when the line has none.
    EXPECT_EQ(sub->returnKey(), back ? back->id : 0);
    ASSERT_EQ(sub->stations().size(), direction->stations.size());
    EXPECT_EQ(sub->stations()[3]->name(), direction->stations[3].name);
    // The board's stations and track points match the simulator's direction one for one.
    EXPECT_EQ(sub->latlngs().size(), direction->track.size());
    // The simulator waits at the station nearest the position sent: the boarding station,
    // which the board makes its waiting station.
    ASSERT_TRUE(sub->referStation());
    EXPECT_EQ(sub->referStation()->name(), trip.from);
    for (const auto& car : sub->cars()) {
        // A car with stationId 0 is skipped. Every other car's stationIndex must point at the
        // station with that key.
        if (car->stationId() == 0) continue;
        EXPECT_EQ(sub->stations()[size_t(car->stationIndex())]->key(), car->stationId());
    }
    EXPECT_FALSE(list->HUD()->isShowing());
}

TEST_F(StationToStation, WithoutABoardingStationTheDevicePositionIsSentOrZeros) {
    const Trip trip = findTrip(simulator.city(), [](const Trip& t) {
        return any(t, [](const sim::Line& l) { return opensBoard(l) && !hasBoardingPosition(l); });
    });
    std::string name;
    for (const auto& [l, d] : trip.directions)
        if (opensBoard(*l) && !hasBoardingPosition(*l)) name = l->name;
    ASSERT_FALSE(name.empty());
    // The shared locator lives as long as the process, and the worlds of earlier tests
    // do not reset it: stopped, it starts its source afresh. Its last fix stays, so the
    // case without one comes first; where an earlier test left a fix, that fix is sent.
    LocationManager::sharedManager()->stopUpdatingLocation();
    // The case without a delivered position runs first, since a delivered position stays with the
    // shared locator for the rest of the process.
    for (bool located : {false, true}) {
        SCOPED_TRACE(located ? "a fix" : "no fix");
        auto list = openList(trip);
        ASSERT_TRUE(list);
        // The list started the locator when it loaded.
        if (located) kit::LocationSource::deliverFix(kit::Location(22.5431, 114.0579));
        driver->wait(0);
        const auto& fix = LocationManager::sharedManager()->location();
        EXPECT_TRUE(fix || !located);
        // The request carries the stored position converted by baiduCoorForWgs84, or zeros when
        // the locator has none.
        const kit::Coordinate2D sent = fix ? Public::baiduCoorForWgs84(fix->coordinate()) : kit::Coordinate2D();
        tapRow(name);
        auto asked = calls("getlineinfo");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].param("lat"), fix ? coordinate(sent.latitude) : "0.000000");
        EXPECT_EQ(asked[0].param("lng"), fix ? coordinate(sent.longitude) : "0.000000");
        EXPECT_TRUE(top<EleStationViewController>());
        // Back to the root with the recorded requests emptied, so the next case counts a single
        // getlineinfo again.
        stationsTab()->popToRootViewController(false);
        simulator.clearRequests();
    }
}

TEST_F(StationToStation, ALineWithoutRealTimeOrWithoutTheFlagOpensItsStations) {
    struct Case {
        const char* name;
        std::function<bool(const sim::Line&)> line;
        bool shownAsOpen;
    };
    // A closed line that carries the real-time marks is shown without a clock. A line without the
    // marks is shown with one, yet both open the station list without asking getlineinfo.
    const Case cases[] = {
        {"no real time", [](const sim::Line& l) { return !l.open && marksRealTime(l); }, false},
        {"no flag", [](const sim::Line& l) { return !marksRealTime(l); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Trip trip = findTrip(simulator.city(), [&](const Trip& t) { return any(t, c.line); });
        const sim::Line* line = nullptr;
        const sim::Direction* direction = nullptr;
        for (const auto& [l, d] : trip.directions)
            if (c.line(*l)) {
                line = l;
                direction = d;
            }
        ASSERT_TRUE(line);
        auto list = openList(trip);
        ASSERT_TRUE(list);
        for (const auto& row : rows(*list)) {
            // Every row titled with this line's name is checked, since one line may appear once
            // per direction.
            if (row.title != line->name) continue;
            EXPECT_EQ(row.clock, c.shownAsOpen);
        }
        tapRow(line->name);
        EXPECT_TRUE(calls("getlineinfo").empty());
        auto stations = top<StationListViewController>();
        ASSERT_TRUE(stations);
        ASSERT_TRUE(stations->sub());
        EXPECT_EQ(stations->sub()->key(), direction->id);
        // Even the line drawn with a clock opens as not in service.
        EXPECT_FALSE(stations->sub()->isOpen());
        stationsTab()->popToRootViewController(false);
        simulator.clearRequests();
    }
}

// ---- Faults --------------------------------------------------------------------

// What a fault of each kind leads to: the client's toast, or a reply the screen reads.
struct FaultCase {
    // Shown in the scoped trace of each case.
    const char* name;
    // Set as sticky by each test, so retries see it too.
    sim::Fault fault;
    const char* toast;    // "" for none
    // False means the screen stays put, with only the toast.
    bool answered;        // the screen goes on as with a reply
};

std::vector<FaultCase> everyFault() {
    // A reply held back 0.05 s still arrives and is read as usual.
    sim::Fault late = fault(Kind::Delay);
    late.delay = 0.05;
    // Only the code is set here; the test expects 无此站点 for it.
    sim::Fault noStation = fault(Kind::Envelope);
    noStation.errcode = 10002;
    sim::Fault noLine = fault(Kind::Envelope);
    // With a msg set, the expected toast is that same text.
    noLine.errcode = 10001;
    noLine.msg = "无此线路";
    sim::Fault body = fault(Kind::Body);
    // Success with no data member at all.
    body.body = "{\"success\": true}";
    return {
        {"delay", late, "", true},
        {"status", fault(Kind::Status), "查询失败", false},
        {"timeout", fault(Kind::Timeout), "查询失败", false},
        {"drop", fault(Kind::Drop), "查询失败", false},
        {"empty", fault(Kind::Empty), "查询失败", false},
        {"truncated", fault(Kind::Truncated), "查询失败", false},
        {"not JSON", fault(Kind::NotJson), "查询失败", false},
        {"data as text", fault(Kind::DataAsText), "", true},
        {"numbers as text", fault(Kind::NumbersAsText), "", true},
        {"envelope 10002", noStation, "无此站点", false},
        {"envelope 10001", noLine, "无此线路", false},
        {"success without data", body, "", true},
        {"redirect", fault(Kind::Redirect), "查询失败", false},
        {"gzip", fault(Kind::Gzip), "", true},
    };
}

// Lets a held request reach the client's timeout on the virtual clock.
void letRequestsEnd(kit::Driver& driver, sim::Simulator& simulator, const FaultCase& c) {
    // Only a held request needs the virtual clock moved on; other faults end on their own.
    if (c.fault.kind == Kind::Timeout) driver.wait(31);
    EXPECT_TRUE(testing_support::awaitNetworkQuiet()) << "requests still under way";
    // Clearing the sticky fault before the next case keeps it off later requests; wait(1) lets
    // toasts and pushes settle.
    simulator.clearFaults();
    driver.wait(1);
}

TEST_F(StationToStation, SearchFaultsKeepTheForm) {
    // Trip, fields and form are reused for every fault case; the fields are typed once and must
    // survive each one.
    const Trip trip = findTrip(simulator.city(), [](const Trip& t) { return t.directions.size() >= 2; });
    auto form = openForm();
    typeInto("@startTextField", trip.from);
    typeInto("@endTextField", trip.to);
    for (const FaultCase& c : everyFault()) {
        SCOPED_TRACE(c.name);
        testing_support::clearToast();
        announcements->clear();
        simulator.setFault("get_line_by_stations", sticky(c.fault));
        ASSERT_TRUE(driver->tap("查询").ok);
        letRequestsEnd(*driver, simulator, c);
        EXPECT_FALSE(form->HUD()->isShowing());
        EXPECT_EQ(form->startTextField()->text(), trip.from);
        EXPECT_EQ(form->endTextField()->text(), trip.to);
        // A reply that is no list of lines is "no direct line".
        const bool listed = top<StationPlanViewController>() != nullptr;
        // A reply whose data is text, or that has no data, counts as answered but yields no lines,
        // so it is treated as no direct line.
        const bool lines = c.answered && c.fault.kind != Kind::DataAsText && c.fault.kind != Kind::Body;
        EXPECT_EQ(listed, lines);
        // The no-direct-line toast replaces the fault's own, which is empty for those kinds.
        EXPECT_EQ(toast(), c.answered && !lines ? "无线路直达,请重新输入" : c.toast);
        // Both stations are announced only when the list is pushed.
        EXPECT_EQ(announcements->size(), lines ? 2u : 0u);
        // Back to the form, so every case starts from it.
        if (listed) stationsTab()->popToViewController(form, false);
        ASSERT_EQ(top<StationTransferViewController>(), form);
    }
}

TEST_F(StationToStation, LineInfoFaultsKeepTheListOrOpenTheLineAsListed) {
    const Trip trip = findTrip(simulator.city(), [](const Trip& t) { return any(t, opensBoard); });
    std::string name;
    size_t stations = 0;
    // The last direction of a board-opening line gives the tapped name and the expected station
    // count.
    for (const auto& [l, d] : trip.directions)
        if (opensBoard(*l)) {
            name = l->name;
            stations = d->stations.size();
        }
    auto list = openList(trip);
    ASSERT_TRUE(list);
    for (const FaultCase& c : everyFault()) {
        SCOPED_TRACE(c.name);
        testing_support::clearToast();
        simulator.setFault("getlineinfo", sticky(c.fault));
        ASSERT_TRUE(driver->tap(name).ok);
        letRequestsEnd(*driver, simulator, c);
        EXPECT_FALSE(list->HUD()->isShowing());
        EXPECT_EQ(toast(), c.toast);
        auto board = top<EleStationViewController>();
        // Only answered kinds open the board; the rest keep the list on top with the toast.
        EXPECT_EQ(board != nullptr, c.answered);
        if (!board) {
            EXPECT_EQ(top<StationPlanViewController>(), list);
            continue;
        }
        ASSERT_TRUE(board->sub());
        EXPECT_EQ(board->sub()->name(), name);
        // A reply that is no dictionary opens the line as the list entry had it.
        const bool dictionary = c.fault.kind != Kind::DataAsText && c.fault.kind != Kind::Body;
        // When the data is not a dictionary, the board opens as the list entry had it: no stations
        // and no waiting station.
        EXPECT_EQ(board->sub()->stations().size(), dictionary ? stations : 0u);
        EXPECT_EQ(board->sub()->referStation() != nullptr, dictionary);
        // Back to the list before the next fault; wait(1) lets the pop finish.
        stationsTab()->popToViewController(list, false);
        driver->wait(1);
    }
}

}  // namespace
