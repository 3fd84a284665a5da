/*
 * Tests the voice input object through a fixture that makes a window key before the Voice is made.
 * Screens ask for input with listen, and say feeds a result through the driver's voice command.
 * The recognizer's calls are checked through CallLog entries, and whether the dialog is showing is
 * checked by looking for the recognizer prompt in the screen text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Voice.h"
#include "kit/foundation/RunLoop.h"
#include "kit/services/CallLog.h"
#include "kit/ui/Application.h"
#include "kit/frontend/Driver.h"
#include "kit/ui/Window.h"
#include "support/ServicesState.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

using kit::services::CallLog;
using kit::services::SpeechRecognizer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class VoiceTest : public testing_support::WorldTest<testing_support::UiState, testing_support::ServicesState> {
protected:
    void SetUp() override {
        window->makeKeyAndVisible();
        voice = kit::make<Voice>();  // it settles in the key window
    }

    // A screen asking for voice input; what it receives goes into heard.
    void listen(const std::string& screen) {
        // Each call shows the dialog with a fresh view and replaces the stored block, so only the
        // latest screen receives text.
        voice->showInView(kit::make<kit::View>(), [this, screen](const std::string& text) {
            heard.push_back(screen + ": " + text);
        });
    }
    // Sends "voice ARGS" to the driver, for example "voice cancel", and gives an empty string when
    // there is no reply.
    std::string say(const std::string& args) { return driver.runCommand("voice " + args).value_or(""); }

    std::shared_ptr<kit::Window> window = kit::make<kit::Window>();
    std::shared_ptr<Voice> voice;
    kit::Driver driver{[] { return kit::make<kit::ApplicationDelegate>(); }};
    // Every delivered text, in order, as "screen: text".
    std::vector<std::string> heard;
};

TEST_F(VoiceTest, TheControlIsSetUpOnceAndWaitsHiddenInTheKeyWindow) {
    // At this point the log holds exactly the recognizer's two set-up calls, in this order.
    const auto& control = voice->recognizeControl();
    EXPECT_THAT(CallLog::entries(),
                ElementsAre("SpeechRecognizer.init(server_url=http://speech.sim.local/index.htm,appid=53a9c0e7)",
                            "SpeechRecognizer.setEngine(sms, asr_ptt=0, )"));
    // The control sits in the key window at (20, 140) and reports its events to the Voice itself.
    EXPECT_EQ(control->window(), window);
    EXPECT_EQ(control->frame().origin, (kit::Point{20, 140}));
    EXPECT_EQ(control->delegate(), voice);
    EXPECT_THAT(driver.screenText(), Not(HasSubstr(SpeechRecognizer::prompt)));
    // The process's voice, once made, sets nothing up again however often it is asked for.
    Voice::sharedVoice();
    // The first call may do its own setup, so the log is cleared only after it; the two calls that
    // follow must log nothing.
    CallLog::resetForTests();
    Voice::sharedVoice();
    Voice::sharedVoice();
    EXPECT_THAT(CallLog::entries(), ElementsAre());
}

TEST_F(VoiceTest, TheRecognisedTextReachesTheScreenAndTheDialogCloses) {
    listen("station tab");
    EXPECT_EQ(CallLog::entries().back(), "SpeechRecognizer.start()");
    EXPECT_THAT(driver.screenText(), HasSubstr(SpeechRecognizer::prompt));
    // The text reaches the block with the screen's name in front, and the prompt leaves the
    // screen.
    EXPECT_EQ(say("华强北"), "ok");
    EXPECT_EQ(heard, std::vector<std::string>{"station tab: 华强北"});
    EXPECT_THAT(driver.screenText(), Not(HasSubstr(SpeechRecognizer::prompt)));
    // With the dialog closed, a further result finds no listener and the old block is not called
    // again.
    EXPECT_EQ(say("科技园"), "error: nothing is listening");
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(VoiceTest, NothingUnderstoodOrCancelledCallsNoScreen) {
    listen("transfer form");
    EXPECT_EQ(say(""), "ok");
    listen("transfer form");
    EXPECT_EQ(say("cancel"), "ok");
    EXPECT_THAT(driver.screenText(), Not(HasSubstr(SpeechRecognizer::prompt)));
    listen("transfer form");
    EXPECT_TRUE(SpeechRecognizer::deliverError());
    // Results the client may hand over without a usable first text.
    for (const kit::Value& results : {kit::Value::array(), kit::Value::array({kit::Value::dictionary()}),
                                      kit::Value::array({kit::Value::dictionary({{"NAME", ""}}),
                                                         kit::Value::dictionary({{"NAME", "福田口岸"}})})})
        voice->onResult(results);
    // Only the first item's NAME counts: an empty array, an item without NAME, and an empty first
    // NAME are all skipped, even when a later item has text.
    EXPECT_TRUE(heard.empty());
    // The block stays stored for the next result.
    voice->onResult(kit::Value::array({kit::Value::dictionary({{"NAME", "福田口岸"}})}));
    EXPECT_EQ(heard, std::vector<std::string>{"transfer form: 福田口岸"});
}

TEST_F(VoiceTest, TheLatestScreenReceivesTheNextResult) {
    listen("station tab");
    // The second listen replaces the first, so the station tab never receives anything.
    listen("station-to-station form");
    say("市民中心");
    listen("transfer form");
    say("深圳北站");
    EXPECT_EQ(heard, (std::vector<std::string>{"station-to-station form: 市民中心", "transfer form: 深圳北站"}));
}

// This window becomes key after the Voice exists, and showing the dialog moves the control into
// it.
TEST_F(VoiceTest, TheControlFollowsANewKeyWindow) {
    auto next = kit::make<kit::Window>();
    next->makeKeyAndVisible();
    listen("station tab");
    EXPECT_EQ(voice->recognizeControl()->window(), next);
    EXPECT_THAT(driver.screenText(), HasSubstr(SpeechRecognizer::prompt));
}

}  // namespace
