/*
 * Keeps one process-wide notice in a function-local static. show, showAndDismiss, hide and
 * resetForTests all go through replace, which cancels any pending dismissal, records non-empty
 * text in the history and stores the text. showAndDismiss then schedules a timer whose callback
 * clears only the current text.
 */
#include "kit/ui/StatusBarNotice.h"

#include <memory>

#include "kit/foundation/RunLoop.h"

namespace kit {

namespace {

struct NoticeState {
    std::string text;
    std::shared_ptr<Timer> dismissal;
    std::vector<std::string> shown;
};

NoticeState& state() {
    static NoticeState notice;
    return notice;
}

void replace(std::string text) {
    auto& notice = state();
    // Cancelling first stops an earlier showAndDismiss timer from clearing the newer text.
    if (notice.dismissal) notice.dismissal->invalidate();
    notice.dismissal.reset();
    // Empty text, from hide or resetForTests, is not recorded, and neither is a timer clearing the
    // text.
    if (!text.empty()) notice.shown.push_back(text);
    notice.text = std::move(text);
}

}  // namespace

void StatusBarNotice::show(std::string text) { replace(std::move(text)); }

void StatusBarNotice::showAndDismiss(std::string text) {
    replace(std::move(text));
    state().dismissal = Timer::scheduledTimer(dismissDelay, [](Timer&) {
        state().text.clear();
        state().dismissal.reset();
    });
}

void StatusBarNotice::hide() { replace({}); }

const std::string& StatusBarNotice::text() { return state().text; }

const std::vector<std::string>& StatusBarNotice::shownTexts() { return state().shown; }

void StatusBarNotice::resetForTests() {
    replace({});
    state().shown.clear();
}

}  // namespace kit
