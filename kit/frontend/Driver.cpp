#include "kit/frontend/Driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <limits>
#include <ostream>

#include "kit/foundation/ConsoleCommands.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/frontend/BackCommands.h"
#include "kit/frontend/ZoomCommands.h"
#include "kit/frontend/EditingCommands.h"
#include "kit/location/LocationSource.h"
#include "kit/map/MapView.h"
#include "kit/map/TileLoader.h"
#include "kit/services/ImageDownloader.h"
#include "kit/net/HttpEngine.h"
#include "kit/render/Renderer.h"
#include "kit/frontend/ShareCommands.h"
#include "kit/frontend/ScrollCommands.h"
#include "kit/services/ImagePickerController.h"
#include "kit/services/MailComposeViewController.h"
#include "kit/services/MessageComposeViewController.h"
#include "kit/services/SpeechRecognizer.h"
#include "kit/services/Telephony.h"
#include "kit/ui/ActionSheetStringPicker.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/StatusBarNotice.h"
#include "kit/ui/Window.h"

namespace kit {

// Real seconds the console waits for requests in flight before the next command.
constexpr double kConsoleNetworkPatience = 5.0;

namespace {

// One view of the screen, in drawing order.
struct Entry {
    std::shared_ptr<View> view;
    int depth = 0;
    Rect frame;             // window coordinates
    Rect drawn;             // the part not clipped away by ancestors
    double alpha = 1;       // with the ancestors' alpha applied
    bool visible = false;   // neither it nor an ancestor hidden or transparent
    bool opaque = false;    // visible and hides whatever lies beneath its drawn part
    bool shown = false;     // visible, and neither it nor an ancestor covered
    size_t subtreeEnd = 0;  // one past its last descendant
};

bool fillsWithImage(const View& view) {
    if (auto* imageView = dynamic_cast<const ImageView*>(&view))
        return imageView->currentImage() &&
               (view.contentMode() == ContentMode::ScaleToFill || view.contentMode() == ContentMode::ScaleAspectFill);
    if (auto* button = dynamic_cast<const Button*>(&view)) return button->currentBackgroundImage() != nullptr;
    return false;
}

// What the rider sees: the key window's tree, then the visible alerts above it.
class Screen {
public:
    Screen() {
        std::vector<std::shared_ptr<View>> roots;
        if (auto window = Application::shared().keyWindow()) roots.push_back(window);
        for (const auto& alert : Application::shared().visibleAlerts()) roots.push_back(alert);
        const double huge = std::numeric_limits<double>::max() / 4;
        for (const auto& root : roots) {
            root->layoutIfNeeded();
            add(root, 0, Rect(-huge, -huge, 2 * huge, 2 * huge), 1, true);
        }
        markShown();
    }

    const std::vector<Entry>& entries() const { return entries_; }

    // Indexes of the views `what` names, in drawing order.
    std::vector<size_t> matches(const std::string& what) const {
        if (what.size() > 1 && what[0] == '#') return tagPath(what.substr(1));
        if (what.size() > 1 && what[0] == '@') return select([&](const View& v) { return v.name() == what.substr(1); });
        // Exact text first; then what labels a view that shows no text.
        using Test = bool (*)(const View&, const std::string&);
        static constexpr Test tests[] = {
            [](const View& v, const std::string& s) { return v.describeText() == s; },
            [](const View& v, const std::string& s) { return v.accessibilityLabel() == s; },
            [](const View& v, const std::string& s) { return imageNameMatches(v, s); },
        };
        for (Test test : tests) {
            auto found = select([&](const View& v) { return test(v, what); });
            if (!found.empty()) return found;
        }
        return {};
    }

    // The front-most shown match, else the front-most visible one, else any.
    const Entry* choose(const std::vector<size_t>& candidates) const {
        for (auto good : {&Entry::shown, &Entry::visible})
            for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
                if (entries_[*it].*good) return &entries_[*it];
        return candidates.empty() ? nullptr : &entries_[candidates.back()];
    }

private:
    void add(const std::shared_ptr<View>& view, int depth, const Rect& clip, double parentAlpha, bool parentVisible) {
        Entry e;
        e.view = view;
        e.depth = depth;
        e.frame = view->convertRectTo(view->bounds(), nullptr);
        e.drawn = e.frame.intersection(clip);
        // What is on screen now: a view fading out is still seen until its fade ends.
        double alpha = view->presentationAlpha();
        e.alpha = parentAlpha * alpha;
        e.visible = parentVisible && !view->isHidden() && alpha >= 0.01;
        e.opaque = e.visible && e.alpha >= 1 && (view->backgroundColor().a >= 1 || fillsWithImage(*view));
        size_t index = entries_.size();
        entries_.push_back(e);
        Rect childClip = view->clipsToBounds() ? e.drawn : clip;
        for (const auto& sub : view->subviews()) add(sub, depth + 1, childClip, e.alpha, e.visible);
        entries_[index].subtreeEnd = entries_.size();
    }

