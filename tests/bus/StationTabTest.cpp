// The stations tab driven like a rider against the in-process simulator: suggestions
// as the rider types or speaks, the frequent and nearby lists, picking a station.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/ASTableViewController.h"
#include "bus/LineByStationViewController.h"
#include "bus/StationViewController.h"
#include "core/PublicCity.h"
#include "core/PublicDevice.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/location/LocationSource.h"
#include "kit/services/SpeechRecognizer.h"
#include "kit/ui/Device.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "support/AppTesting.h"

using kit::Value;
using sim::Fault;
using testing_support::AppTest;
using testing_support::clearToast;
using testing_support::toast;

namespace {

Fault tabFault(Fault::Kind kind) {
    // A fault with only its kind set; every other field keeps its default.
    Fault f;
    f.kind = kind;
    return f;
}

// A successful reply with exactly this data.
Fault tabReply(const Value& data) {
    // Scripts an exact reply: the Body fault answers with the envelope {"success": true, "data":
    // data} as JSON.
    Fault f = tabFault(Fault::Kind::Body);
    f.body = Value::dictionary({{"success", true}, {"data", data}}).toJSON();
    return f;
}

bool hasButton(const kit::TableViewCell& cell) {
    // True when any direct subview of the content view is a kit::Button. The tests use it to tell
    // frequent rows, which have a delete button, from nearby rows.
    const auto& views = cell.contentView()->subviews();
    return std::any_of(views.begin(), views.end(),
                       [](const auto& view) { return std::dynamic_pointer_cast<kit::Button>(view) != nullptr; });
}

std::vector<std::string> rowTexts(const kit::TableView& table) {
    std::vector<std::string> texts;
    // Only the visible cells, in order; rows scrolled out of view are not included.
    for (const auto& cell : table.visibleCells()) texts.push_back(cell->textLabel()->text());
    return texts;
}

// The device position (WGS-84) that the map service's coordinates of a place come from.
kit::Coordinate2D deviceFixFor(kit::Coordinate2D map) {
    // Finds the device position by fixed-point iteration. It starts from the target and, in each
    // of 40 rounds, shifts the guess by how far its converted point misses the target. For
    // example, if conversion adds 0.003 to latitude, a target of 22.540 gives 22.543, so the guess
    // moves to 22.537, which converts to 22.540.
    kit::Coordinate2D device = map;
    for (int i = 0; i < 40; ++i) {
        const kit::Coordinate2D converted = Public::baiduCoorForWgs84(device);
        device.latitude += map.latitude - converted.latitude;
        device.longitude += map.longitude - converted.longitude;
    }
    return device;
}

// The city code under which the frequent list is stored and whose lines namesContaining reads.
const char* const kTabCity = "860515";

}  // namespace

class StationTabTest : public AppTest {
protected:
    // Launches the app and taps the tab labelled "站点". It returns the tab's root controller, which
    // stays owned by its navigation controller.
    StationViewController& openTab() {
        launch();
        settle();
        EXPECT_TRUE(driver->tap("站点").ok);
        settle();
        return *tab();
    }

    std::shared_ptr<kit::NavigationController> navigation() {
        // The tab bar's second controller. at() throws if there are fewer than two, and the cast
        // yields null if that controller is not a navigation controller.
        return std::dynamic_pointer_cast<kit::NavigationController>(
            delegate()->tabBarController()->viewControllers().at(1));
    }
    std::shared_ptr<StationViewController> tab() {
        return std::dynamic_pointer_cast<StationViewController>(navigation()->viewControllers().front());
    }
    const kit::TableView& results() { return *tab()->searchDisplay()->searchResultsTableView(); }

    std::vector<sim::Call> calls(const std::string& operation) {
        // The simulator's recorded requests for one operation, kept in the order they arrived.
        std::vector<sim::Call> found;
        for (const auto& call : simulator.requests())
            if (call.operation() == operation) found.push_back(call);
        return found;
    }

    // Into the search bar, which becomes active first when it is not.
    void typeInSearch(const std::string& text) {
        // The bar is tapped only when it is not already editing, so a second call adds to the text
        // already there. For example, "华强" followed by "站" leaves "华强站".
        if (!tab()->searchBar()->isEditing()) {
            ASSERT_TRUE(driver->tap("@searchBar").ok);
        }
        ASSERT_TRUE(driver->type(text));
        settle();
    }
    void cancelSearch() {
        // Cancel is tapped only when search is active. Either way the run loop then runs for 1 s,
        // so the tab settles before the next step.
        if (tab()->searchDisplay()->isActive()) {
            ASSERT_TRUE(driver->tap("取消").ok);
        }
        kit::RunLoop::main().runFor(1);
    }

