/*
 * Implements the speech dialog. It is a hidden, dark, rounded view with a centred prompt. start
 * records the call, hides any other listening control, makes this one the listening control, and
 * shows it in front. Each deliver call takes the listening control, clearing it, and finishes it:
 * the dialog hides, then the delegate hears onResult for a result and onEnd in every case. Only
 * one control listens at a time.
 */
#include "kit/services/SpeechRecognizer.h"

#include "kit/services/CallLog.h"
#include "kit/ui/Label.h"

namespace kit::services {

namespace {

// The control whose dialog is up; a process has one user speaking at a time.
std::weak_ptr<SpeechRecognizer>& listening() {
    // Weak, so a control that has been released is no longer listening; lock then gives null.
    static std::weak_ptr<SpeechRecognizer> control;
    return control;
}

// The slot is cleared before finish runs, so a start called from the delegate is not undone, and a
// second deliver call returns false.
std::shared_ptr<SpeechRecognizer> takeListening() { return std::exchange(listening(), {}).lock(); }

}  // namespace

// The size is always dialogSize; only the origin is chosen.
SpeechRecognizer::SpeechRecognizer(Point origin, std::string initText)
    : View(Rect(origin, dialogSize)), initText_(std::move(initText)) {
    CallLog::record("SpeechRecognizer.init", {initText_});
}

void SpeechRecognizer::didInit() {
    View::didInit();
    // Hidden until start.
    setHidden(true);
    setBackgroundColor(Color::black().withAlpha(0.85));
    layer().cornerRadius = 8;
    auto label = make<Label>(bounds());
    label->setText(prompt);
    label->setTextColor(Color::white());
    label->setTextAlignment(TextAlignment::Center);
    addSubview(label);
}

void SpeechRecognizer::setEngine(std::string_view name, std::string_view parameters, std::string_view grammarId) {
    CallLog::record("SpeechRecognizer.setEngine", {name, parameters, grammarId});
}

void SpeechRecognizer::start() {
    CallLog::record("SpeechRecognizer.start", {});
    // Only another control's dialog is hidden; starting the same control again keeps it shown.
    if (auto previous = listening().lock(); previous && previous.get() != this) previous->setHidden(true);
    listening() = self<SpeechRecognizer>();
    if (auto parent = superview()) parent->bringSubviewToFront(this);
    setHidden(false);
}

bool SpeechRecognizer::isRecognizing() const { return listening().lock().get() == this; }

bool SpeechRecognizer::deliverResult(const std::string& text) {
    auto control = takeListening();
    if (!control) return false;
    // The result is an array holding one dictionary, whose "NAME" entry is the recognized text.
    const Value results = Value::array({Value::dictionary({{"NAME", text}})});
    control->finish(&results, {});
    return true;
}

bool SpeechRecognizer::deliverCancel() {
    auto control = takeListening();
    // A cancel and a service failure differ only in the error code and its message.
    if (control) control->finish(nullptr, {SpeechError::Cancelled, "cancelled"});
    return control != nullptr;
}

bool SpeechRecognizer::deliverError() {
    auto control = takeListening();
    if (control) control->finish(nullptr, {SpeechError::Failed, "no connection to the speech service"});
    return control != nullptr;
}

void SpeechRecognizer::resetForTests() { listening().reset(); }

void SpeechRecognizer::finish(const Value* results, const SpeechError& error) {
    setHidden(true);
    // With no delegate, the dialog still hides, but nothing is reported.
    auto target = delegate();
    if (!target) return;
    if (results) target->onResult(*results);
    // onEnd always comes last. After a result it gets the empty error passed by deliverResult.
    target->onEnd(error);
}

}  // namespace kit::services