    // A view is covered when an opaque view drawn after it, outside its own subtree,
    // hides all of it; its subtree goes with it.
    void markShown() {
        for (size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            if (!e.visible) continue;
            bool covered = false;
            for (size_t j = e.subtreeEnd; j < entries_.size() && !covered; ++j)
                covered = entries_[j].opaque && entries_[j].drawn.contains(e.frame);
            if (covered) {
                i = e.subtreeEnd - 1;
                continue;
            }
            e.shown = true;
        }
    }

    template <class Pred>
    std::vector<size_t> select(Pred pred, size_t first = 0, size_t last = std::string::npos) const {
        std::vector<size_t> found;
        for (size_t i = first; i < std::min(last, entries_.size()); ++i)
            if (pred(*entries_[i].view)) found.push_back(i);
        return found;
    }

    std::vector<size_t> tagPath(const std::string& path) const {
        std::vector<size_t> current;
        bool first = true;
        for (const auto& step : text::split(path, "/")) {
            char* end = nullptr;
            long tag = std::strtol(step.c_str(), &end, 10);
            if (step.empty() || *end) return {};
            auto hasTag = [tag](const View& v) { return v.tag() == tag; };
            std::vector<size_t> next;
            if (first) next = select(hasTag);
            for (size_t parent : current) {
                auto inside = select(hasTag, parent + 1, entries_[parent].subtreeEnd);
                next.insert(next.end(), inside.begin(), inside.end());
            }
            std::sort(next.begin(), next.end());
            next.erase(std::unique(next.begin(), next.end()), next.end());
            current = std::move(next);
            first = false;
        }
        return current;
    }

    static bool imageNameMatches(const View& view, const std::string& name) {
        ImagePtr image;
        if (auto* imageView = dynamic_cast<const ImageView*>(&view)) image = imageView->currentImage();
        if (auto* button = dynamic_cast<const Button*>(&view))
            image = button->currentImage() ? button->currentImage() : button->currentBackgroundImage();
        if (!image || image->name().empty()) return false;
        const std::string& full = image->name();
        return full == name || full.substr(0, full.rfind('.')) == name;
    }