    static void count(const std::string& name) {
        // Posts the same notification the tab counts a use by, so counts can be raised without
        // picking a station.
        kit::NotificationCenter::defaultCenter().post("StationUpdateData", name);
    }
    static Value storedFrequentList(const std::string& city = kTabCity) {
        // From disk: every change must have been synchronized.
        kit::UserDefaults::standard().reload();
        auto stored = kit::UserDefaults::standard().objectForKey("StationUseCacheKey1_" + city);
        // Null Value when the city has no stored list.
        return stored ? *stored : Value();
    }

    // Station names of the city containing the text.
    std::set<std::string> namesContaining(const std::string& text) {
        // The distinct names in the city's lines that contain the text as a substring; this is the
        // set the suggestions should equal.
        std::set<std::string> names;
        for (const sim::Line* line : simulator.city().linesOf(kTabCity))
            for (const auto& direction : line->directions)
                for (const auto& station : direction.stations)
                    if (station.name.find(text) != std::string::npos) names.insert(station.name);
        return names;
    }
};

TEST_F(StationTabTest, FewerThanTwoCharactersWithoutBlanksSendNothing) {
    openTab();
    struct Case {
        const char* typed;
        const char* sent;  // "": nothing
    };
    // Blanks are removed before the length check. " 华 " leaves one character and "   " leaves
    // none, so nothing is sent. "a b" leaves "ab", two characters, so it is sent.
    for (const Case& c : {Case{"华", ""}, Case{" 华 ", ""}, Case{"   ", ""}, Case{"a b", "ab"},
                          Case{" 华 强 站 ", "华强站"}}) {
        SCOPED_TRACE(c.typed);
        simulator.clearRequests();
        typeInSearch(c.typed);
        auto sent = calls("getmatchedstations");
        if (*c.sent) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].param("stationname"), c.sent);
            EXPECT_TRUE(sent[0].has("mapType"));
            // The parameter is sent even though its value is empty.
            EXPECT_EQ(sent[0].param("mapType"), "");
        } else {
            EXPECT_TRUE(sent.empty());
            // When nothing is sent, the list stays empty and the no-result label stays blank.
            EXPECT_EQ(tab()->stations().size(), 0u);
            EXPECT_EQ(tab()->noResultLabel()->text(), "");
        }
        cancelSearch();
    }
}

TEST_F(StationTabTest, SuggestionsFollowTheTextAsTyped) {
    auto& screen = openTab();
    typeInSearch("华强");
    auto shown = rowTexts(results());
    ASSERT_FALSE(shown.empty());
    const auto expected = namesContaining("华强");
    // The number of stations equals the number of distinct matching names, so no name is listed
    // twice.
    EXPECT_EQ(screen.stations().size(), expected.size()) << "each name once";
    for (const auto& name : shown) EXPECT_TRUE(expected.count(name)) << name;
    EXPECT_TRUE(screen.voiceBtn()->isHidden()) << "the microphone would cover the text";

    typeInSearch("站");
    // The bar now holds "华强站", which matches one name.
    EXPECT_EQ(rowTexts(results()), std::vector<std::string>{"华强站"});

    // Appended again, the bar holds "华强站不存在", which matches nothing.
    typeInSearch("不存在");
    EXPECT_TRUE(rowTexts(results()).empty());
    EXPECT_EQ(screen.noResultLabel()->text(), "未找到此站点");
    EXPECT_FALSE(screen.noResultLabel()->isHidden());
}

TEST_F(StationTabTest, RepliesKeepTheirOrderAndEachNameOnce) {
    auto& screen = openTab();
    // The scripted reply repeats a name and ends with an entry that has no name.
    simulator.setFault("getmatchedstations",
                       tabReply(Value::array({Value::dictionary({{"station_name", "乙站"}}),
                                              Value::dictionary({{"station_name", "甲站"}}),
                                              Value::dictionary({{"station_name", "乙站"}}), Value::dictionary()})));
    typeInSearch("站名");
    // First-seen order is kept and the repeated name is dropped. The nameless entry becomes a row
    // with empty text.
    EXPECT_EQ(rowTexts(results()), (std::vector<std::string>{"乙站", "甲站", ""}));
    // A row without a name leads nowhere.
    simulator.clearRequests();
    kit::TableView& table = *screen.searchDisplay()->searchResultsTableView();
    // Selected through the delegate method directly, since an empty row has no text to tap by.
    screen.didSelectRowAtIndexPath(table, {0, 2});
    settle();
    EXPECT_TRUE(calls("get_line_by_station").empty());
}

