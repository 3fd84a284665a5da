/*
 * Tests text input through the text field, text view and search bar, driving them as a user would
 * with insertText, deleteBackward, returnKey and touches, and through code with setText. Delegate
 * callbacks and control-event actions append to one log per test, so each expectation checks which
 * callbacks fire and in what order. Ranges are counted in UTF-16 units and logged as
 * {location,length}. NotificationCounter counts text-change notifications, showing that only user
 * edits post them. The Field and Search fixtures put the control on a 320 by 568 screen and resign
 * first responder after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/SearchBarBackground.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

using namespace kit;

namespace {

using Log = std::vector<std::string>;

// Formats a range as {location,length}, the form every expected log line uses; {2,0} is an
// insertion at unit 2.
std::string rangeText(TextRange r) { return "{" + std::to_string(r.location) + "," + std::to_string(r.length) + "}"; }

// Counts a notification posted by one sender while it lives.
class NotificationCounter {
public:
    // Observes only this sender's notification; the callback captures this, so a copied or moved
    // counter would leave it incrementing the original's count.
    NotificationCounter(const std::string& name, const void* sender) {
        NotificationCenter::defaultCenter().addObserver(token_, name, [this](const Notification&) { ++count; }, sender);
    }
    int count = 0;

private:
    // A fresh object per counter, used only as the observer token handed to addObserver.
    std::shared_ptr<int> token_ = std::make_shared<int>();
};

// Logs every delegate call and answers from its flags, so begin, end and clear are allowed unless
// a test turns a flag off.
class FieldDelegate : public TextFieldDelegate {
public:
    bool textFieldShouldBeginEditing(TextField&) override { log.push_back("shouldBegin"); return allowBegin; }
    void textFieldDidBeginEditing(TextField&) override { log.push_back("didBegin"); }
    bool textFieldShouldEndEditing(TextField&) override { log.push_back("shouldEnd"); return allowEnd; }
    void textFieldDidEndEditing(TextField&) override { log.push_back("didEnd"); }
    // Vetoes any replacement containing 'x', so typing x tests a refusal, while a delete, whose
    // replacement is empty, passes.
    bool shouldChangeCharactersInRange(TextField& f, TextRange range, const std::string& replacement) override {
        log.push_back("change " + rangeText(range) + " '" + replacement + "'");
        return replacement.find('x') == std::string::npos;
    }
    bool textFieldShouldClear(TextField&) override { log.push_back("shouldClear"); return allowClear; }
    bool textFieldShouldReturn(TextField&) override { log.push_back("shouldReturn"); return true; }

    Log log;
    bool allowBegin = true, allowEnd = true, allowClear = true;
};

class Field : public testing_support::WorldTest<testing_support::UiState> {
protected:
    // An action per control event writes the event name into the delegate's own log, so delegate
    // callbacks and control events interleave in one sequence whose order can be asserted.
    void SetUp() override {
        screen->addSubview(field);
        field->setDelegate(delegate);
        for (const char* name : {"EditingDidBegin", "EditingChanged", "EditingDidEnd", "EditingDidEndOnExit"})
            field->addAction(controlEventNamed(name), [this, name](Control&) { delegate->log.push_back(name); });
    }
    // Resigns so no test finishes with the field still first responder.
    void TearDown() override { field->resignFirstResponder(); }

    std::shared_ptr<View> screen = make<View>(Rect{0, 0, 320, 568});
    std::shared_ptr<TextField> field = make<TextField>(Rect{10, 100, 300, 30});
    std::shared_ptr<FieldDelegate> delegate = std::make_shared<FieldDelegate>();
};

// Consent comes first: shouldBegin precedes didBegin and EditingDidBegin, and shouldEnd precedes
// didEnd; a refused begin logs only the question.
TEST_F(Field, EditingBeginsAndEndsWithTheDelegatesConsent) {
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(field->describeState(), "editing");
    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_EQ(delegate->log,
              (Log{"shouldBegin", "didBegin", "EditingDidBegin", "shouldEnd", "didEnd", "EditingDidEnd"}));
    EXPECT_FALSE(field->isEditing());

    delegate->log.clear();
    delegate->allowBegin = false;
    EXPECT_FALSE(field->becomeFirstResponder());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(delegate->log, Log{"shouldBegin"});
}

// While the editing field's delegate refuses to end, another field cannot take first responder;
// once ending is allowed the switch succeeds and the first field stops editing.
TEST_F(Field, AFieldThatMayNotEndKeepsTheKeyboard) {
    auto other = make<TextField>(Rect{10, 200, 300, 30});
    screen->addSubview(other);
    field->becomeFirstResponder();
    delegate->allowEnd = false;
    EXPECT_FALSE(other->becomeFirstResponder());
    EXPECT_TRUE(field->isFirstResponder());

    delegate->allowEnd = true;
    EXPECT_TRUE(other->becomeFirstResponder());
    EXPECT_FALSE(field->isEditing());
    other->resignFirstResponder();
}

TEST_F(Field, TheKeyboardStaysUpWhileEditingMovesBetweenInputs) {
    Log heard;
    auto token = std::make_shared<int>();
    // All four keyboard notifications feed one log, registered under token, so the whole sequence
    // is checked, not just the final state.
    for (const char* name : {Keyboard::willShowNotification, Keyboard::didShowNotification,
                             Keyboard::willHideNotification, Keyboard::didHideNotification})
        NotificationCenter::defaultCenter().addObserver(token, name, [&heard](const Notification& n) {
            // Drops the first ten characters of each name and appends the begin and end frames,
            // giving lines like the four expected below.
            heard.push_back(n.name.substr(10) + " " + Keyboard::frameBegin(n).toString() + " " +
                            Keyboard::frameEnd(n).toString());
        });
    auto notes = make<TextView>(Rect{10, 200, 300, 100});
    screen->addSubview(notes);

    field->becomeFirstResponder();
    EXPECT_TRUE(Keyboard::shared().isVisible());
    // The keyboard is 216 high on the 568 screen, so it rests at y 568 - 216 = 352 and moves
    // between 568 and 352.
    EXPECT_EQ(Keyboard::shared().frame(), Rect(0, 568 - 216, 320, 216));
    // Moving focus from the field to the text view keeps the keyboard up: the log holds one show
    // pair and one hide pair, with no hide and show in between.
    notes->becomeFirstResponder();
    RunLoop::main().runOnce();
    EXPECT_TRUE(Keyboard::shared().isVisible());
    notes->resignFirstResponder();
    EXPECT_TRUE(Keyboard::shared().isVisible());  // it falls on the next turn
    RunLoop::main().runOnce();
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_EQ(heard, (Log{"WillShowNotification (0, 568, 320, 216) (0, 352, 320, 216)",
                          "DidShowNotification (0, 568, 320, 216) (0, 352, 320, 216)",
                          "WillHideNotification (0, 352, 320, 216) (0, 568, 320, 216)",
                          "DidHideNotification (0, 352, 320, 216) (0, 568, 320, 216)"}));
}

// Locations count UTF-16 units: each Chinese character is one unit and the emoji a surrogate pair,
// so inserts land at 0, then 2, then 4, each followed by EditingChanged and one notification.
TEST_F(Field, TypingAsksForEachChangeInUtf16Units) {
    NotificationCounter changes(TextField::textDidChangeNotification, field.get());
    field->becomeFirstResponder();
    delegate->log.clear();
    field->insertText("公交");
    field->insertText("😀");
    field->insertText("车");
    EXPECT_EQ(field->text(), "公交😀车");
    EXPECT_EQ(delegate->log, (Log{"change {0,0} '公交'", "EditingChanged", "change {2,0} '😀'", "EditingChanged",
                                  "change {4,0} '车'", "EditingChanged"}));
    EXPECT_EQ(changes.count, 3);
}

TEST_F(Field, DeletingRemovesTheLastCharacterAsTheRiderSeesIt) {
    struct Case {
        const char* text;
        const char* range;
        const char* left;
    };
    // One deleteBackward removes a whole visible character: the toned thumb is two pairs {0,4},
    // the family three pairs plus two one-unit joiners {1,8}, a flag two indicators {4,4} while a
    // lone indicator goes alone {4,2}, and the escaped code points go with the character before
    // them, {3,2} and {0,3}.
    for (const Case& c : {Case{"车站", "{1,1}", "车"}, Case{"a😀", "{1,2}", "a"}, Case{"👍🏽", "{0,4}", ""},
                          Case{"x👨‍👩‍👧", "{1,8}", "x"}, Case{"🇨🇳🇺🇸", "{4,4}", "🇨🇳"},
                          Case{"🇺🇸🇨", "{4,2}", "🇺🇸"}, Case{"cafe\u0301", "{3,2}", "caf"}, Case{"1\uFE0F\u20E3", "{0,3}", ""}}) {
        field->setText(c.text);
        delegate->log.clear();
        field->deleteBackward();
        EXPECT_EQ(field->text(), c.left) << c.text;
        EXPECT_EQ(delegate->log, (Log{std::string("change ") + c.range + " ''", "EditingChanged"})) << c.text;
    }
    // With empty text nothing lies before the caret, so the delegate is not asked at all.
    field->setText("");
    delegate->log.clear();
    field->deleteBackward();
    EXPECT_TRUE(delegate->log.empty());
}

TEST_F(Field, TypingAndDeletingWorkAtTheCaretAndReplaceASelection) {
    field->setText("公交😀车");
    // The text is 5 units: two characters, a two-unit emoji, one more character.
    EXPECT_EQ(field->selectedRange(), (TextRange{5, 0})) << "text set from code puts the caret at its end";
    // With the caret after the emoji at 4, deleting removes {2,2} and leaves the caret at 2, where
    // 站 then goes in, moving it to 3.
    field->setSelectedRange({4, 0});
    delegate->log.clear();
    field->deleteBackward();
    EXPECT_EQ(field->text(), "公交车");
    EXPECT_EQ(field->selectedRange(), (TextRange{2, 0}));
    field->insertText("站");
    EXPECT_EQ(field->text(), "公交站车");
    EXPECT_EQ(field->selectedRange(), (TextRange{3, 0}));
    // A selection is replaced: {0,2} becomes the single character 汽.
    field->setSelectedRange({0, 2});
    field->insertText("汽");
    EXPECT_EQ(field->text(), "汽站车");
    // With a selection, deleteBackward removes the selection rather than the character before it.
    field->setSelectedRange({1, 1});
    field->deleteBackward();
    EXPECT_EQ(field->text(), "汽车");
    EXPECT_EQ(delegate->log, (Log{"change {2,2} ''", "EditingChanged", "change {2,0} '站'", "EditingChanged",
                                  "change {0,2} '汽'", "EditingChanged", "change {1,1} ''", "EditingChanged"}));

    field->setSelectedRange({0, 0});
    delegate->log.clear();
    field->deleteBackward();
    EXPECT_TRUE(delegate->log.empty()) << "nothing before the caret";
    // A range past the end, starting at 7 in 2-unit text, is clamped to the end, {2,0}.
    field->setSelectedRange({7, 9});
    EXPECT_EQ(field->selectedRange(), (TextRange{2, 0})) << "clamped to the text";
}

// A delegate that formats as the rider types: it sets the text itself, then accepts.
class SpacingDelegate : public TextFieldDelegate {
public:
    bool shouldChangeCharactersInRange(TextField& f, TextRange, const std::string& replacement) override {
        // size() counts bytes, equal to characters only for the ASCII digits typed here; after
        // three digits it appends a space, and text set from code moves the caret to the end.
        if (!replacement.empty() && f.text().size() == 3) f.setText(f.text() + " ");
        return true;
    }
};

TEST_F(Field, AnEditAcceptedAfterTheDelegateSetTheTextGoesWhereTheCaretNowIs) {
    auto spacing = std::make_shared<SpacingDelegate>();
    field->setDelegate(spacing);
    // 1, 3 and 8 go in plainly; on 0 the text becomes '138 ' with the caret at 4, and the accepted
    // insert lands there, giving '138 0' and caret 5.
    for (const char* key : {"1", "3", "8", "0"}) field->insertText(key);
    EXPECT_EQ(field->text(), "138 0");
    EXPECT_EQ(field->selectedRange(), (TextRange{5, 0}));
}

TEST_F(Field, AVetoedChangeLeavesTheTextAndTellsNoOne) {
    NotificationCounter changes(TextField::textDidChangeNotification, field.get());
    // '1路' is two units, so the x is offered at {2,0}; the veto keeps the text, skips
    // EditingChanged and posts nothing.
    field->setText("1路");
    field->insertText("x");
    EXPECT_EQ(field->text(), "1路");
    EXPECT_EQ(delegate->log, Log{"change {2,0} 'x'"});
    EXPECT_EQ(changes.count, 0);
}

TEST_F(Field, TextSetFromCodeIsNotAnEdit) {
    NotificationCounter changes(TextField::textDidChangeNotification, field.get());
    field->setText("火车站");
    EXPECT_EQ(changes.count, 0);
    EXPECT_TRUE(delegate->log.empty());
}

TEST_F(Field, TheReturnKeyEndsEditingOnlyWhenSomeoneListens) {
    auto listening = make<TextField>();
    screen->addSubview(listening);
    for (auto& f : {field, listening}) {
        f->becomeFirstResponder();
        // The newline is not inserted; it acts as the return key. field's delegate agrees and the
        // fixture's EditingDidEndOnExit action is a listener, so field ends editing; listening has
        // neither and keeps editing.
        f->insertText("a\n");
        EXPECT_EQ(f->text(), "a");
    }
    EXPECT_EQ(delegate->log, (Log{"shouldBegin", "didBegin", "EditingDidBegin", "change {0,0} 'a'", "EditingChanged",
                                  "shouldReturn", "EditingDidEndOnExit", "shouldEnd", "didEnd", "EditingDidEnd"}));
    // `listening` had no delegate and nobody listening either: it keeps editing.
    EXPECT_TRUE(listening->isFirstResponder());
    listening->resignFirstResponder();

    int exits = 0;
    // An EditingDidEndOnExit action alone is enough for returnKey to end editing.
    listening->addAction(ControlEventEditingDidEndOnExit, [&](Control&) { ++exits; });
    listening->becomeFirstResponder();
    listening->returnKey();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(listening->isFirstResponder());
}

TEST_F(Field, ATapFocusesAndTheClearButtonClears) {
    field->setText("公交");
    // WhileEditing shows the clear button only during editing, so it is hidden until the tap.
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    EXPECT_FALSE(field->isClearButtonShown());

    // (100,115) lies inside the field's frame {10,100,300,30} on the screen.
    std::vector<Touch> tap{Touch{{100, 115}, field}};
    field->touchesBegan(tap);
    field->touchesEnded(tap);
    EXPECT_TRUE(field->isFirstResponder());
    ASSERT_TRUE(field->isClearButtonShown());

    Rect clear = field->clearButtonRectForBounds(field->bounds());
    // The text rect ends where the clear button starts, so text never runs under the button.
    EXPECT_LE(field->textRectForBounds(field->bounds()).maxX(), clear.minX());
    Point p = field->convertPointTo(clear.center(), nullptr);
    // First refused, the text stays; then allowed, the text empties and the clear counts as an
    // edit, ending the log with EditingChanged.
    delegate->allowClear = false;
    field->touchesBegan({Touch{p, field}});
    field->touchesEnded({Touch{p, field}});
    EXPECT_EQ(field->text(), "公交");
    delegate->allowClear = true;
    field->touchesBegan({Touch{p, field}});
    field->touchesEnded({Touch{p, field}});
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(delegate->log.back(), "EditingChanged");
}

// Empty text shows the placeholder in brackets; secure entry shows one dot per character, so 'a😀'
// gives two dots though the emoji is two UTF-16 units.
TEST_F(Field, DescribedByTextPlaceholderOrDots) {
    field->setPlaceholder("请输入站点");
    EXPECT_EQ(field->describeText(), "[请输入站点]");
    field->setText("abc");
    EXPECT_EQ(field->describeText(), "abc");
    field->setSecureTextEntry(true);
    EXPECT_EQ(field->describeText(), "•••");
    field->setText("a😀");
    EXPECT_EQ(field->describeText(), "••");
    field->setPlaceholder("");
    field->setText("");
    EXPECT_EQ(field->describeText(), "");
}

TEST_F(Field, SideViewsShowByTheirMode) {
    auto icon = make<View>(Rect{0, 0, 20, 20});
    field->setLeftView(icon);
    field->setLeftViewMode(TextFieldViewMode::UnlessEditing);
    field->layoutIfNeeded();
    // The 20-high icon is centred in the 30-high field at y (30 - 20) / 2 = 5 and the text rect
    // starts after it at x 20; UnlessEditing hides it once editing begins, at the next layout.
    EXPECT_EQ(icon->frame(), Rect(0, 5, 20, 20));
    EXPECT_FALSE(icon->isHidden());
    EXPECT_EQ(field->textRectForBounds(field->bounds()).x(), 20);
    field->becomeFirstResponder();
    field->layoutIfNeeded();
    EXPECT_TRUE(icon->isHidden());
}

class Notes : public TextViewDelegate {
public:
    // Logs each proposed change and refuses only the exact text 'no'; didChange follows only
    // changes that went through.
    bool shouldChangeTextInRange(TextView&, TextRange range, const std::string& text) override {
        log.push_back("change " + rangeText(range) + " '" + text + "'");
        return text != "no";
    }
    void textViewDidChange(TextView&) override { log.push_back("didChange"); }
    Log log;
};

// A text view showing a hint while empty: it must see every text change, the user's too.
class HintTextView : public TextView {
public:
    using TextView::TextView;
    // Recomputes hintShown on every setText; the test below expects user typing and deleting to
    // pass through here too.
    void setText(std::string text) override {
        hintShown = text.empty();
        TextView::setText(std::move(text));
    }
    bool hintShown = true;
};

TEST(TextViews, OnlyUserEditsNotifyAndReachTheDelegate) {
    auto view = make<HintTextView>(Rect{0, 0, 300, 100});
    auto notes = std::make_shared<Notes>();
    view->setDelegate(notes);
    NotificationCounter changes(TextView::textDidChangeNotification, view.get());

    // Set from code: no notification or delegate call, yet the override still sees it.
    view->setText("早上");
    EXPECT_EQ(changes.count, 0);
    EXPECT_TRUE(notes->log.empty());
    EXPECT_FALSE(view->hintShown);

    ASSERT_TRUE(view->becomeFirstResponder());
    // In a text view the newline is kept as text, inserted at {2,0} after the two units already
    // there, making four units.
    view->insertText("好\n");
    // 'no' is refused at {4,0}, with no didChange; the four deletes then remove units 3, 2, 1 and
    // 0, giving 1 + 4 = 5 notifications.
    view->insertText("no");
    view->deleteBackward();
    view->deleteBackward();
    view->deleteBackward();
    view->deleteBackward();
    EXPECT_EQ(view->text(), "");
    EXPECT_TRUE(view->hintShown);
    EXPECT_EQ(changes.count, 5);
    EXPECT_EQ(notes->log, (Log{"change {2,0} '好\n'", "didChange", "change {4,0} 'no'", "change {3,1} ''", "didChange",
                               "change {2,1} ''", "didChange", "change {1,1} ''", "didChange", "change {0,1} ''",
                               "didChange"}));
    view->resignFirstResponder();
}

TEST(TextViews, ContentGrowsWithTheTextAndReadOnlyViewsIgnoreTyping) {
    auto view = make<TextView>(Rect{0, 0, 100, 50});
    double empty = view->contentSize().height;
    // Wrapping at the fixed 100 width grows the content height by more than 20 while the width
    // stays the view's own.
    view->setText("开往火车站方向的公交车将在五分钟后到达本站，请提前做好上车准备");
    EXPECT_GT(view->contentSize().height, empty + 20);
    EXPECT_EQ(view->contentSize().width, 100);

    // A non-editable view refuses first responder and ignores insertText; its description is just
    // its text.
    view->setEditable(false);
    EXPECT_FALSE(view->becomeFirstResponder());
    view->insertText("x");
    EXPECT_EQ(view->describeText(), view->text());
    EXPECT_EQ(view->text().find('x'), std::string::npos);
}

class SearchLog : public SearchBarDelegate {
public:
    // A refused begin is not logged, since only searchBarTextDidBeginEditing writes begin.
    bool searchBarShouldBeginEditing(SearchBar&) override { return allowBegin; }
    void searchBarTextDidBeginEditing(SearchBar&) override { log.push_back("begin"); }
    void searchBarTextDidChange(SearchBar&, const std::string& text) override { log.push_back("text " + text); }
    void searchBarSearchButtonClicked(SearchBar&) override { log.push_back("search"); }
    void searchBarCancelButtonClicked(SearchBar&) override { log.push_back("cancel"); }
    void searchBarTextDidEndEditing(SearchBar&) override { log.push_back("end"); }
    Log log;
    bool allowBegin = true;
};

class Search : public testing_support::WorldTest<testing_support::UiState> {
protected:
    void SetUp() override {
        screen->addSubview(bar);
        bar->setDelegate(delegate);
        // Laid out at once so subview frames are set before each test.
        bar->layoutIfNeeded();
    }
    void TearDown() override { bar->resignFirstResponder(); }

    std::shared_ptr<View> screen = make<View>(Rect{0, 0, 320, 568});
    std::shared_ptr<SearchBar> bar = make<SearchBar>(Rect{0, 64, 320, 44});
    std::shared_ptr<SearchLog> delegate = std::make_shared<SearchLog>();
};

TEST_F(Search, TheBackgroundAndFieldAreDirectSubviews) {
    std::shared_ptr<View> background, field;
    for (const auto& sub : bar->subviews()) {
        // The background is found by class name and the field by type, among direct subviews only.
        if (sub->className() == "SearchBarBackground") background = sub;
        if (std::dynamic_pointer_cast<TextField>(sub)) field = sub;
    }
    ASSERT_TRUE(background);
    EXPECT_EQ(field, bar->textField());
    background->removeFromSuperview();  // what the view helpers do for a bare field
    bar->setNeedsLayout();
    bar->layoutIfNeeded();
    // Without the background the field keeps an 8 inset per side: 320 - 16 = 304 wide, 44 - 16 =
    // 28 high.
    EXPECT_EQ(bar->textField()->frame(), Rect(8, 8, 304, 28));
}

TEST_F(Search, TypingSearchingAndCancelling) {
    ASSERT_TRUE(bar->becomeFirstResponder());
    // Each edit reports the resulting text, '1路' then '1' after deleting the last character;
    // return reports search but the bar keeps editing.
    bar->textField()->insertText("1路");
    bar->textField()->deleteBackward();
    bar->textField()->returnKey();
    EXPECT_TRUE(bar->isEditing());  // searching leaves the keyboard to the screen

    bar->setShowsCancelButton(true);
    bar->layoutIfNeeded();
    auto cancel = bar->cancelButton();
    // The default cancel title is 取消, and the field is laid out to end before the button.
    EXPECT_EQ(cancel->currentTitle(), "取消");
    EXPECT_LE(bar->textField()->frame().maxX(), cancel->frame().minX());
    // Hit-testing from the screen at the button's centre must reach the button itself, so the tap
    // goes through the real touch path.
    Point p = cancel->convertPointTo(cancel->bounds().center(), nullptr);
    auto hit = screen->hitTest(p);
    ASSERT_EQ(hit, cancel);
    hit->touchesBegan({Touch{p, hit}});
    hit->touchesEnded({Touch{p, hit}});
    bar->resignFirstResponder();
    EXPECT_EQ(delegate->log, (Log{"begin", "text 1路", "text 1", "search", "cancel", "end"}));

    delegate->log.clear();
    bar->setText("火车站");  // from code: not a change the delegate hears of
    EXPECT_EQ(bar->text(), "火车站");
    EXPECT_TRUE(delegate->log.empty());
}

TEST_F(Search, TheDelegateCanKeepTheBarFromEditing) {
    delegate->allowBegin = false;
    // A refused begin keeps the bar out of editing, and no begin is logged.
    EXPECT_FALSE(bar->becomeFirstResponder());
    EXPECT_FALSE(bar->isEditing());
    EXPECT_TRUE(delegate->log.empty());
}

}  // namespace