    std::vector<Entry> entries_;
};

// A text of several lines keeps the view on one line of the screen.
std::string quoted(const std::string& text) { return "\"" + text::replaceAll(text, "\n", "\\n") + "\""; }

// Everything a tap can name the view by: its text, tag, outlet name and accessibility
// label (when it says something the text does not), then its state.
std::string describe(const View& view, const Rect& frame) {
    std::string line = view.className() + " " + frame.toString();
    const std::string text = view.describeText();
    if (!text.empty()) line += " " + quoted(text);
    if (view.tag() != 0) line += " #" + std::to_string(view.tag());
    if (!view.name().empty()) line += " @" + view.name();
    if (const std::string& label = view.accessibilityLabel(); !label.empty() && label != text)
        line += " label=" + quoted(label);
    if (auto state = view.describeState(); !state.empty()) line += " [" + state + "]";
    return line;
}

std::string describe(const View& view) { return describe(view, view.convertRectTo(view.bounds(), nullptr)); }

// The view a touch at the window point reaches: within the topmost alert while one is up.
std::shared_ptr<View> hitTestAt(Point p) {
    const auto& alerts = Application::shared().visibleAlerts();
    std::shared_ptr<View> root = alerts.empty() ? Application::shared().keyWindow() : alerts.back();
    return root ? root->hitTest(root->convertPointFrom(p, nullptr)) : nullptr;
}

// A touch there does something: the view reached, or a view around it, reacts to a
// tap before a control (which swallows touches, even when disabled) stops it.
bool tapDoesSomething(std::shared_ptr<View> view) {
    for (; view; view = view->superview()) {
        if (view->reactsToTap()) return true;
        if (dynamic_cast<const Control*>(view.get())) return false;
    }
    return false;
}

// Where a touch at the centre of a view goes, and whether it reaches the view: the
// view itself, a view inside it, or (for views that take no touches, like a button's
// title) the ancestor that handles touches for it.
struct Landing {
    std::shared_ptr<View> hit;
    bool reaches = false;
};

Landing landingOf(const Entry& e) {
    const Point center = e.frame.center();
    Landing landing{hitTestAt(center)};
    const View& view = *e.view;
    const View* hit = landing.hit.get();
    landing.reaches = hit && (hit == &view || hit->isDescendantOf(&view) ||
                              (view.isDescendantOf(hit) && !e.view->hitTest(view.convertPointFrom(center, nullptr))));
    return landing;
}

bool related(const View& a, const View& b) { return &a == &b || a.isDescendantOf(&b) || b.isDescendantOf(&a); }

// What a tap on `what` touches. Of the views it names, those a tap reaches and that
// do something with it come first (a button over a title of the same text); several of
// them are an ambiguity when named by text, and the front-most when named by tag or
// outlet, which a screen gives on purpose. When none does, the front-most view named.
struct TapChoice {
    const Entry* target = nullptr;
    std::vector<const Entry*> ambiguous;  // the views a text names that each take a tap
    std::vector<const Entry*> passedOver;  // the other views named, when one was chosen
};

TapChoice chooseTarget(const Screen& screen, const std::string& what) {
    const auto candidates = screen.matches(what);
    const auto& entries = screen.entries();
    // Front-most first, one entry per view a touch lands on (a button and its title
    // land on the button): the outermost names it.
    std::vector<std::pair<const Entry*, std::shared_ptr<View>>> reacting;
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const Entry& e = entries[*it];
        if (!e.shown) continue;
        Landing landing = landingOf(e);
        if (!landing.reaches || !tapDoesSomething(landing.hit)) continue;
        auto same = std::find_if(reacting.begin(), reacting.end(),
                                 [&](const auto& r) { return r.second == landing.hit; });
        if (same == reacting.end()) reacting.emplace_back(&e, landing.hit);
        else if (same->first->view->isDescendantOf(e.view.get())) same->first = &e;
    }
    TapChoice choice;
    const bool byText = !(what.size() > 1 && (what[0] == '#' || what[0] == '@'));
    if (reacting.size() > 1 && byText) {
        for (auto it = reacting.rbegin(); it != reacting.rend(); ++it) choice.ambiguous.push_back(it->first);
        return choice;
    }
    choice.target = reacting.empty() ? screen.choose(candidates) : reacting.front().first;
    if (!choice.target) return choice;
    for (size_t index : candidates)
        if (entries[index].visible && !related(*entries[index].view, *choice.target->view))
            choice.passedOver.push_back(&entries[index]);
    return choice;
}

std::string describeAll(const std::vector<const Entry*>& views) {
    std::string out;
    for (const Entry* e : views) out += (out.empty() ? "" : "; ") + describe(*e->view, e->frame);
    return out;
}

std::shared_ptr<Button> buttonTitled(const std::shared_ptr<View>& view, const std::string& title) {
    if (auto button = std::dynamic_pointer_cast<Button>(view); button && button->currentTitle() == title) return button;
    for (const auto& sub : view->subviews())
        if (auto found = buttonTitled(sub, title)) return found;
    return nullptr;
}

}  // namespace

Driver::Driver(DelegateFactory makeDelegate) : makeDelegate_(std::move(makeDelegate)) {
    registerBuiltInCommands();
    registerShareCommands(*this);
    registerScrollCommands(*this);
    registerZoomCommands(*this);
    registerEditingCommands(*this);
    registerBackCommands(*this);
}

void Driver::settle() { RunLoop::main().runFor(0); }

void Driver::launch(Value launchOptions) {
    Application::shared().launch(makeDelegate_(), std::move(launchOptions));
    settle();
}

std::string Driver::screenText() {
    Screen screen;
    std::string out;
    // Over the status bar, above everything the windows show.
    if (const std::string& notice = StatusBarNotice::text(); !notice.empty()) {
        const Rect strip(0, 0, Device::current().screenBounds().size.width, Device::current().statusBarHeight);
        out += "StatusBarNotice " + strip.toString() + " \"" + notice + "\"\n";
    }
    const auto& entries = screen.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (!e.shown) {
            i = e.subtreeEnd - 1;
            continue;
        }
        out += std::string(size_t(2 * e.depth), ' ') + describe(*e.view, e.frame) + "\n";
    }
    return out;
}