// 100,000 names in one reply, each given twice, show once each in the reply's order.
// (A list searched for every name once froze the tab for 21 s; StationTabBench times
// this reply from its bytes to the reloaded table.)
TEST_F(StationTabTest, AHundredThousandNamesShowOnceEachInTheirOrder) {
    constexpr int kNames = 100000;
    auto& screen = openTab();
    kit::Array names;
    for (int i = 0; i < kNames; ++i)
        names.push_back(Value::dictionary({{"station_name", "站" + std::to_string(i % (kNames / 2))}}));
    simulator.setFault("getmatchedstations", tabReply(Value(std::move(names))));
    // "站" alone is one character and sends nothing. Adding "名" makes "站名", which is the first text
    // sent, and the scripted reply answers it.
    typeInSearch("站");
    typeInSearch("名");
    ASSERT_EQ(screen.stations().size(), size_t(kNames / 2));
    // The last name kept is the last first-seen one, "站49999"; the first row shows "站0".
    EXPECT_EQ(screen.stations()[size_t(kNames / 2 - 1)], Value("站" + std::to_string(kNames / 2 - 1)));
    EXPECT_EQ(rowTexts(results()).front(), "站0");
}

// Suggestion requests overlap while the rider types; whichever answer comes last, the
// list is the one for the text in the bar.
TEST_F(StationTabTest, TheAnswerToTheLatestTextWinsWhicheverArrivesLast) {
    auto& screen = openTab();
    auto onlyFor = [&](const std::string& text) {
        // True only when the list is non-empty and every name in it contains the text.
        if (screen.stations().size() == 0) return false;
        for (const Value& name : screen.stations().asArray())
            if (name.asString().find(text) == std::string::npos) return false;
        return true;
    };
    auto listFor = [&](const std::string& text) {
        // The list must also hold exactly as many names as the city has for the text.
        return screen.stations().size() == namesContaining(text).size() && onlyFor(text);
    };

    // The simulator holds the requests and lets them go in the order each case needs.
    auto& engine = TarvexEngine::shareEngine()->engine();
    // The number of engine operations still in flight whose URL is a suggestion request.
    auto suggestionsInFlight = [&] {
        auto operations = engine.operations();
        return std::count_if(operations.begin(), operations.end(),
                             [](const auto& op) { return op->url().find("getmatchedstations") != std::string::npos; });
    };
    struct Case {
        const char* name;
        bool olderFirst;
    };
    for (const Case c : {Case{"the older answer comes last", false}, Case{"the older answer comes first", true}}) {
        SCOPED_TRACE(c.name);
        simulator.reset();
        Fault held = tabFault(Fault::Kind::Hold);
        held.sticky = c.olderFirst;  // else only the first request, for "华强", is held
        simulator.setFault("getmatchedstations", held);
        ASSERT_TRUE(driver->tap("@searchBar").ok);
        ASSERT_TRUE(driver->type("华强"));
        // The two requests travel on connections of their own: the second is typed only
        // once the first has arrived, so that the hold takes "华强".
        ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return calls("getmatchedstations").size() >= 1; }));
        ASSERT_TRUE(driver->type("站"));
        // Both requests have reached the simulator: the one for "华强" and the one for "华强站".
        ASSERT_TRUE(awaitRequests(2));
        ASSERT_EQ(calls("getmatchedstations").size(), 2u);

        if (c.olderFirst) {
            // The older answer arrives first. Its operation must finish, and both the background
            // work and one turn of the main loop must run, so that it is applied before the newer
            // answer is let go.
            simulator.releaseHeld();  // "华强"
            ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return suggestionsInFlight() == 1; }));
            kit::dispatch::waitForBackgroundWork();
            kit::RunLoop::main().runFor(0);
            simulator.releaseHeld();  // "华强站"
        } else {
            // The newer answer comes through unheld and is shown first. The older one is released
            // only after that, so it is the last to arrive.
            ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return onlyFor("华强站"); }));
            EXPECT_EQ(suggestionsInFlight(), 1) << "the older answer is still to come";
            simulator.releaseHeld();  // "华强"
        }
        settle();
        // In both orders, the list ends up matching the text in the bar.
        EXPECT_TRUE(listFor("华强站"));
        EXPECT_EQ(rowTexts(results()), std::vector<std::string>{"华强站"});
        cancelSearch();
    }
}

