#pragma once
// Stand-in for the cloud speech client's recognition control: a view that stays
// hidden until start() shows its dialog (a dark box asking the user to speak) and
// hides it when the recognition ends. What the user "said" comes from the driver
// through deliverResult(), deliverCancel() and deliverError(), and reaches the
// control that is listening.

#include <memory>
#include <string>
#include <string_view>

#include "kit/services/SpeechRecognizerDelegate.h"
#include "kit/ui/View.h"

namespace kit::services {

class SpeechRecognizer : public View {
    KIT_OBJECT;

public:
    static constexpr Size dialogSize{280, 180};
    static constexpr const char* prompt = "请说话...";

protected:
    // initText: "server_url=...,appid=..."; the dialog's top left corner at origin.
    SpeechRecognizer(Point origin, std::string initText);

public:
    void didInit() override;

    const std::string& initText() const { return initText_; }
    void setEngine(std::string_view name, std::string_view parameters, std::string_view grammarId);

    std::shared_ptr<SpeechRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SpeechRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Shows the dialog in front of its siblings and listens; a control started later
    // takes over the listening.
    void start();
    bool isRecognizing() const;

    // The listening control, if any, hears the recognised text (a result, then the
    // end), the dialog cancelled, or a failure. False when nothing is listening.
    static bool deliverResult(const std::string& text);
    static bool deliverCancel();
    static bool deliverError();
    static void resetForTests();

private:
    void finish(const Value* results, const SpeechError& error);

    std::string initText_;
    std::weak_ptr<SpeechRecognizerDelegate> delegate_;
};

}  // namespace kit::services
