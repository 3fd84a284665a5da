// The line diagram: its strip of stations for two font sizes, the waiting station and
// the scrolling that follows it, the bus icons and their badges, the names set for
// reading top to bottom, taps on stations, and what the console reads of it.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bus/EleStationView.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/frontend/Driver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "support/CoreTesting.h"
#include "support/SharedClock.h"

namespace {

using testing_support::kServiceTime;

// A board that only notes which stations the diagram asked for.
class WatchingBoard : public EleStationViewDelegate {
public:
    void changeStation(const std::shared_ptr<Station>& station) override { asked.push_back(station); }
    std::vector<std::shared_ptr<Station>> asked;
};

// The diagram on a screen of its own, as the board's list shows it.
class DiagramDelegate : public kit::ApplicationDelegate {
public:
    explicit DiagramDelegate(std::shared_ptr<kit::View> diagram) : diagram_(std::move(diagram)) {}
    bool didFinishLaunchingWithOptions(const kit::Value&) override {
        auto screen = kit::make<kit::ViewController>();
        screen->view()->setBackgroundColor(kit::Color::white());
        screen->view()->addSubview(diagram_);
        window_ = kit::make<kit::Window>();
        window_->setRootViewController(kit::make<kit::NavigationController>(screen));
        window_->makeKeyAndVisible();
        return true;
    }

private:
    std::shared_ptr<kit::View> diagram_;
    std::shared_ptr<kit::Window> window_;
};

std::shared_ptr<Station> station(int64_t key, std::string name) {
    auto s = std::make_shared<Station>();
    s->setKey(key);
    s->setName(std::move(name));
    return s;
}

// A line of these station names, keys 101, 102, ..., in service 06:00-22:00.
std::shared_ptr<SubBus> line(const std::vector<std::string>& names) {
    auto sub = std::make_shared<SubBus>();
    sub->setName("1路");
    sub->setService_time("06:00-22:00");
    std::vector<std::shared_ptr<Station>> stations;
    for (size_t i = 0; i < names.size(); ++i) stations.push_back(station(int64_t(101 + i), names[i]));
    sub->setStations(std::move(stations));
    return sub;
}

std::shared_ptr<SubBus> lineOf(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("站" + std::to_string(i + 1));
    return line(names);
}

// A bus at station index (of a line made above), or just past it when leaving.
std::shared_ptr<Car> bus(int64_t key, int index, bool leaving = false) {
    auto car = std::make_shared<Car>();
    car->setKey(key);
    car->setStationId(101 + index);
    car->setStationState(leaving ? Car::kStateLeft : 1);
    return car;
}

class EleStationViewTest : public testing_support::CoreWorldTest {
protected:
    EleStationViewTest() : WorldTest(kServiceTime) {}

    std::shared_ptr<EleStationView> diagramOf(std::shared_ptr<SubBus> sub) {
        auto view = kit::make<EleStationView>(std::move(sub));
        view->setViewController(board);
        return view;
    }

    template <class T = kit::View>
    static std::shared_ptr<T> tagged(EleStationView& view, int tag) {
        return std::dynamic_pointer_cast<T>(view.viewWithTag(tag));
    }
    static std::string imageName(EleStationView& view, int tag) {
        auto image = tagged<kit::ImageView>(view, tag);
        return image && image->image() ? image->image()->name() : "";
    }
    static double busWidth() { return kit::Image::named("ele_bus_icon.png")->size().width; }
    static bool glides(const kit::View& icon) {
        for (const auto& animation : icon.runningAnimations())
            if (animation.property == "frame" && animation.duration == 0.5) return true;
        return false;
    }