TEST_F(StationTabTest, VoiceInputFillsTheBarAndShowsItsSuggestions) {
    auto& screen = openTab();
    // Tapping the microphone starts recognition, and deliverResult hands it the recognized text.
    ASSERT_TRUE(driver->tap("home_v.png").ok);
    ASSERT_TRUE(kit::services::SpeechRecognizer::deliverResult("华强站"));
    settle();
    EXPECT_EQ(screen.searchBar()->text(), "华强站");
    EXPECT_TRUE(screen.voiceBtn()->isHidden());
    ASSERT_EQ(calls("getmatchedstations").size(), 1u);
    EXPECT_EQ(calls("getmatchedstations")[0].param("stationname"), "华强站");
    EXPECT_TRUE(screen.searchDisplay()->isActive());
    EXPECT_EQ(rowTexts(results()), std::vector<std::string>{"华强站"});

    // In search mode the microphone stands clear of the cancel button and answers too.
    cancelSearch();
    EXPECT_FALSE(screen.voiceBtn()->isHidden());
    // The microphone sits at x 290 while search is inactive and moves to 245 once the bar is
    // active.
    EXPECT_EQ(screen.voiceBtn()->frame().x(), 290);
    ASSERT_TRUE(driver->tap("@searchBar").ok);
    EXPECT_EQ(screen.voiceBtn()->frame().x(), 245);
    // Tapping the microphone during search ends editing. The driver's "voice" command then
    // delivers a second result, which replaces the bar's text rather than adding to it.
    ASSERT_TRUE(driver->tap("home_v.png").ok);
    EXPECT_FALSE(screen.searchBar()->isEditing());
    ASSERT_TRUE(driver->runCommand("voice 华强")->starts_with("ok"));
    settle();
    EXPECT_EQ(screen.searchBar()->text(), "华强");
    // After voice input the results table stays visible, and the stations are the full set for
    // "华强".
    EXPECT_EQ(screen.stations().size(), namesContaining("华强").size());
    EXPECT_FALSE(results().isHidden());
}

TEST_F(StationTabTest, PickingAStationOpensItsLinesAndCountsIt) {
    auto& screen = openTab();
    typeInSearch("华强");
    ASSERT_TRUE(driver->tap("华强站").ok);
    settle();
    kit::RunLoop::main().runFor(0.5);
    // One lines request carries the picked name and an empty mapType.
    ASSERT_EQ(calls("get_line_by_station").size(), 1u);
    EXPECT_EQ(calls("get_line_by_station")[0].param("station_name"), "华强站");
    EXPECT_EQ(calls("get_line_by_station")[0].param("mapType"), "");
    auto lines = std::dynamic_pointer_cast<LineByStationViewController>(navigation()->topViewController());
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->title(), "华强站");
    EXPECT_TRUE(lines->hidesBottomBarWhenPushed());
    EXPECT_GT(lines->alls().size(), 0u);
    EXPECT_FALSE(screen.hud()->isShowing());
    EXPECT_FALSE(screen.searchBar()->isEditing());

    // Back on the tab, the station heads the frequent list, and opens from there too.
    ASSERT_TRUE(driver->tap("nav_back.png").ok);
    kit::RunLoop::main().runFor(1);
    cancelSearch();
    // Rows in the frequent list are the station name with a leading space.
    EXPECT_EQ(rowTexts(*screen.tableView()), std::vector<std::string>{" 华强站"});
    ASSERT_TRUE(driver->tap(" 华强站").ok);
    settle();
    EXPECT_EQ(calls("get_line_by_station").size(), 2u);
    ASSERT_TRUE(std::dynamic_pointer_cast<LineByStationViewController>(navigation()->topViewController()));
    // The count is 2: one for the pick from the suggestions and one for the pick from the frequent
    // list.
    EXPECT_EQ(storedFrequentList(),
              Value::array({Value::dictionary({{"name", "华强站"}, {"count", 2}})}));
}

TEST_F(StationTabTest, AStationWithoutLinesSaysSo) {
    auto& screen = openTab();
    // A successful reply with an empty list of lines.
    simulator.setFault("get_line_by_station", tabReply(Value::array()));
    typeInSearch("华强");
    ASSERT_TRUE(driver->tap("华强站").ok);
    settle();
    EXPECT_EQ(toast(), "没有找到站点，请重新搜索");
    // The tab is still the only controller, so nothing was pushed.
    EXPECT_EQ(navigation()->viewControllers().size(), 1u);
    EXPECT_FALSE(screen.hud()->isShowing());
}