std::shared_ptr<View> Driver::find(const std::string& what) {
    Screen screen;
    const Entry* target = chooseTarget(screen, what).target;
    return target ? target->view : nullptr;
}

Driver::TapResult Driver::tap(const std::string& what) {
    Screen screen;
    const TapChoice choice = chooseTarget(screen, what);
    if (!choice.ambiguous.empty())
        return {false, "\"" + what + "\" names " + std::to_string(choice.ambiguous.size()) +
                           " views that take a tap: " + describeAll(choice.ambiguous) +
                           "; tap one by its @outlet or #tag"};
    const Entry* target = choice.target;
    if (!target) return {false, "nothing matches \"" + what + "\""};
    std::string name = describe(*target->view, target->frame);
    if (!target->visible) return {false, name + " is hidden"};

    const Landing landing = landingOf(*target);
    if (!landing.reaches) {
        std::string top = landing.hit ? describe(*landing.hit) : "nothing";
        return {false, "blocked: the touch at the centre of " + name + " goes to " + top};
    }
    const Point center = target->frame.center();
    touchDown(center);
    touchUp(center);
    settle();
    TapResult result{true, "tapped " + name};
    if (!choice.passedOver.empty()) result.note = "\"" + what + "\" also names " + describeAll(choice.passedOver);
    return result;
}

bool Driver::touchDown(Point windowPoint) {
    const auto& alerts = Application::shared().visibleAlerts();
    if (alerts.empty()) {
        auto window = Application::shared().keyWindow();
        return window && window->touchDown(windowPoint);
    }
    auto hit = hitTestAt(windowPoint);
    if (!hit) return false;
    alertTouch_ = hit;
    hit->touchesBegan({Touch{windowPoint, hit}});
    return true;
}

bool Driver::touchMove(Point windowPoint) {
    if (auto view = alertTouch_.lock()) {
        view->touchesMoved({Touch{windowPoint, view}});
        return true;
    }
    auto window = Application::shared().keyWindow();
    return window && window->touchMove(windowPoint);
}

bool Driver::touchUp(Point windowPoint) {
    if (auto view = std::exchange(alertTouch_, {}).lock()) {
        view->touchesEnded({Touch{windowPoint, view}});
        return true;
    }
    auto window = Application::shared().keyWindow();
    return window && window->touchUp(windowPoint);
}

bool Driver::pinch(Point windowPoint, double scale) {
    std::shared_ptr<View> view = hitTestAt(windowPoint);
    while (view && !std::dynamic_pointer_cast<MapView>(view)) view = view->superview();
    auto map = std::static_pointer_cast<MapView>(view);
    if (!map) return false;
    map->pinchBy(scale, map->convertPointFrom(windowPoint, nullptr));
    settle();
    return true;
}

std::shared_ptr<MapView> Driver::mapOnScreen() {
    Screen screen;
    const auto& entries = screen.entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (auto map = std::dynamic_pointer_cast<MapView>(it->view); map && it->shown) return map;
    return nullptr;
}

bool Driver::type(const std::string& text) {
    auto responder = Responder::currentFirstResponder();
    if (!responder) return false;
    responder->insertText(text);
    settle();
    return true;
}

bool Driver::deleteBackward() {
    auto responder = Responder::currentFirstResponder();
    if (!responder) return false;
    responder->deleteBackward();
    settle();
    return true;
}

void Driver::shake() {
    Application::shared().sendMotion(MotionType::Shake);
    settle();
}

void Driver::wait(double seconds) {
    RunLoop::main().runFor(seconds);
    settle();
}

void Driver::background() {
    Application::shared().enterBackground();
    settle();
}

void Driver::foreground() {
    Application::shared().enterForeground();
    settle();
}

void Driver::openFromNotification(std::shared_ptr<LocalNotification> notification) {
    Application::shared().enterForeground(std::move(notification));
    settle();
}

void Driver::notifyLocal(const Value& json) {
    auto notification = make<LocalNotification>();
    const Value* userInfo = json.find("userInfo");
    notification->setUserInfo(userInfo ? *userInfo : json);
    notification->setAlertBody(json["alertBody"].asString());
    Application::shared().receiveLocalNotification(notification);
    settle();
}