    std::shared_ptr<kit::VirtualClock> clock = world.sharedClock();
    std::shared_ptr<WatchingBoard> board = std::make_shared<WatchingBoard>();
};

TEST_F(EleStationViewTest, ColumnsAndContentWidthFollowTheSmallFontSize) {
    for (double small : {12.0, 15.0}) {
        SCOPED_TRACE(small);
        kit::Device::current().smallSystemFontSize = small;
        const double font = small + 2;
        auto view = diagramOf(lineOf(20));
        const double baseLine = 30 + kit::Image::named("ele_bg.png")->size().height;

        EXPECT_EQ(view->frame(), kit::Rect(0, 0, 320, 280));
        EXPECT_EQ(view->contentSize(), kit::Size(25 * 20 + 25 + font * 20, 280));
        // The last column is made once the strip shows it.
        for (int i : {0, 1, 19}) {
            SCOPED_TRACE(i);
            const double x = 25 * i + 25 + font * i;
            if (x > view->contentOffset().x + 320) view->setContentOffset({view->contentSize().width - 320, 0});
            auto road = tagged(*view, 100 + i);
            auto label = tagged<kit::Label>(*view, 500 + i);
            auto button = tagged<kit::Button>(*view, 700 + i);
            ASSERT_TRUE(road && label && button);
            EXPECT_EQ(road->frame().x(), x);
            EXPECT_EQ(road->frame().maxY(), baseLine);
            EXPECT_EQ(label->frame().origin, kit::Point(x, baseLine + 3));
            EXPECT_EQ(label->frame().width(), font * 2 - 2);
            EXPECT_EQ(label->font().pointSize(), font);
            EXPECT_EQ(button->frame(), label->frame());
        }
        EXPECT_EQ(tagged(*view, 120), nullptr);
    }
}

TEST_F(EleStationViewTest, ALineShorterThanTheScreenNeverScrolls) {
    auto sub = lineOf(3);
    auto view = diagramOf(sub);
    EXPECT_EQ(view->contentSize().width, 320);
    view->changeStation(sub->stations()[1]);
    EXPECT_EQ(view->contentOffset().x, 0);
}

// The waiting station goes a little left of the middle, but the strip never scrolls
// past its ends.
TEST_F(EleStationViewTest, ChoosingAWaitingStationScrollsWithinTheStrip) {
    auto sub = lineOf(60);
    auto view = diagramOf(sub);
    const double maximum = view->contentSize().width - 320;
    struct Case {
        int index;
        double offset;
    } cases[] = {{1, 0}, {6, 0}, {7, 39}, {30, 25 * 30 + 25 + 14 * 30 - 175 - 14 * 6}, {58, 2028}, {59, maximum}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        view->changeStation(sub->stations()[size_t(c.index)]);
        EXPECT_EQ(view->contentOffset().x, c.offset);
        EXPECT_EQ(sub->referStation(), sub->stations()[size_t(c.index)]);
        EXPECT_EQ(sub->referIndex(), c.index);
    }
}

TEST_F(EleStationViewTest, TheWaitingStationIsRedWithGreyRoadBeforeAndGreenAfter) {
    auto sub = lineOf(6);
    sub->setReferStation(sub->stations()[1]);
    auto view = diagramOf(sub);
    EXPECT_EQ(tagged<kit::Label>(*view, 501)->textColor(), kit::Color::red());
    EXPECT_EQ(imageName(*view, 101), "ele_road_grey.png");

    // Another object with the key of station 3 stands for it.
    view->changeStation(station(104, "站4"));
    EXPECT_EQ(tagged<kit::Label>(*view, 501)->textColor(), kit::Color::black());
    EXPECT_EQ(tagged<kit::Label>(*view, 503)->textColor(), kit::Color::red());
    const char* roads[] = {"ele_road_grey.png", "ele_road_grey.png", "ele_road_grey.png",
                           "ele_road_red.png",  "ele_road_green.png", "ele_road_green.png"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(imageName(*view, 100 + i), roads[i]) << i;
    EXPECT_EQ(sub->referIndex(), 3);

    // A station of another line: no red anywhere.
    view->changeStation(station(999, "别处"));
    EXPECT_EQ(tagged<kit::Label>(*view, 503)->textColor(), kit::Color::black());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(imageName(*view, 100 + i), "ele_road_grey.png") << i;
    EXPECT_EQ(sub->referIndex(), 0);
}

TEST_F(EleStationViewTest, TheTerminalCannotBeChosenTheFirstStationCan) {
    auto sub = line({"白石洲", "世界之窗", "华侨城", "深大"});
    auto view = diagramOf(sub);
    kit::Driver driver([view] { return kit::make<DiagramDelegate>(view); });
    driver.launch();

    auto tapped = driver.tap("深大");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    EXPECT_EQ(testing_support::toast(), "不能选择终点站乘车");
    EXPECT_TRUE(board->asked.empty());

    testing_support::clearToast();
    tapped = driver.tap("#700");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    ASSERT_EQ(board->asked.size(), 1u);
    EXPECT_EQ(board->asked[0], sub->stations()[0]);
    EXPECT_EQ(testing_support::toast(), "");
    // The diagram only asks; the board decides.
    EXPECT_EQ(sub->referStation(), nullptr);
}

TEST_F(EleStationViewTest, OnlyTheFirstTenBusesGetIcons) {
    auto sub = lineOf(20);
    std::vector<std::shared_ptr<Car>> cars;
    for (int i = 0; i < 12; ++i) cars.push_back(bus(i + 1, i));
    sub->setCars(cars);
    auto view = diagramOf(sub);
    view->changeStationAndCars(sub->stations()[15]);

    for (int n = 0; n < 10; ++n) {
        auto icon = tagged<kit::ImageView>(*view, 300 + n);
        ASSERT_TRUE(icon) << n;
        EXPECT_EQ(icon->frame().x(), 25 * n + 25 + 14 * n + (14 - busWidth()) / 2) << n;
        EXPECT_EQ(icon->frame().y(), 15);
        ASSERT_TRUE(tagged(*view, 900 + n)) << n;
    }
    EXPECT_EQ(tagged(*view, 310), nullptr);
    EXPECT_EQ(tagged(*view, 910), nullptr);

    // Fewer buses: the surplus icons and badges go.
    sub->setCars({cars[0], cars[1], cars[2]});
    view->changeStationAndCars(nullptr);
    for (int n = 0; n < 10; ++n) {
        EXPECT_EQ(tagged(*view, 300 + n) != nullptr, n < 3) << n;
        EXPECT_EQ(tagged(*view, 900 + n) != nullptr, n < 3) << n;
    }
}

TEST_F(EleStationViewTest, IconsStandOnTheirStationBetweenStationsOrBeforeTheLine) {
    auto sub = lineOf(10);
    sub->setCars({bus(1, 4), bus(2, 4, true)});
    auto view = diagramOf(sub);
    view->changeStationAndCars(sub->stations()[6]);
    const double column = 25 * 4 + 25 + 14 * 4;
    EXPECT_EQ(view->xFromCar(*sub->cars()[0]), column + (14 - busWidth()) / 2);
    EXPECT_EQ(view->xFromCar(*sub->cars()[1]), column + 14 + (25 - busWidth()) / 2);
    EXPECT_EQ(view->xFromCar(Car()), (25 - busWidth()) / 2);
}

// One bus jumping more than 50 points (a long pause, a new waiting station) stops
// the glide for every bus after it in that pass.
TEST_F(EleStationViewTest, AJumpOverFiftyPointsEndsTheGlideForTheRestOfThePass) {
    auto sub = lineOf(20);
    sub->setCars({bus(1, 2), bus(2, 5), bus(3, 8)});
    auto view = diagramOf(sub);
    view->changeStationAndCars(sub->stations()[15]);
    for (int n = 0; n < 3; ++n) EXPECT_FALSE(glides(*tagged(*view, 300 + n))) << "a new icon appears in place";

    kit::RunLoop::main().runFor(1);
    // One column is 39 points, two are 78.
    sub->setCars({bus(1, 3), bus(2, 7), bus(3, 9)});
    view->changeStationAndCars(nullptr);
    EXPECT_TRUE(glides(*tagged(*view, 300)));
    EXPECT_FALSE(glides(*tagged(*view, 301)));
    EXPECT_FALSE(glides(*tagged(*view, 302)));
    EXPECT_EQ(tagged(*view, 302)->frame().x(), view->xFromCar(*sub->cars()[2]));
    // The badge travels with its icon.
    EXPECT_TRUE(glides(*tagged(*view, 900)));
    EXPECT_EQ(tagged(*view, 902)->frame().x(), tagged(*view, 302)->frame().x() + 15);

    kit::RunLoop::main().runFor(1);
    sub->setCars({bus(1, 4), bus(2, 8), bus(3, 10)});
    view->changeCars(false);
    for (int n = 0; n < 3; ++n) EXPECT_FALSE(glides(*tagged(*view, 300 + n))) << n;
}

TEST_F(EleStationViewTest, BadgesCountTheBusesOnOneSpot) {
    auto sub = lineOf(10);
    // Two standing at station 3, one leaving it, one at station 5, past the waiting
    // station 4.
    sub->setCars({bus(1, 3), bus(2, 3), bus(3, 3, true), bus(4, 5)});
    auto view = diagramOf(sub);
    view->changeStationAndCars(sub->stations()[4]);

    struct Case {
        int slot;
        int count;
        const char* icon;
    } cases[] = {{0, 2, "ele_bus_icon.png"},
                 {1, 2, "ele_bus_icon.png"},
                 {2, 1, "ele_bus_icon.png"},
                 {3, 1, "ele_bus_icon_gray.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        auto badge = tagged(*view, 900 + c.slot);
        ASSERT_TRUE(badge);
        auto label = std::dynamic_pointer_cast<kit::Label>(badge->viewWithTag(9898));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), std::to_string(c.count));
        EXPECT_EQ(badge->isHidden(), c.count < 2);
        EXPECT_EQ(badge->frame().origin, kit::Point(tagged(*view, 300 + c.slot)->frame().x() + 15, 3));
        EXPECT_EQ(imageName(*view, 300 + c.slot), c.icon);
    }
}

// Names are read top to bottom in a column one character wide.
TEST_F(EleStationViewTest, StationNamesAreSetForVerticalReading) {
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {
        {"K2(北)", "K2︵北︶"},                   // a leading letter stays as it is
        {"科技园（南）", "科技园︵南︶"},
        {"2路", "2路"},
        {"123", "123\n"},
        {"A站B", "A站        B    "},           // padded twice: eight spaces before, four after
        {"Bb", "B        b    "},
    };
    std::vector<std::string> names;
    for (const auto& c : cases) names.push_back(c.name);
    for (int i = int(names.size()); i < 10; ++i) names.push_back("站");
    auto view = diagramOf(line(names));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(tagged<kit::Label>(*view, 500 + int(i))->text(), " " + std::to_string(i + 1) + "\n" + cases[i].shown)
            << cases[i].name;
    EXPECT_EQ(tagged<kit::Label>(*view, 509)->text(), "10\n站");
}

// The label is as high as its text wraps: one line for the number, then one line per
// Chinese character.
TEST_F(EleStationViewTest, LabelsAreAsHighAsTheirTextReadsDownwards) {
    auto view = diagramOf(line({"白石洲", "世界之窗站"}));
    auto lines = [&](int tag) {
        return std::lround(tagged(*view, tag)->frame().height() / kit::Font::systemFont(14).lineHeight());
    };
    EXPECT_EQ(lines(500), 4);
    EXPECT_EQ(lines(501), 6);
    EXPECT_EQ(tagged<kit::Label>(*view, 500)->numberOfLines(), 0);
}

TEST_F(EleStationViewTest, ALineWithoutBusesInServiceHoursShowsOneNotYetDeparted) {
    struct Case {
        const char* name;
        kit::TimeInterval now;
        int stations;
        bool placeholder;
    } cases[] = {
        {"in service", kServiceTime, 5, true},
        {"after hours", kServiceTime + 15 * 3600, 5, false},  // 23:00
        {"no stations", kServiceTime, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock->set(c.now);
        auto sub = lineOf(c.stations);
        auto view = diagramOf(sub);
        view->changeStationAndCars(nullptr);
        ASSERT_EQ(sub->cars().size(), c.placeholder ? 1u : 0u);
        EXPECT_EQ(tagged(*view, 300) != nullptr, c.placeholder);
        if (!c.placeholder) continue;
        EXPECT_EQ(sub->cars()[0]->key(), 0);
        EXPECT_EQ(sub->tipFromCar(*sub->cars()[0]), "还没发车");
        EXPECT_EQ(tagged(*view, 300)->frame().x(), (25 - busWidth()) / 2);
    }
}

TEST_F(EleStationViewTest, AGetOffStationShowsTheClockUnderItsName) {
    auto sub = lineOf(8);
    auto view = diagramOf(sub);
    EXPECT_TRUE(view->clockImageView()->isHidden());
    view->changeClockStation(station(105, "站5"));
    auto label = tagged(*view, 504);
    EXPECT_FALSE(view->clockImageView()->isHidden());
    EXPECT_EQ(view->clockImageView()->frame().origin, kit::Point(label->frame().x() - 10, label->frame().maxY()));
    EXPECT_EQ(sub->clockStation()->key(), 105);
}

TEST_F(EleStationViewTest, TheConsoleReadsStationsAndBusesOnOneLine) {
    auto sub = line({"白石洲", "世界之窗", "华侨城", "深大", "科技园"});
    sub->setCars({bus(1, 1), bus(2, 1), bus(3, 1, true), bus(4, 4)});
    auto view = diagramOf(sub);
    view->changeStationAndCars(sub->stations()[2]);
    view->changeClockStation(sub->stations()[3]);
    kit::Driver driver([view] { return kit::make<DiagramDelegate>(view); });
    driver.launch();

    const std::string screen = driver.screenText();
    EXPECT_NE(screen.find("\"1 白石洲 › 2 世界之窗 [车×2] › [车] › 3 华侨城 (候车) › 4 深大 (下车) › 5 科技园 "
                          "[车 已过]\""),
              std::string::npos)
        << screen;
    // Each station's label stays on its line of the screen.
    EXPECT_NE(screen.find("\" 1\\n白石洲\" #500"), std::string::npos) << screen;
}

// A line of tens of thousands of stations costs what shows: the columns in and near
// view, not one per station; what the console reads still names every station.
TEST_F(EleStationViewTest, ALongLineMakesOnlyTheColumnsNearWhatShows) {
    const int count = 40000, waiting = count * 2 / 3;
    auto sub = lineOf(count);
    auto view = diagramOf(sub);
    // A few screens' worth of columns of three views each, the background and the mark.
    constexpr size_t kFewScreens = 100;
    EXPECT_LT(view->subviews().size(), kFewScreens);
    ASSERT_TRUE(tagged(*view, 500));

    view->changeStation(sub->stations()[size_t(waiting)]);
    kit::RunLoop::main().runFor(1);  // the glide has ended
    EXPECT_LT(view->subviews().size(), kFewScreens);
    EXPECT_EQ(tagged(*view, 500), nullptr) << "the columns where the strip started went";
    auto label = tagged<kit::Label>(*view, 500 + waiting);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->textColor(), kit::Color::red());
    EXPECT_GE(label->frame().x(), view->contentOffset().x);
    EXPECT_LE(label->frame().maxX(), view->contentOffset().x + 320);

    const std::string text = view->describeText();
    EXPECT_EQ(text.rfind("1 站1 › 2 站2", 0), 0u) << text.substr(0, 100);
    EXPECT_NE(text.find(" › 26667 站26667 (候车) › 26668 站26668 › "), std::string::npos);
    EXPECT_TRUE(text.ends_with(" › 40000 站40000"));
}

// Columns that went are taken again for other stations: whatever a column showed
// before, it shows its own station's number, name, height, colours and button.
TEST_F(EleStationViewTest, AColumnTakenAgainShowsOnlyItsOwnStation) {
    // Names of two heights, so that a stale height would show.
    std::vector<std::string> names;
    for (int i = 0; i < 150; ++i) names.push_back((i % 3 ? "站" : "科技园（南）") + std::to_string(i + 1));
    auto sub = line(names);
    auto view = diagramOf(sub);
    const kit::Font font = kit::Font::systemFont(14);
    const double baseLine = 30 + kit::Image::named("ele_bg.png")->size().height;

    auto expectColumns = [&](int waiting) {
        SCOPED_TRACE("waiting at " + std::to_string(waiting) + ", offset " + std::to_string(view->contentOffset().x));
        std::map<int, int> views;  // station: the views of its column
        for (const auto& subview : view->subviews()) {
            const int tag = subview->tag();
            if (auto road = std::dynamic_pointer_cast<kit::ImageView>(subview); road && tag >= 100 && tag < 250) {
                const int i = tag - 100;
                ++views[i];
                EXPECT_EQ(road->frame().x(), 25 * i + 25 + 14 * i) << i;
                EXPECT_EQ(road->image()->name(), i < waiting    ? "ele_road_grey.png"
                                                 : i == waiting ? "ele_road_red.png"
                                                                : "ele_road_green.png")
                    << i;
            } else if (auto label = std::dynamic_pointer_cast<kit::Label>(subview); label && tag >= 500 && tag < 650) {
                const int i = tag - 500;
                ++views[i];
                const std::string text = (i < 9 ? " " : "") + std::to_string(i + 1) + "\n" +
                                         kit::text::replaceAll(kit::text::replaceAll(names[size_t(i)], "（", "︵"),
                                                               "）", "︶");
                EXPECT_EQ(label->text(), text) << i;
                EXPECT_EQ(label->frame(), kit::Rect(25 * i + 25 + 14 * i, baseLine + 3, 26, font.measure(text, 26).height))
                    << i;
                EXPECT_EQ(label->textColor(), i == waiting ? kit::Color::red() : kit::Color::black()) << i;
            } else if (auto button = std::dynamic_pointer_cast<kit::Button>(subview); button && tag >= 700 && tag < 850) {
                const int i = tag - 700;
                ++views[i];
                EXPECT_EQ(button->accessibilityLabel(), names[size_t(i)]) << i;
                EXPECT_EQ(button->frame().origin, kit::Point(25 * i + 25 + 14 * i, baseLine + 3)) << i;
            }
        }
        // Every column that meets the strip shown is whole.
        for (int i = 0; i < 150; ++i) {
            const double x = 25 * i + 25 + 14 * i;
            const bool meets = x + 26 > view->contentOffset().x && x < view->contentOffset().x + 320;
            if (meets) {
                EXPECT_EQ(views[i], 3) << i;
            }
        }
        for (const auto& [i, n] : views) EXPECT_EQ(n, 3) << i;
    };

    view->changeStation(sub->stations()[3]);
    kit::RunLoop::main().runFor(1);
    expectColumns(3);
    std::set<const kit::View*> first;
    for (const auto& subview : view->subviews()) first.insert(subview.get());

    // Far away, every column shown is one taken again.
    view->setContentOffset({view->contentSize().width - 320, 0});
    expectColumns(3);
    EXPECT_TRUE(std::any_of(view->subviews().begin(), view->subviews().end(),
                            [&](const auto& v) { return first.count(v.get()) && v->tag() >= 600; }))
        << "no column was taken again";

    // A new waiting station out there, then back to the start.
    view->changeStation(sub->stations()[140]);
    kit::RunLoop::main().runFor(1);
    expectColumns(140);
    view->setContentOffset({0, 0});
    expectColumns(140);
}

// A glide to a far station draws the strip on its way: the columns where it starts
// stay until the glide has moved on, those it passes are made as it passes (the
// renderer lays out before each frame), and only those at its end remain.
TEST_F(EleStationViewTest, AGlideMakesTheColumnsItPasses) {
    auto sub = lineOf(150);
    auto view = diagramOf(sub);
    view->changeStation(sub->stations()[140]);
    EXPECT_TRUE(tagged(*view, 500)) << "where the glide starts";
    EXPECT_TRUE(tagged(*view, 640)) << "where it ends";

    kit::RunLoop::main().runFor(0.15);
    view->layoutIfNeeded();
    const double shown = view->presentationBounds().midX();
    ASSERT_GT(shown, 320);
    ASSERT_LT(shown, view->contentOffset().x);
    const int passing = int((shown - 25) / 39);
    EXPECT_TRUE(tagged(*view, 500 + passing)) << passing;
    EXPECT_EQ(tagged(*view, 500), nullptr);

    kit::RunLoop::main().runFor(1);
    EXPECT_EQ(tagged(*view, 500 + passing), nullptr);
    EXPECT_TRUE(tagged(*view, 640));
}

// Offsets that lie nowhere on the strip (not a number, far beyond either end) make no
// column, and the strip comes back whole.
TEST_F(EleStationViewTest, AnOffsetOffTheStripMakesNoColumn) {
    auto view = diagramOf(lineOf(150));
    const double inf = std::numeric_limits<double>::infinity();
    for (double x : {std::nan(""), inf, -inf, 1e300, -1e300}) {
        SCOPED_TRACE(x);
        view->setContentOffset({x, 0});
        EXPECT_EQ(view->subviews().size(), 2u) << "the get-off mark and the background only";
        view->setContentOffset({0, 0});
        EXPECT_TRUE(tagged(*view, 500) && tagged(*view, 700));
    }
}

// The console taps a station by its name once its column is on screen, whichever
// column shows it.
TEST_F(EleStationViewTest, ATapReachesTheStationItsColumnShowsNow) {
    auto sub = lineOf(150);
    auto view = diagramOf(sub);
    kit::Driver driver([view] { return kit::make<DiagramDelegate>(view); });
    driver.launch();

    EXPECT_FALSE(driver.tap("站120").ok) << "not on screen";
    view->setContentOffset({25 * 119 + 25 + 14 * 119 - 100, 0});
    auto tapped = driver.tap("站120");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    view->setContentOffset({0, 0});
    tapped = driver.tap("站2");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    ASSERT_EQ(board->asked.size(), 2u);
    EXPECT_EQ(board->asked[0], sub->stations()[119]);
    EXPECT_EQ(board->asked[1], sub->stations()[1]);
}

}  // namespace
