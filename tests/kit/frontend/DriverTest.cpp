/*
 * Exercises Driver, which launches an application from a delegate factory and then acts on it the
 * way a tester or a console script would. TinyDelegate builds TinyScreen at launch; DriverTest's
 * SetUp launches first and only then takes that screen from the shared application's delegate, so
 * the order matters. The screen text lists views as indented lines with window frames, texts,
 * #tags and @names, and tap, find, type, touches, alert and wait act on what those lines name.
 * runCommand and runConsole take the same actions as text commands, answering ok, error: or the
 * command's own output.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/Text.h"
#include "kit/frontend/Driver.h"
#include "kit/location/LocationSource.h"
#include "kit/location/LocationTracker.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ControllerTesting.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "support/LocationState.h"

using namespace kit;
using namespace kit::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// One screen: a counter button in a tagged panel, a text field, a button under an
// opaque view, one under a translucent view, a hidden one, and one that asks by alert.
class TinyScreen : public ViewController, public AlertViewDelegate {
public:
    // Frames here are in the superview's coordinates; the screen text shows window coordinates, so
    // the Go button at (10, 10) inside the panel at y 20 appears as (10, 30).
    void loadView() override {
        auto root = make<View>(Rect(0, 0, 320, 568));
        root->setBackgroundColor(Color::white());
        setView(root);

        auto panel = make<View>(Rect(0, 20, 320, 100));
        // Tag 5 is the first step of the path "#5/1" that the tap tests use to reach the Go
        // button.
        panel->setTag(5);
        root->addSubview(panel);
        // Only Go rewrites the label, so the label's text counts Go's taps while `taps` counts
        // every button's taps.
        auto go = button("Go", Rect(10, 10, 100, 44), [this] { count->setText("taps: " + std::to_string(++taps)); });
        go->setTag(1);
        go->setName("goButton");
        panel->addSubview(go);
        count = make<Label>(Rect(10, 60, 200, 20));
        count->setText("taps: 0");
        root->addSubview(count);

        field = make<TextField>(Rect(10, 130, 300, 30));
        field->setName("field");
        // With no text the screen shows the placeholder in brackets, "[线路]", and that bracketed
        // form is also what a tap can name.
        field->setPlaceholder("线路");
        root->addSubview(field);

        root->addSubview(button("Under cover", Rect(10, 200, 100, 44), [this] { ++taps; }));
        // Added after the button and opaque, the cover spans y 190 to 290 and so wholly hides the
        // button at y 200 to 244: the button is left out of the screen text and a tap on it lands
        // on the cover.
        auto cover = make<View>(Rect(0, 190, 320, 100));
        cover->setBackgroundColor(Color::white());
        cover->setTag(9);
        root->addSubview(cover);

        root->addSubview(button("Behind glass", Rect(10, 300, 100, 44), [this] { ++taps; }));
        auto glass = make<View>(Rect(0, 290, 320, 60));
        // Half-transparent: the button beneath stays in the screen text, yet a tap at its place
        // still lands on the glass.
        glass->setBackgroundColor(Color::white(1, 0.5));
        root->addSubview(glass);

        auto secret = button("Secret", Rect(10, 400, 100, 44), [this] { ++taps; });
        secret->setHidden(true);
        root->addSubview(secret);

        root->addSubview(button("Ask", Rect(10, 460, 100, 44), [this] {
            // "No" is the cancel button and "Yes" the one other button; answering "Yes" reaches
            // the delegate as index 1.
            make<AlertView>("Really?", "Sure", self<TinyScreen>(), "No", std::vector<std::string>{"Yes"})->show();
        }));
    }

    // Records each answered index in order.
    void clickedButtonAtIndex(AlertView&, int index) override { answers.push_back(index); }

    int taps = 0;
    std::vector<int> answers;
    std::shared_ptr<Label> count;
    std::shared_ptr<TextField> field;

private:
    std::shared_ptr<Button> button(const std::string& title, Rect frame, std::function<void()> action) {
        auto b = make<Button>(ButtonType::System, frame);
        b->setTitle(title);
        // The wrapped action ignores the control argument and fires on a touch lifted inside the
        // button.
        b->addTarget(
            weakSelf(), [action](Control&) { action(); }, ControlEventTouchUpInside);
        return b;
    }
};

class TinyDelegate : public ApplicationDelegate {
public:
    // Builds the screen and its window when the driver launches the application; returning true
    // reports a finished launch.
    bool didFinishLaunchingWithOptions(const Value&) override {
        screen = make<TinyScreen>();
        window = make<Window>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        return true;
    }
    void didReceiveLocalNotification(std::shared_ptr<LocalNotification> n) override {
        // A notification without a body yields an empty string here, which is why a line can read
        // "local " followed by a second space.
        received.push_back("local " + n->alertBody() + " " + n->userInfo().toJSON());
    }
    void didReceiveRemoteNotification(const Value& userInfo) override {
        received.push_back("remote " + userInfo.toJSON());
    }
    bool handleOpenURL(const std::string& url) override { return text::startsWith(url, "busapp://"); }

    std::shared_ptr<TinyScreen> screen;
    std::shared_ptr<Window> window;
    std::vector<std::string> received;
};

class DriverTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        // The delegate, and with it the screen, exists only after launch, so the screen is read
        // afterwards.
        driver.launch();
        tiny = app()->screen;
    }
    void TearDown() override {
        // A test that tapped the field leaves it editing; resigning here keeps the first responder
        // from outliving the test.
        if (auto responder = Responder::currentFirstResponder()) responder->resignFirstResponder();
        ControllerTest::TearDown();
    }

    std::shared_ptr<TinyDelegate> app() const {
        // The static cast holds because the driver's factory always makes a TinyDelegate.
        return std::static_pointer_cast<TinyDelegate>(Application::shared().delegate());
    }
    // Trimming first drops the leading and trailing newlines, so no empty line opens or ends the
    // list; each nesting level indents two more spaces.
    std::vector<std::string> screenLines() { return text::split(text::trim(driver.screenText(), "\n"), "\n"); }

    Driver driver{[] { return make<TinyDelegate>(); }};
    std::shared_ptr<TinyScreen> tiny;
};

TEST_F(DriverTest, ScreenTextShowsWhatTheRiderSees) {
    auto lines = screenLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Window (0, 0, 320, 568)");
    EXPECT_EQ(lines[1], "  View (0, 0, 320, 568)");
    EXPECT_EQ(lines[2], "    View (0, 20, 320, 100) #5");
    // Window coordinates, tag and text; the button's own title label one level deeper.
    EXPECT_EQ(lines[3], "      Button (10, 30, 100, 44) \"Go\" #1 @goButton");
    // The button's title label has a frame computed by the button's layout, so only its start and
    // its text are checked.
    EXPECT_THAT(lines[4], ::testing::StartsWith("        Label ("));
    EXPECT_THAT(lines[4], ::testing::EndsWith(") \"Go\""));
    EXPECT_THAT(lines, Contains("    Label (10, 60, 200, 20) \"taps: 0\""));
    EXPECT_THAT(lines, Contains("    TextField (10, 130, 300, 30) \"[线路]\" @field"));
    EXPECT_THAT(lines, Contains("    View (0, 190, 320, 100) #9"));
    // Translucent views hide nothing; opaque ones hide what lies wholly beneath; hidden
    // views are left out.
    EXPECT_THAT(lines, Contains("    Button (10, 300, 100, 44) \"Behind glass\""));
    // Wholly covered and hidden views are both absent, so no line mentions their titles.
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Under cover"))));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Secret"))));

    // Tapping the field makes it first responder, and the screen marks that with "[editing]".
    driver.tap("@field");
    EXPECT_THAT(screenLines(), Contains("    TextField (10, 130, 300, 30) \"[线路]\" @field [editing]"));
}

// A view without text is found by what `screen` shows of it: its accessibility label
// (shown when it says more than the text) and its outlet name.
TEST_F(DriverTest, ScreenTextShowsTheNamesATapCanUse) {
    // A Custom button with no title is known only by its outlet name and accessibility label, both
    // shown on its line.
    auto close = make<Button>(ButtonType::Custom, Rect(200, 460, 44, 44));
    close->setAccessibilityLabel("关闭");
    close->setName("closeButton");
    close->addTarget(tiny, [this](Control&) { ++tiny->taps; }, ControlEventTouchUpInside);
    tiny->view()->addSubview(close);
    auto titled = make<Button>(ButtonType::Custom, Rect(200, 510, 100, 44));
    titled->setTitle("确定");
    titled->setAccessibilityLabel("确定");
    tiny->view()->addSubview(titled);

    auto lines = screenLines();
    EXPECT_THAT(lines, Contains("    Button (200, 460, 44, 44) @closeButton label=\"关闭\""));
    EXPECT_THAT(lines, Contains("    Button (200, 510, 100, 44) \"确定\"")) << "a label that repeats the text";
    // One tap by label and one by name, each reaching the close button, bring taps to 2.
    for (const char* what : {"关闭", "@closeButton"}) EXPECT_TRUE(driver.tap(what).ok) << what;
    EXPECT_EQ(tiny->taps, 2);
}

// A text that names a control and a plain label (a screen's title over its button)
// taps the control; several controls of one text are named, and none is tapped.
TEST_F(DriverTest, ATextTapsTheViewThatTakesTheTap) {
    auto root = tiny->view();
    int sent = 0, first = 0, second = 0;
    auto button = [&](const std::string& title, Rect frame, const std::string& name, int& count) {
        auto b = make<Button>(ButtonType::System, frame);
        b->setTitle(title);
        b->setName(name);
        b->addTarget(tiny, [&count](Control&) { ++count; }, ControlEventTouchUpInside);
        root->addSubview(b);
        return b;
    };
    button("发送", Rect(10, 510, 100, 44), "sendButton", sent);
    // Drawn after the button, so in front of it: the front-most match until now.
    auto title = make<Label>(Rect(200, 350, 100, 20));
    title->setText("发送");
    root->addSubview(title);
    button("重复", Rect(120, 510, 80, 44), "first", first);
    button("重复", Rect(210, 510, 80, 44), "second", second);

    // The label also reads "发送" but takes no tap, so the button is chosen and the report names the
    // label beside it.
    EXPECT_EQ(driver.runCommand("tap 发送"),
              "ok: tapped Button (10, 510, 100, 44) \"发送\" @sendButton (\"发送\" also names Label (200, 350, 100, "
              "20) \"发送\")");
    EXPECT_EQ(sent, 1);

    auto twice = driver.tap("重复");
    EXPECT_FALSE(twice.ok);
    // Two enabled buttons share the text, so the tap is refused and the message lists both names
    // for the tester to pick from.
    EXPECT_THAT(twice.message, HasSubstr("\"重复\" names 2 views that take a tap"));
    EXPECT_THAT(twice.message, HasSubstr("@first"));
    EXPECT_THAT(twice.message, HasSubstr("@second"));
    // find gives no view for an ambiguous text either.
    EXPECT_EQ(driver.find("重复"), nullptr);
    EXPECT_EQ(first + second, 0);
    // A name picks one of the two without ambiguity.
    EXPECT_TRUE(driver.tap("@second").ok);
    EXPECT_EQ(second, 1);

    // A control that takes no tap now leaves the label the only view to touch.
    std::dynamic_pointer_cast<Button>(driver.find("@sendButton"))->setEnabled(false);
    // Disabled, the button no longer takes a tap, leaving the label as the single match.
    EXPECT_EQ(driver.find("发送"), title);
}

TEST_F(DriverTest, ATextOfSeveralLinesStaysOnOneLineOfTheScreen) {
    auto label = make<Label>(Rect{10, 400, 100, 40});
    label->setNumberOfLines(0);
    label->setText("上\n下");
    tiny->view()->addSubview(label);
    // The newline shows escaped as \n so the label stays on one line, while find still matches the
    // raw text.
    EXPECT_THAT(screenLines(), Contains("    Label (10, 400, 100, 40) \"上\\n下\""));
    EXPECT_EQ(driver.find("上\n下"), label);
}

TEST_F(DriverTest, TapsFindViewsByTextTagPathAndName) {
    // Text, tag path, tag and name each reach the Go button, four taps in all, and the label then
    // reads "taps: 4".
    for (const char* what : {"Go", "#5/1", "#1", "@goButton"}) {
        auto result = driver.tap(what);
        EXPECT_TRUE(result.ok) << what << ": " << result.message;
    }
    EXPECT_EQ(tiny->taps, 4);
    EXPECT_EQ(driver.find("taps: 4"), tiny->count);

    // "#9/1" fails because the cover tagged 9 has no subview; "#5/x" has no match under the panel.
    for (const char* what : {"Stop", "#9/1", "#5/x", "@nobody"}) {
        auto result = driver.tap(what);
        EXPECT_FALSE(result.ok) << what;
        EXPECT_THAT(result.message, HasSubstr("nothing matches")) << what;
    }
    EXPECT_EQ(tiny->taps, 4);
}

TEST_F(DriverTest, ViewsThatAreCoveredOrHiddenCannotBeTapped) {
    struct Case {
        const char* what;
        const char* message;
    };
    // The message tells where the touch would land instead, or that the view is hidden; none of
    // the three counts a tap.
    for (const Case& c :
         {Case{"Under cover", "goes to View (0, 190, 320, 100) #9"},
          Case{"Behind glass", "goes to View (0, 290, 320, 60)"}, Case{"Secret", "\"Secret\" is hidden"}}) {
        auto result = driver.tap(c.what);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_THAT(result.message, HasSubstr(c.message));
    }
    EXPECT_EQ(tiny->taps, 0);
}

TEST_F(DriverTest, TypesIntoTheFirstResponder) {
    // Nothing has the keyboard before the field is tapped, so typing and deleting both report
    // failure.
    EXPECT_FALSE(driver.type("1"));
    EXPECT_FALSE(driver.deleteBackward());
    ASSERT_TRUE(driver.tap("[线路]").ok);
    EXPECT_TRUE(driver.type("12路"));
    EXPECT_EQ(tiny->field->text(), "12路");
    // One backward delete removes the whole character "路", not a single byte of it.
    EXPECT_TRUE(driver.deleteBackward());
    EXPECT_EQ(tiny->field->text(), "12");
}

TEST_F(DriverTest, RawTouchesFollowTheFingerOutOfAButtonAndBack) {
    auto go = std::dynamic_pointer_cast<Button>(driver.find("#5/1"));
    ASSERT_TRUE(go);
    // The Go button spans window x 10 to 110 and y 30 to 74, so (60, 52) lies inside and (200, 52)
    // outside.
    const Point inside{60, 52}, outside{200, 52};
    EXPECT_FALSE(driver.touchMove(inside));  // no finger down yet
    ASSERT_TRUE(driver.touchDown(inside));
    EXPECT_TRUE(driver.touchMove(outside));
    EXPECT_FALSE(go->isHighlighted());
    driver.touchUp(outside);
    // A finger lifted outside the button is no tap.
    EXPECT_EQ(tiny->taps, 0);

    driver.touchDown(inside);
    driver.touchMove(outside);
    driver.touchMove(inside);
    // Moving back inside highlights the button again, and lifting there counts as the tap.
    EXPECT_TRUE(go->isHighlighted());
    driver.touchUp(inside);
    EXPECT_EQ(tiny->taps, 1);
}

TEST_F(DriverTest, AnAlertTakesTheTapsUntilAnswered) {
    ASSERT_TRUE(driver.tap("Ask").ok);
    auto lines = screenLines();
    // The alert covers the whole window and lists its message with its title.
    auto alertLine = std::find(lines.begin(), lines.end(), "AlertView (0, 0, 320, 568) \"Really? | Sure\"");
    ASSERT_NE(alertLine, lines.end());
    EXPECT_THAT(std::vector(alertLine, lines.end()), Contains(HasSubstr("Button (25, ")));

    // While the alert is up every tap lands on it, even on a visible button.
    auto blocked = driver.tap("Go");
    EXPECT_FALSE(blocked.ok);
    EXPECT_THAT(blocked.message, HasSubstr("goes to AlertView"));

    // A title the alert does not have is refused and the alert stays.
    EXPECT_FALSE(driver.alert("Maybe"));
    EXPECT_TRUE(driver.alert("Yes"));
    EXPECT_THAT(tiny->answers, ElementsAre(1));
    // Answering dismisses the alert, and taps reach the screen again.
    EXPECT_THAT(screenLines(), Not(Contains(HasSubstr("AlertView"))));
    EXPECT_TRUE(driver.tap("Go").ok);
}

TEST_F(DriverTest, WaitingMovesTheClockAndFiresTimers) {
    TimeInterval start = Clock::currentTime();
    bool fired = false;
    RunLoop::main().postAfter(3, [&] { fired = true; });
    // The timer is due at 3 s: 2.5 s is short of it, and one more second reaches 3.5 s and fires
    // it, moving the clock by exactly the waits.
    driver.wait(2.5);
    EXPECT_FALSE(fired);
    driver.wait(1);
    EXPECT_TRUE(fired);
    EXPECT_DOUBLE_EQ(Clock::currentTime(), start + 3.5);
}

TEST_F(DriverTest, DeliversNotificationsAndStateChanges) {
    driver.notifyLocal(*Value::parseJSON(R"({"alertBody": "到站了", "userInfo": {"line": "1路"}})"));
    // With neither alertBody nor userInfo, the whole object arrives as userInfo and the body is
    // empty.
    driver.notifyLocal(*Value::parseJSON(R"({"line": "2路"})"));
    driver.notifyRemote(*Value::parseJSON(R"({"id": 7})"));
    EXPECT_THAT(app()->received,
                ElementsAre("local 到站了 {\"line\":\"1路\"}", "local  {\"line\":\"2路\"}", "remote {\"id\":7}"));
    driver.background();
    EXPECT_EQ(Application::shared().applicationState(), ApplicationState::Background);
    driver.foreground();
    EXPECT_EQ(Application::shared().applicationState(), ApplicationState::Active);
    EXPECT_TRUE(driver.openURL("busapp://line/1"));
    EXPECT_FALSE(driver.openURL("other://x"));
}

TEST_F(DriverTest, TheConsoleRunsOneCommandALine) {
    // A registered command gets the rest of its line and prints what it returns.
    driver.registerCommand("greet", [](const std::string& who) { return "hello " + who; });
    std::istringstream script(R"(# comments and blank lines print nothing

tap Go
tap Stop
wait 1.5
wait soon
bogus 1 2
greet rider
type 1
notify local {"alertBody": "到站了"}
notify remote {"id": 7}
notify local {bad
notify later {}
url busapp://line/1
url other://x
alert Yes
screen
quit
tap Go
)");
    std::ostringstream out;
    driver.runConsole(script, out);

    auto lines = text::split(out.str(), "\n");
    ASSERT_GE(lines.size(), 15u) << out.str();
    // Comments and blank lines print nothing, so the first 15 lines are the 14 commands' answers
    // followed by the first line of the screen dump.
    std::vector<std::string> results(lines.begin(), lines.begin() + 15);
    EXPECT_THAT(results,
                ElementsAre("ok", "error: nothing matches \"Stop\"", "ok", "error: wait needs a number of seconds",
                            "error: unknown command bogus", "hello rider", "error: nothing has the keyboard", "ok",
                            "ok", HasSubstr("error: invalid JSON"), "error: notify local JSON or notify remote JSON",
                            "ok", "error: the application did not handle other://x", "error: no alert button \"Yes\"",
                            "Window (0, 0, 320, 568)"));
    EXPECT_THAT(out.str(), HasSubstr("\"taps: 1\"\n"));
    // quit answers ok and ends the console, so the final "tap Go" never runs and taps stays at 1.
    EXPECT_THAT(out.str(), ::testing::EndsWith("\nok\n"));  // quit, and nothing after it
    EXPECT_TRUE(driver.hasQuit());
    EXPECT_EQ(tiny->taps, 1);
}

// What a tracker heard, in order: "fix LAT,LNG@TIME" or "error CODE".
struct TrackerRecorder : LocationTrackerDelegate {
    std::vector<std::string> heard;
    void didUpdateLocations(LocationTracker&, const std::vector<Location>& locations) override {
        for (const auto& l : locations)
            heard.push_back("fix " + Value(l.coordinate().latitude).description() + "," +
                            Value(l.coordinate().longitude).description() + "@" +
                            std::to_string(int64_t(l.timestamp())));
    }
    void didFailWithError(LocationTracker&, const LocationError& e) override {
        heard.push_back("error " + std::to_string(e.code));
    }
    // Returns what was heard since the last call and clears it, so each check sees only its
    // command's effect.
    std::vector<std::string> take() { return std::exchange(heard, {}); }
};

using DriverLocationTest = testing_support::WorldTest<testing_support::UiState, testing_support::LocationState>;

TEST_F(DriverLocationTest, ConsoleCommandsSetTheDevice) {
    Driver driver([] { return make<ApplicationDelegate>(); });
    auto recorder = std::make_shared<TrackerRecorder>();
    auto tracker = make<LocationTracker>();
    tracker->setDelegate(recorder);
    tracker->startUpdatingLocation();
    // Running 5 s of clock before the command sets the fix's timestamp, 1400000005 here; the later
    // 60 s run brings it to 1400000065.
    RunLoop::main().runFor(5);

    EXPECT_EQ(driver.runCommand("location 22.5431 114.0579"), "ok");
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"fix 22.5431,114.0579@1400000005"});
    // "fail" reaches the tracker as error code 0 and "off" as error code 1, which also turns
    // location services off.
    EXPECT_EQ(driver.runCommand("location fail"), "ok");
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"error 0"});
    EXPECT_EQ(driver.runCommand("location off"), "ok");
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"error 1"});
    EXPECT_FALSE(LocationSource::servicesEnabled());
    EXPECT_EQ(driver.runCommand("location on"), "ok");
    EXPECT_TRUE(LocationSource::servicesEnabled());

    // Each malformed form gets the same usage message and leaves the last fix unchanged, as
    // checked below.
    for (const char* bad : {"location", "location 22.5", "location north east", "location 22.5 114x"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(driver.runCommand(bad), "error: location LAT LNG, on, off or fail");
    }
    ASSERT_TRUE(LocationSource::lastFix());
    EXPECT_EQ(LocationSource::lastFix()->coordinate(), (Coordinate2D{22.5431, 114.0579}));

    // The device stays where the console put it: a start long after hears it as current.
    tracker->stopUpdatingLocation();
    RunLoop::main().runFor(60);
    tracker->startUpdatingLocation();
    RunLoop::main().runFor(0);
    // On restart after 60 s the tracker hears the same coordinate, stamped with the current time.
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"fix 22.5431,114.0579@1400000065"});
}

}  // namespace