void Driver::notifyRemote(const Value& json) {
    Application::shared().receiveRemoteNotification(json);
    settle();
}

bool Driver::openURL(const std::string& url, const std::string& sourceApplication) {
    bool handled = Application::shared().openURLFromOtherApp(url, sourceApplication);
    settle();
    return handled;
}

bool Driver::alert(const std::string& buttonTitle) {
    const auto& alerts = Application::shared().visibleAlerts();
    if (alerts.empty()) return false;
    auto button = buttonTitled(alerts.back(), buttonTitle);
    if (!button) return false;
    Point center = button->convertRectTo(button->bounds(), nullptr).center();
    touchDown(center);
    touchUp(center);
    settle();
    return true;
}

Driver::TapResult Driver::pick(const std::string& row) {
    const auto& alerts = Application::shared().visibleAlerts();
    auto picker = alerts.empty() ? nullptr : std::dynamic_pointer_cast<ActionSheetStringPicker>(alerts.back());
    if (!picker) return {false, "no picker is open"};
    if (row == "cancel") {
        bool tapped = alert(ActionSheetStringPicker::cancelTitle);
        return {tapped, tapped ? "cancelled" : "the picker has no cancel button"};
    }
    const auto& rows = picker->rows();
    auto found = std::find(rows.begin(), rows.end(), row);
    int index = int(found - rows.begin());
    if (found == rows.end()) {
        char* end = nullptr;
        long number = std::strtol(row.c_str(), &end, 10);
        bool isIndex = !row.empty() && !*end && number >= 0 && number < long(rows.size());
        if (!isIndex) return {false, "the picker has no row \"" + row + "\""};
        index = int(number);
    }
    picker->pickerView()->selectRow(index, true);
    settle();
    if (!alert(ActionSheetStringPicker::doneTitle)) return {false, "the picker has no done button"};
    return {true, "picked \"" + rows[size_t(index)] + "\""};
}

void Driver::quit() {
    Application::shared().terminate();
    quit_ = true;
    settle();
}

void Driver::setNetwork(net::NetworkStatus status) {
    net::Reachability::setDeviceStatus(status);
    settle();
}

bool Driver::setCarrier(const std::string& code) {
    // The names the phone shows for the mainland carriers' network codes.
    static const std::map<std::string, std::string> kCarrierNames{
        {"46000", "中国移动"}, {"46002", "中国移动"}, {"46004", "中国移动"}, {"46007", "中国移动"},
        {"46008", "中国移动"}, {"46001", "中国联通"}, {"46006", "中国联通"}, {"46009", "中国联通"},
        {"46003", "中国电信"}, {"46005", "中国电信"}, {"46011", "中国电信"},
    };
    if (code == "none") {
        services::Telephony::clearProvider();
    } else {
        bool digits = std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || code.size() < 5 || code.size() > 6) return false;
        auto name = kCarrierNames.find(code);
        services::Telephony::setProvider(code.substr(0, 3), code.substr(3),
                                         name == kCarrierNames.end() ? "" : name->second);
    }
    settle();
    return true;
}

bool Driver::shot(const std::string& path) {
    auto window = Application::shared().keyWindow();
    if (!window) return false;
    return render::Renderer().writePNG(*window, path);
}

// ---- Console -------------------------------------------------------------------

void Driver::registerCommand(const std::string& name, Command command) { commands_[name] = std::move(command); }

