#include "core/Voice.h"

#include "kit/foundation/Settings.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"

std::shared_ptr<Voice> Voice::sharedVoice() {
    static const auto shared = kit::make<Voice>();
    return shared;
}

void Voice::didInit() {
    kit::Object::didInit();
    const auto& settings = kit::Settings::shared();
    const std::string initText =
        "server_url=" + settings.string("speech.serverURL") + ",appid=" + settings.string("speech.appId");
    recognizeControl_ = kit::make<kit::services::SpeechRecognizer>(kit::Point(20.0, 140.0), initText);
    recognizeControl_->setEngine("sms", "asr_ptt=0", "");
    recognizeControl_->setDelegate(weakSelf<Voice>());
    placeControl();
}

void Voice::placeControl() {
    auto window = kit::Application::shared().keyWindow();
    if (window && recognizeControl_->window() != window) window->addSubview(recognizeControl_);
}

void Voice::showInView(const std::shared_ptr<kit::View>&, CompletionHandler completionHandler) {
    block_ = std::move(completionHandler);
    // The control stays in the window it was added to; only a new key window (the
    // application launched afresh in the same process) takes it over.
    placeControl();
    recognizeControl_->start();
}

void Voice::onResult(const kit::Value& results) {
    if (results.size() == 0) return;
    const kit::Value& name = results[0]["NAME"];
    if (!name.isString() || name.asString().empty() || !block_) return;
    // A copy: the screen may start listening again and replace the block.
    auto block = block_;
    block(name.asString());
}
