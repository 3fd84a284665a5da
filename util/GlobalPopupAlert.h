#pragma once
// The application's one toast: a dark rounded box of white text, centred on the key
// window, that fades out after a delay. Every toast of the application goes through it.

#include <memory>
#include <string>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Geometry.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Object.h"
#include "kit/ui/Color.h"

namespace kit {
class Label;
class View;
class Window;
}  // namespace kit

class GlobalPopupAlert : public kit::Object {
    // Only sharedInstance can name it, so no second toast can be made.
    struct Token {
        explicit Token() = default;
    };

public:
    explicit GlobalPopupAlert(Token);
    void didInit() override;

    // Created on first use; there is never a second one.
    static std::shared_ptr<GlobalPopupAlert> sharedInstance();
    // The toast as a fresh process has it: the one shown so far leaves the screen and the
    // next use makes a new one, whose size and turn nothing earlier has touched.
    static void resetForTests();

    // Without a view: over the key window. With seconds: then fadeOutAfter.
    static void show(const std::string& text);
    static void show(const std::string& text, const std::shared_ptr<kit::View>& view);
    static void show(const std::string& text, kit::TimeInterval fadeOutAfterSeconds);
    static void show(const std::string& text, kit::TimeInterval fadeOutAfterSeconds,
                     const std::shared_ptr<kit::View>& view);
    // Fades the box out over one second, starting after the delay.
    static void fadeOutAfter(kit::TimeInterval seconds);
    // Box height (its width in landscape, where the box stands rotated); centres it on the key window.
    static void setHeight(double height);
    static void hide();
    static void setBackgroundColor(const kit::Color& color);
    static void setLabelColor(const kit::Color& color);
    static std::shared_ptr<kit::Window> mainWindow();

    kit::AffineTransform transformForOrientation() const;
    void updateForOrientation(bool animated);
    void deviceOrientationDidChange(const kit::Notification& notification);

    const std::shared_ptr<kit::View>& roundView() const { return roundView_; }
    const std::shared_ptr<kit::Label>& label() const { return label_; }

private:
    std::shared_ptr<kit::View> roundView_;
    std::shared_ptr<kit::Label> label_;
};