void Driver::registerBuiltInCommands() {
    auto done = [](bool ok, const std::string& error) { return ok ? std::string("ok") : "error: " + error; };
    registerCommand("screen", [this](const std::string&) {
        std::string text = screenText();
        if (!text.empty()) text.pop_back();
        return text;
    });
    // Says what else the text named, when it named several views.
    registerCommand("tap", [this, done](const std::string& what) {
        auto result = tap(what);
        if (result.ok && !result.note.empty()) return "ok: " + result.message + " (" + result.note + ")";
        return done(result.ok, result.message);
    });
    // "\n" typed as two characters is the return key, which a console line cannot hold.
    registerCommand("type", [this, done](const std::string& args) {
        return done(type(text::replaceAll(args, "\\n", "\n")), "nothing has the keyboard");
    });
    registerCommand("shake", [this](const std::string&) {
        shake();
        return "ok";
    });
    registerCommand("wait", [this, done](const std::string& args) {
        char* end = nullptr;
        double seconds = std::strtod(args.c_str(), &end);
        bool valid = !args.empty() && !*end && seconds >= 0;
        if (valid) wait(seconds);
        return done(valid, "wait needs a number of seconds");
    });
    registerCommand("background", [this](const std::string&) {
        background();
        return "ok";
    });
    registerCommand("foreground", [this](const std::string&) {
        foreground();
        return "ok";
    });
    registerCommand("notify", [this, done](const std::string& args) {
        auto space = args.find(' ');
        std::string kind = args.substr(0, space);
        if (kind != "local" && kind != "remote") return done(false, "notify local JSON or notify remote JSON");
        std::string error;
        auto json = Value::parseJSON(space == std::string::npos ? "" : args.substr(space + 1), &error);
        if (!json) return done(false, "invalid JSON: " + error);
        if (kind == "local")
            notifyLocal(*json);
        else
            notifyRemote(*json);
        return done(true, "");
    });
    registerCommand("url", [this, done](const std::string& url) {
        return done(openURL(url), "the application did not handle " + url);
    });
    registerCommand("alert", [this, done](const std::string& title) {
        return done(alert(title), "no alert button \"" + title + "\"");
    });
    // The picker sheet on top: a row by its text or index, then 完成; or "cancel".
    registerCommand("pick", [this, done](const std::string& row) {
        auto result = pick(row);
        return done(result.ok, result.message);
    });
    // The device's position: where it is from now on, services on or off, or a failure.
    registerCommand("location", [done](const std::string& args) {
        if (args == "on" || args == "off") {
            LocationSource::setServicesEnabled(args == "on");
            return done(true, "");
        }
        if (args == "fail") {
            LocationSource::deliverFailure({LocationError::LocationUnknown, "no position for now"});
            return done(true, "");
        }
        const auto position = parseCoordinate(args);
        if (position) LocationSource::moveDevice(*position);
        return done(bool(position), "location LAT LNG, on, off or fail");
    });
    // What the user said to the listening speech dialog ("" when nothing was understood),
    // or the dialog cancelled.
    registerCommand("voice", [done](const std::string& args) {
        const bool heard = args == "cancel" ? services::SpeechRecognizer::deliverCancel()
                                            : services::SpeechRecognizer::deliverResult(args);
        return done(heard, "nothing is listening");
    });
    // The camera picker on screen takes the photo of a file, turned as the camera held
    // it (up when not said), or is cancelled.
    registerCommand("camera", [done](const std::string& args) {
        if (args == "cancel") return done(services::ImagePickerController::deliverCancel(), "no camera on screen");
        static const std::map<std::string, ImageOrientation> kOrientations{
            {"up", ImageOrientation::Up},
            {"down", ImageOrientation::Down},
            {"left", ImageOrientation::Left},
            {"right", ImageOrientation::Right},
        };
        std::string path = args;
        ImageOrientation orientation = ImageOrientation::Up;
        if (auto space = args.rfind(' '); space != std::string::npos) {
            if (auto named = kOrientations.find(args.substr(space + 1)); named != kOrientations.end()) {
                orientation = named->second;
                path = text::trim(args.substr(0, space), " \t");
            }
        }
        if (path.empty()) return done(false, "camera FILE [up|down|left|right] or camera cancel");
        auto photo = services::ImagePickerController::photoFromFile(path, orientation);
        if (!photo) return done(false, "no PNG or JPEG image in " + path);
        return done(services::ImagePickerController::deliverPhoto(photo), "no camera on screen");
    });
    // What the device has: `device camera|mail|sms on|off` (a mail account for mail).
    registerCommand("device", [done](const std::string& args) {
        const auto space = args.find(' ');
        const std::string what = args.substr(0, space);
        const std::string state = space == std::string::npos ? "" : args.substr(space + 1);
        if ((state != "on" && state != "off") || (what != "camera" && what != "mail" && what != "sms"))
            return done(false, "device camera|mail|sms on|off");
        if (what == "camera") services::ImagePickerController::setCameraAvailable(state == "on");
        else if (what == "mail") services::MailComposeViewController::setCanSendMail(state == "on");
        else services::MessageComposeViewController::setCanSendText(state == "on");
        return done(true, "");
    });
    // The URLs the application opened (a call, a store page), oldest first, one a line.
    registerCommand("urls", [](const std::string&) {
        std::string out;
        for (const auto& url : Application::shared().openedURLs()) out += (out.empty() ? "" : "\n") + url;
        return out.empty() ? std::string("(none)") : out;
    });
    registerCommand("shot", [this, done](const std::string& path) {
        return done(!path.empty() && shot(path), path.empty() ? "shot needs a file name" : "could not write " + path);
    });
    // The map on screen: its region, annotations and overlays; a drag of the finger by
    // DX DY points from its middle; a pinch to zoom level N (or by +N / -N levels).
    registerCommand("map", [this](const std::string&) {
        auto map = mapOnScreen();
        return map ? map->describeMap() : "error: no map on screen";
    });
    registerCommand("drag", [this, done](const std::string& args) {
        double dx = 0, dy = 0;
        char extra = 0;
        if (std::sscanf(args.c_str(), "%lf %lf %c", &dx, &dy, &extra) != 2) return done(false, "drag DX DY");
        auto map = mapOnScreen();
        if (!map) return done(false, "no map on screen");
        const Point start = map->convertPointTo(map->bounds().center(), nullptr);
        auto hit = hitTestAt(start);
        if (!hit || !hit->isDescendantOf(map.get()))
            return done(false, "the touch at the map's middle goes to " + (hit ? describe(*hit) : "nothing"));
        // In steps, as a finger moves.
        constexpr int kSteps = 8;
        touchDown(start);
        for (int i = 1; i <= kSteps; ++i) touchMove({start.x + dx * i / kSteps, start.y + dy * i / kSteps});
        touchUp({start.x + dx, start.y + dy});
        settle();
        const std::string description = map->describeMap();
        return description.substr(0, description.find('\n'));
    });
    registerCommand("zoom", [this, done](const std::string& args) {
        char* end = nullptr;
        const double level = std::strtod(args.c_str(), &end);
        if (args.empty() || *end || !std::isfinite(level)) return done(false, "zoom N, zoom +N or zoom -N");
        auto map = mapOnScreen();
        if (!map) return done(false, "no map on screen");
        const bool relative = args[0] == '+' || args[0] == '-';
        const double target = relative ? map->zoomLevel() + level : level;
        pinch(map->convertPointTo(map->bounds().center(), nullptr), std::exp2(target - map->zoomLevel()));
        const std::string description = map->describeMap();
        return description.substr(0, description.find('\n'));
    });
    registerCommand("quit", [this](const std::string&) {
        quit();
        return "ok";
    });
    registerCommand("network", [this, done](const std::string& kind) {
        static const std::map<std::string, net::NetworkStatus> kStatuses{
            {"wifi", net::NetworkStatus::ReachableViaWiFi},
            {"cellular", net::NetworkStatus::ReachableViaWWAN},
            {"none", net::NetworkStatus::NotReachable},
        };
        auto status = kStatuses.find(kind);
        if (status != kStatuses.end()) setNetwork(status->second);
        return done(status != kStatuses.end(), "network wifi, network cellular or network none");
    });
    registerCommand("carrier", [this, done](const std::string& code) {
        return done(setCarrier(code), "carrier needs a code like 46001, or none");
    });
}