TEST_F(StationTabTest, FrequentStationsAreCountedListedByUseAndDeleted) {
    auto& screen = openTab();
    // An empty frequent list shows one placeholder row. Tapping it sends no request.
    EXPECT_EQ(rowTexts(*screen.tableView()), std::vector<std::string>{"自动收藏您的常用站点"});
    simulator.clearRequests();
    ASSERT_TRUE(driver->tap("自动收藏您的常用站点").ok);
    settle();
    EXPECT_TRUE(simulator.requests().empty());

    // The counts end up as 甲站 1, 乙站 3 and 丙站 2.
    for (const char* name : {"甲站", "乙站", "丙站", "乙站", "丙站", "乙站"}) count(name);
    // Rows are ordered by count, highest first, while the stored list below keeps the order in
    // which names were first counted.
    EXPECT_EQ(rowTexts(*screen.tableView()), (std::vector<std::string>{" 乙站", " 丙站", " 甲站"}));
    for (const auto& cell : screen.tableView()->visibleCells()) EXPECT_TRUE(hasButton(*cell));
    EXPECT_EQ(storedFrequentList(), Value::array({Value::dictionary({{"name", "甲站"}, {"count", 1}}),
                                                  Value::dictionary({{"name", "乙站"}, {"count", 3}}),
                                                  Value::dictionary({{"name", "丙站"}, {"count", 2}})}));

    // The delete button of the second row.
    auto cell = screen.tableView()->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(cell);
    auto remove = std::dynamic_pointer_cast<kit::Button>(cell->contentView()->viewWithTag(1));
    ASSERT_TRUE(remove);
    const kit::Point center = remove->convertPointTo(remove->bounds().center(), nullptr);
    driver->touchDown(center);
    driver->touchUp(center);
    // Row 1 held 丙站, so it leaves both the table and the stored list.
    EXPECT_EQ(rowTexts(*screen.tableView()), (std::vector<std::string>{" 乙站", " 甲站"}));
    EXPECT_EQ(storedFrequentList(), Value::array({Value::dictionary({{"name", "甲站"}, {"count", 1}}),
                                                  Value::dictionary({{"name", "乙站"}, {"count", 3}})}));

    // Another city keeps a list of its own, shown at the next change.
    Public::setCityName("广州", "862307");
    count("天河站");
    EXPECT_EQ(rowTexts(*screen.tableView()), std::vector<std::string>{" 天河站"});
    EXPECT_EQ(storedFrequentList("862307"), Value::array({Value::dictionary({{"name", "天河站"}, {"count", 1}})}));
    EXPECT_EQ(storedFrequentList().size(), 2u);
}

TEST_F(StationTabTest, NearbyStationsAreListedOncePerName) {
    auto& screen = openTab();
    // A place whose two stops, one on each side of the street, are both near.
    const sim::Station* place = nullptr;
    // The stop at index 3 of the first direction, on the first line that has two directions.
    for (const sim::Line* line : simulator.city().linesOf(kTabCity)) {
        if (line->directions.size() == 2) {
            place = &line->directions[0].stations[3];
            break;
        }
    }
    ASSERT_TRUE(place);
    // A device fix whose converted position is the stop itself.
    const kit::Coordinate2D fix = deviceFixFor({place->position.lat, place->position.lng});
    kit::LocationSource::deliverFix(kit::Location(fix.latitude, fix.longitude));
    // Gives the frequent list an entry, for the later switch back to it.
    count("甲站");

    ASSERT_TRUE(driver->tap("附近站点").ok);
    settle();
    auto sent = calls("get_station_refpos");
    ASSERT_EQ(sent.size(), 1u);
    const kit::Coordinate2D position = Public::baiduCoorForWgs84(fix);
    // The request carries the converted fix, formatted to six decimals.
    EXPECT_EQ(sent[0].param("lat"), kit::text::format("%.6f", position.latitude));
    EXPECT_EQ(sent[0].param("lng"), kit::text::format("%.6f", position.longitude));

    EXPECT_EQ(screen.currentTag(), StationViewController::nearbyTag);
    std::vector<std::string> names;
    for (const Value& name : screen.datas().asArray()) names.push_back(name.asString());
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), place->name) << "nearest first";
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "each name once";
    // Counts stops with the same name 1 to 1000 m away. A count above zero shows that the
    // single-name check above had a duplicate to drop.
    int stopsThere = 0;
    for (const sim::Line* line : simulator.city().linesOf(kTabCity))
        for (const auto& direction : line->directions)
            for (const auto& station : direction.stations)
                stopsThere += station.name == place->name &&
                              sim::distanceMetres(place->position, station.position) > 1 &&
                              sim::distanceMetres(place->position, station.position) < 1000;
    EXPECT_GT(stopsThere, 0) << "the place has a second stop, across the street";

    EXPECT_EQ(rowTexts(*screen.tableView()).front(), " " + place->name);
    for (const auto& cell : screen.tableView()->visibleCells())
        EXPECT_FALSE(hasButton(*cell)) << "no delete buttons for nearby stations";
    EXPECT_EQ(screen.secondLabel()->textColor(), StationViewController::selectedColor());
    EXPECT_EQ(screen.firstLabel()->textColor(), kit::Color::black());
    // The selection marker is centred at x 240 under nearby and at 80 under frequent.
    EXPECT_NEAR(screen.selectedImageView()->center().x, 240, 1e-9);
    EXPECT_FALSE(screen.hud()->isShowing());

    // Counting while nearby stations are shown leaves them; the frequent list has it.
    count("乙站");
    // The nearby list stays on screen. When the frequent list is shown later, both names have a
    // count of 1 and appear in the order they were counted.
    EXPECT_EQ(rowTexts(*screen.tableView()).front(), " " + place->name);
    kit::RunLoop::main().runFor(0.5);  // the overlay fades out
    ASSERT_TRUE(driver->tap("常用站点").ok);
    EXPECT_EQ(rowTexts(*screen.tableView()), (std::vector<std::string>{" 甲站", " 乙站"}));
    EXPECT_NEAR(screen.selectedImageView()->center().x, 80, 1e-9);
}

