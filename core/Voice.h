#pragma once
// The shared voice input of the search screens: listens through the speech client's
// recognition dialog and hands the best recognised text to the screen that asked
// last. Failures and cancelled dialogs reach no screen: the dialog shows them.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "kit/foundation/Object.h"
#include "kit/services/SpeechRecognizer.h"

namespace kit {
class View;
}

class Voice : public kit::Object, public kit::services::SpeechRecognizerDelegate {
    KIT_OBJECT;

protected:
    Voice() = default;

public:
    using CompletionHandler = std::function<void(const std::string& text)>;

    static std::shared_ptr<Voice> sharedVoice();

    void didInit() override;

    // The view is not used: the dialog shows in the key window.
    void showInView(const std::shared_ptr<kit::View>& view, CompletionHandler completionHandler);

    const std::shared_ptr<kit::services::SpeechRecognizer>& recognizeControl() const { return recognizeControl_; }
    const CompletionHandler& block() const { return block_; }

    void onResult(const kit::Value& results) override;
    void onEnd(const kit::services::SpeechError& error) override {}

private:
    // The key window, when the control is not in it yet.
    void placeControl();

    std::shared_ptr<kit::services::SpeechRecognizer> recognizeControl_;
    CompletionHandler block_;
};