std::optional<std::string> Driver::runCommand(const std::string& line) {
    std::string trimmed = text::trim(line, " \t\r");
    if (trimmed.empty() || trimmed[0] == '#') return std::nullopt;
    auto space = trimmed.find(' ');
    std::string name = trimmed.substr(0, space);
    std::string args = space == std::string::npos ? "" : text::trim(trimmed.substr(space + 1), " \t");
    auto command = commands_.find(name);
    std::string result;
    if (command != commands_.end()) {
        result = command->second(args);
    } else if (auto offered = ConsoleCommands::run(name, args)) {
        result = std::move(*offered);
    } else {
        return "error: unknown command " + name;
    }
    settle();
    return result;
}

void Driver::runConsole(std::istream& in, std::ostream& out) {
    std::string line;
    while (!quit_ && std::getline(in, line)) {
        // Time is virtual, but the network is not: a typed session sees the answers
        // of what it started (map tiles and pictures decoded too) before it goes on, as a rider who
        // looks again would.
        RunLoop::main().runUntil(
            [] {
                return !net::HttpEngine::anyInFlight() && !TileLoader::anyBusy() &&
                       !services::ImageDownloader::anyBusy() && !services::ImagePickerController::anyBusy();
            },
            kConsoleNetworkPatience);
        if (auto result = runCommand(line)) out << *result << '\n' << std::flush;
    }
}

}  // namespace kit