TEST_F(StationTabTest, AFailedLocationKeepsTheFrequentList) {
    auto& screen = openTab();
    count("甲站");
    enum class Why { SourceFailed, NoSourceAnswers, ServicesOff };
    for (Why why : {Why::SourceFailed, Why::NoSourceAnswers, Why::ServicesOff}) {
        SCOPED_TRACE(why == Why::ServicesOff      ? "location services off"
                     : why == Why::SourceFailed   ? "the source failed"
                                                  : "no source answers");
        clearToast();
        // Services are disabled only for the ServicesOff case.
        kit::LocationSource::setServicesEnabled(why != Why::ServicesOff);
        ASSERT_TRUE(driver->tap("附近站点").ok);
        EXPECT_EQ(screen.hud()->labelText(), "定位中...");
        if (why == Why::SourceFailed)
            kit::LocationSource::deliverFailure({kit::LocationError::LocationUnknown, "no position for now"});
        if (why == Why::NoSourceAnswers) {
            // The overlay still reads "定位中..." one second before kAnswerTimeout. About half a
            // second past that bound, the tab has given up.
            kit::RunLoop::main().runFor(kit::LocationSource::kAnswerTimeout - 1);
            EXPECT_EQ(screen.hud()->labelText(), "定位中...") << "gave up before the locator's bound";
            EXPECT_TRUE(screen.hud()->isShowing());
            kit::RunLoop::main().runFor(1.5);
        }
        kit::RunLoop::main().runFor(0.5);
        EXPECT_EQ(toast(), "定位失败");
        EXPECT_FALSE(screen.hud()->isShowing());
        // After every failure, the tab returns to the frequent list unchanged, and no nearby
        // request is sent.
        EXPECT_EQ(screen.currentTag(), StationViewController::frequentTag);
        EXPECT_EQ(screen.firstLabel()->textColor(), StationViewController::selectedColor());
        EXPECT_EQ(rowTexts(*screen.tableView()), std::vector<std::string>{" 甲站"});
        EXPECT_TRUE(calls("get_station_refpos").empty());
    }
}

// Before system 7.0 the results need the room of the system's tab bar.
TEST_F(StationTabTest, OlderSystemsGiveTheTabBarsRoomToTheResults) {
    // Set before the tab opens, so the layout follows the older system's path; the microphone then
    // sits at x 230 during search.
    kit::Device::current().systemVersion = "6.1";
    auto& screen = openTab();
    auto shell = delegate()->tabBarController();
    const kit::Rect bounds = shell->view()->bounds();
    ASSERT_TRUE(driver->tap("@searchBar").ok);
    EXPECT_EQ(screen.voiceBtn()->frame().x(), 230);
    // An unanimated push and pop leaves the system tab bar hidden and gives the first subview the
    // whole bounds.
    navigation()->pushViewController(kit::make<kit::ViewController>(), false);
    navigation()->popViewController(false);
    EXPECT_TRUE(shell->tabBar()->isHidden());
    EXPECT_EQ(shell->view()->subviews().front()->frame(), bounds);
    ASSERT_TRUE(driver->tap("取消").ok);
    // The shell hides its system bar again as it brings its own back.
    EXPECT_TRUE(shell->tabBar()->isHidden());
    EXPECT_EQ(shell->tabBar()->frame().x(), 0);
    // After cancelling, the first subview is shorter than the bounds by exactly the tab bar's
    // height.
    EXPECT_EQ(shell->view()->subviews().front()->frame().height(),
              bounds.height() - shell->tabBar()->frame().height());
}

