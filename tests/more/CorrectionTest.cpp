// The correction form of a line direction against the simulator: the prefilled
// sentence, what is sent (the device's identifier as the sender), the empty text, and
// the ways the request fails.

#include <gtest/gtest.h>

#include "app/ScreenLinks.h"
#include "kit/services/DeviceIdentifier.h"
#include "kit/ui/NavigationBar.h"
#include "more/CorrectionViewController.h"
#include "more/MoreTesting.h"

// Fixture for the correction form. Each test starts on the home screen with the simulator's
// request log emptied, so callsFor("commit_feedback") counts only the requests the test itself
// causes.
class CorrectionTest : public testing_support::MoreTest {
protected:
    void SetUp() override {
        MoreTest::SetUp();
        launchHome();
        // Clearing after launchHome drops whatever the launch requested. Without it, the exact
        // size checks on the call lists could also count launch traffic.
        simulator.clearRequests();
    }
    // Gets the form from the ScreenLinks::corrections link called with the direction. It expects
    // the link to be non-empty and its result to be a CorrectionViewController, puts the form on
    // screen and returns it.
    std::shared_ptr<CorrectionViewController> openForm(const std::shared_ptr<SubBus>& sub) {
        auto link = ScreenLinks::corrections();
        EXPECT_TRUE(link);
        auto form = std::dynamic_pointer_cast<CorrectionViewController>(link(sub));
        EXPECT_TRUE(form);
        show(form);
        return form;
    }
};

TEST_F(CorrectionTest, ThePrefilledSentenceIsSentAsItStandsWithTheDevicesIdentifier) {
    auto sub = direction("21");
    sub->setBegin_station("A站");
    sub->setEnd_station("B站");
    sub->setName("10");
    auto form = openForm(sub);
    EXPECT_EQ(form->navigationItem()->title(), "线路纠错");
    EXPECT_EQ(form->textView()->text(), "线路10路(A站--B站)有错,应该是 ");
    EXPECT_EQ(form->textView()->placeholder(), "请输入您的纠错信息");

    // The contact is set to blanks and a tab, and the prefilled sentence ends in a space. The
    // request below must carry the sentence without that trailing space, and a contact that is
    // empty but still present as a parameter.
    form->textField()->setText(" \t ");
    form->onSubmit();
    // Gives the request time to be answered and the form time to close; the toast and the
    // top-screen checks depend on both.
    pass(0.6);
    const auto calls = callsFor("commit_feedback");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].param("comment"), "线路10路(A站--B站)有错,应该是");
    EXPECT_EQ(calls[0].param("contact"), "");
    EXPECT_TRUE(calls[0].has("contact"));
    // The direction's key is sent as its decimal text.
    EXPECT_EQ(calls[0].param("sublineid"), std::to_string(sub->key()));
    const std::string id = kit::services::DeviceIdentifier::identifier();
    EXPECT_EQ(calls[0].param("custname"), id);
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(testing_support::toast(), "提交成功");
    EXPECT_NE(top(), form);
    // The simulator keeps exactly one correction, stored under the same sender that the request
    // carried.
    ASSERT_EQ(simulator.community().corrections().size(), 1u);
    EXPECT_EQ(simulator.community().corrections()[0]["custname"].asString(), id);

    // The same sender next time, after a new launch too.
    auto again = openForm(direction("21"));
    again->textField()->setText("13800000000");
    again->onSubmit();
    pass(0.6);
    relaunch();
    EXPECT_EQ(kit::services::DeviceIdentifier::identifier(), id);
    // Read after relaunch(), the call list still holds both submissions in order, so index 1 is
    // the second form's request.
    const auto both = callsFor("commit_feedback");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1].param("custname"), id);
    EXPECT_EQ(both[1].param("contact"), "13800000000");
}

// Tapping 清空 empties both the text view and the contact field. An empty text, and a text of only
// blanks and tabs, are both refused with the same toast; no request goes out and the form stays on
// top.
TEST_F(CorrectionTest, AfterCancelAnEmptyTextIsRefused) {
    auto form = openForm(direction("21"));
    form->textField()->setText("13800000000");
    tap("清空");
    EXPECT_EQ(form->textView()->text(), "");
    EXPECT_EQ(form->textField()->text(), "");
    tap("提交");
    pass(0.1);
    EXPECT_EQ(testing_support::toast(), "纠错信息不能为空");
    form->textView()->setText(" \t \t");
    tap("提交");
    pass(0.1);
    EXPECT_EQ(testing_support::toast(), "纠错信息不能为空");
    EXPECT_EQ(callsFor("commit_feedback").size(), 0u);
    EXPECT_EQ(top(), form);
}

TEST_F(CorrectionTest, AFailedRequestKeepsTheFormToSendAgain) {
    auto form = openForm(direction("21"));
    const std::string text = form->textView()->text() + "22路";
    // One pass per entry of requestFailures(), each with its fault set on commit_feedback. The
    // toast and the request log are cleared first so each pass's checks see only its own attempt.
    // clearFaults at the end leaves a single fault active in each pass.
    for (const Failure& f : requestFailures()) {
        SCOPED_TRACE(f.name);
        testing_support::clearToast();
        simulator.clearRequests();
        simulator.setFault("commit_feedback", f.fault);
        // Both fields are set again each pass, so every failure is tried with the same input and
        // must leave it untouched.
        form->textView()->setText(text);
        form->textField()->setText("qq 12345");
        form->onSubmit();
        awaitFailure(f);
        EXPECT_EQ(testing_support::toast(), f.clientToast);
        EXPECT_EQ(top(), form);
        EXPECT_EQ(form->textView()->text(), text);
        EXPECT_EQ(form->textField()->text(), "qq 12345");
        // After any failure the progress HUD must be hidden again, not left spinning over the
        // form.
        EXPECT_FALSE(form->progressHUD()->isShowing());
        simulator.clearFaults();
    }
    // Some faults spoil only the answer of a correction the operator kept.
    const size_t kept = simulator.community().corrections().size();
    form->onSubmit();
    pass(0.6);
    EXPECT_EQ(simulator.community().corrections().size(), kept + 1);
    EXPECT_NE(top(), form);
}

TEST_F(CorrectionTest, TheKeyboardGrowsTheFormAndTheReturnKeyMovesOnToTheContact) {
    auto form = openForm(direction("21"));
    auto scroll = form->scrollView();
    const kit::Size start = scroll->contentSize();
    ASSERT_TRUE(form->textView()->becomeFirstResponder());
    pass(0.5);
    // While the text view has focus, the scroll content is the frame height plus 216. After
    // onHideKeywindow it shrinks back to exactly the frame height.
    EXPECT_EQ(scroll->contentSize().height, scroll->frame().height() + 216);
    // Return in the text view moves focus to the contact field instead of inserting a newline, so
    // the text still ends in the prefilled space.
    ASSERT_TRUE(driver->type("\n"));
    EXPECT_TRUE(form->textField()->isFirstResponder());
    EXPECT_EQ(form->textView()->text().back(), ' ') << "no line break added";
    // Moving on to the contact scrolls the form to CorrectionViewController::kFieldOffset.
    EXPECT_EQ(scroll->contentOffset().y, CorrectionViewController::kFieldOffset);
    form->onHideKeywindow();
    pass(0.5);
    EXPECT_EQ(scroll->contentSize().height, scroll->frame().height());
    (void)start;
}