// A typed name travels URL-encoded, whatever it holds.
TEST_F(StationTabTest, NamesReachTheSimulatorIntact) {
    auto& screen = openTab();
    std::string longName;
    // 200 repetitions of a three-byte UTF-8 character, 600 bytes in all.
    for (int i = 0; i < 200; ++i) longName += "站";
    // Characters with meaning in a query string, an emoji, text that already looks
    // percent-encoded, and a long name. Each must arrive exactly as typed.
    const std::vector<std::string> names = {"A&B站", "x=y", "100%站", "1+1站", "站😀", "%E7%AB%99", longName};
    for (const auto& name : names) {
        SCOPED_TRACE(name.substr(0, 12));
        simulator.clearRequests();
        typeInSearch(name);
        ASSERT_EQ(calls("getmatchedstations").size(), 1u);
        EXPECT_EQ(calls("getmatchedstations")[0].param("stationname"), name);
        cancelSearch();
    }

    Value suggestions = Value::array();
    for (const auto& name : names) suggestions.append(Value::dictionary({{"station_name", name}}));
    simulator.setFault("getmatchedstations", tabReply(suggestions));
    // Two characters, so a request is sent, and the scripted reply lists every name.
    typeInSearch("站站");
    simulator.clearRequests();
    kit::TableView& table = *screen.searchDisplay()->searchResultsTableView();
    for (size_t row = 0; row < names.size(); ++row) {
        // Rows out of view are picked the same way.
        screen.didSelectRowAtIndexPath(table, {0, int(row)});
        settle();
    }
    auto sent = calls("get_line_by_station");
    ASSERT_EQ(sent.size(), names.size());
    // One lines request for each row, in row order, each carrying the row's name unchanged.
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(sent[i].param("station_name"), names[i]);
}

// --- Faults --------------------------------------------------------------------------

namespace {

// One way a reply can fail, together with the toast and outcome expected from it.
struct FaultCase {
    const char* name;
    std::optional<Fault> fault;  // nothing: the bus API refuses connections
    const char* toast;
    bool answered;  // the reply is a usable list
};

std::vector<FaultCase> faultCases() {
    using K = Fault::Kind;
    Fault status = tabFault(K::Status);
    // Each case changes only the field its kind uses. 8 << 20 is 8,388,608 bytes once unpacked.
    status.status = 503;
    Fault envelope = tabFault(K::Envelope);
    envelope.errcode = 10002;
    Fault late = tabFault(K::Delay);
    late.delay = 0.2;
    Fault redirect = tabFault(K::Redirect);
    redirect.location = "http://elsewhere.invalid/";
    Fault huge = tabFault(K::Gzip);
    huge.size = 8 << 20;
    return {
        {"late", late, "", true},
        {"HTTP 503", status, "查询失败", false},
        {"no answer", tabFault(K::Timeout), "查询失败", false},
        {"refused", std::nullopt, "查询失败", false},
        {"dropped", tabFault(K::Drop), "查询失败", false},
        {"empty", tabFault(K::Empty), "查询失败", false},
        {"truncated", tabFault(K::Truncated), "查询失败", false},
        {"not JSON", tabFault(K::NotJson), "查询失败", false},
        {"data as text", tabFault(K::DataAsText), "", false},
        {"numbers as text", tabFault(K::NumbersAsText), "", true},
        {"envelope failure", envelope, "无此站点", false},
        {"an object for data", tabReply(Value::dictionary({{"station_name", "华强站"}})), "", false},
        {"redirect", redirect, "查询失败", false},
        {"too large once unpacked", huge, "查询失败", false},
    };
}

}  // namespace

class StationTabFaultTest : public StationTabTest {
protected:
    // Plays the case's failure for the operation, runs the step, and waits for its end.
    void play(const FaultCase& c, const std::string& operation, const std::function<void()>& step) {
        // Starts each case with no toast and no recorded requests. With no fault given, the bus
        // API refuses connections instead.
        clearToast();
        simulator.clearRequests();
        if (c.fault) {
            simulator.setFault(operation, *c.fault);
        } else {
            ASSERT_TRUE(simulator.setRefusing("busApi", true));
        }
        step();
        // A held request is waited for and then given 30 s of run-loop time.
        if (c.fault && c.fault->kind == Fault::Kind::Timeout) {
            ASSERT_TRUE(awaitRequests(1));
            // Until the client gives up on it.
            kit::RunLoop::main().runFor(30);
        }
        settle();
        // Faults and refusal are cleared after the step, so the next case begins normally.
        simulator.clearFaults();
        simulator.setRefusing("busApi", false);
    }
};

TEST_F(StationTabFaultTest, SuggestionsStayAsTheyWereWhenAnAnswerFails) {
    auto& screen = openTab();
    for (const FaultCase& c : faultCases()) {
        SCOPED_TRACE(c.name);
        // Since cancelSearch ended the last case, each case starts by typing "华强" again. Under the
        // fault, "站" is then added to make "华强站".
        typeInSearch("华强");
        const Value before = screen.stations();
        ASSERT_GT(before.size(), 1u);
        play(c, "getmatchedstations", [&] { ASSERT_TRUE(driver->type("站")); });
        EXPECT_EQ(toast(), c.toast);
        if (c.answered) {
            EXPECT_EQ(rowTexts(results()), std::vector<std::string>{"华强站"});
        } else {
            // A reply that cannot be used leaves the earlier suggestions exactly as they were.
            EXPECT_EQ(screen.stations(), before);
        }
        EXPECT_TRUE(screen.searchDisplay()->isActive());
        cancelSearch();
    }
}

TEST_F(StationTabFaultTest, AFailedNearbyRequestShowsNoStationsNearby) {
    auto& screen = openTab();
    // The stop at index 2 of the first direction of the city's first line. The answered cases list
    // it first.
    const sim::Station& place = simulator.city().linesOf(kTabCity).front()->directions[0].stations[2];
    for (const FaultCase& c : faultCases()) {
        SCOPED_TRACE(c.name);
        const kit::Coordinate2D fix = deviceFixFor({place.position.lat, place.position.lng});
        kit::LocationSource::deliverFix(kit::Location(fix.latitude, fix.longitude));
        play(c, "get_station_refpos", [&] { ASSERT_TRUE(driver->tap("附近站点").ok); });
        EXPECT_EQ(toast(), c.toast);
        EXPECT_EQ(screen.currentTag(), StationViewController::nearbyTag);
        EXPECT_FALSE(screen.hud()->isShowing());
        if (c.answered) {
            EXPECT_EQ(rowTexts(*screen.tableView()).front(), " " + place.name);
        } else {
            // A failure that gives no usable list shows a single row saying that no stations are
            // nearby.
            EXPECT_EQ(rowTexts(*screen.tableView()), std::vector<std::string>{"附近没有站点"});
        }
        kit::RunLoop::main().runFor(0.5);  // the overlay fades out
        // Returns to the frequent list, so the next case taps nearby afresh.
        ASSERT_TRUE(driver->tap("常用站点").ok);
        kit::RunLoop::main().runFor(0.5);
    }
}

TEST_F(StationTabFaultTest, AFailedLinesRequestStaysOnTheTab) {
    auto& screen = openTab();
    count("华强站");
    for (const FaultCase& c : faultCases()) {
        SCOPED_TRACE(c.name);
        play(c, "get_line_by_station", [&] { ASSERT_TRUE(driver->tap(" 华强站").ok); });
        EXPECT_EQ(toast(), c.toast);
        EXPECT_FALSE(screen.hud()->isShowing());
        // Only a usable reply pushes the lines screen. That screen is then popped so the next case
        // starts from the tab.
        EXPECT_EQ(navigation()->viewControllers().size(), c.answered ? 2u : 1u);
        if (c.answered) navigation()->popViewController(false);
        kit::RunLoop::main().runFor(0.5);  // the overlay fades out
        EXPECT_EQ(rowTexts(*screen.tableView()), std::vector<std::string>{" 华强站"});
    }
}

// The lines through a station refresh themselves; a failed refresh keeps the last good
// list, and the next one follows ten seconds after the failure.
TEST_F(StationTabFaultTest, AFailedRefreshOfTheLinesKeepsTheLastGoodList) {
    openTab();
    count("华强站");
    ASSERT_TRUE(driver->tap(" 华强站").ok);
    settle();
    auto lines = std::dynamic_pointer_cast<LineByStationViewController>(navigation()->topViewController());
    ASSERT_TRUE(lines);
    const size_t shown = lines->alls().size();
    for (const FaultCase& c : faultCases()) {
        SCOPED_TRACE(c.name);
        const size_t asked = calls("get_line_by_station").size();
        // The lines screen stays open. Within the 10 s of run-loop time a refresh goes out under
        // the fault.
        play(c, "get_line_by_station", [&] { kit::RunLoop::main().runFor(10); });
        EXPECT_EQ(toast(), c.toast);
        EXPECT_EQ(lines->alls().size(), shown);
        // The title still counts the lines from the last good list.
        EXPECT_EQ(lines->titleLabel()->text(), kit::text::format("共 %zu 条线路", shown));
        // The next refresh comes ten seconds after this answer.
        simulator.clearRequests();
        // No refresh is sent within 9.9 s of the failed answer. By 10.1 s, exactly one has been
        // sent.
        kit::RunLoop::main().runFor(9.9);
        settle();
        EXPECT_TRUE(calls("get_line_by_station").empty());
        kit::RunLoop::main().runFor(0.2);
        settle();
        EXPECT_EQ(calls("get_line_by_station").size(), 1u) << asked;
    }
}
