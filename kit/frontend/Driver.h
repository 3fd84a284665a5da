#pragma once
// Drives the running application as a rider would: reads the screen as text, taps
// what it shows, types, shakes, drags and pinches maps, lets time pass, sends it to
// the background and back, and delivers notifications and URLs. Tests and the console
// front end share it, and subsystems add console commands of their own. After every
// operation the run loop turns once without advancing the clock, so work the
// operation posted has run.

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/Geometry.h"
#include "kit/foundation/Value.h"
#include "kit/net/Reachability.h"

namespace kit {

class ApplicationDelegate;
class LocalNotification;
class MapView;
class View;

class Driver {
public:
    using DelegateFactory = std::function<std::shared_ptr<ApplicationDelegate>()>;
    // Gets the command's arguments (the rest of the line) and returns its result line.
    using Command = std::function<std::string(const std::string& args)>;

    struct TapResult {
        TapResult(bool ok, std::string message, std::string note = {})
            : ok(ok), message(std::move(message)), note(std::move(note)) {}
        bool ok = false;
        std::string message;  // what was tapped, or why nothing was
        std::string note;     // after a tap: the other views the text named, passed over
    };

    explicit Driver(DelegateFactory makeDelegate);

    // Makes the delegate and launches the application with it.
    void launch(Value launchOptions = {});

    // The key window's tree, then the visible alerts: one view a line, indented two
    // spaces per depth, as `Class (x, y, w, h) "text" #tag [state]` in window
    // coordinates; a line break in a text shows as \n. Hidden views and views an
    // opaque view fully covers are left out.
    std::string screenText();

    // `#1/2/9191` (a tag path: each step searches the descendants of the last), `@name`
    // (an outlet name) or a text: the view's text, else its accessibility label, else its
    // image's name. Of the views named, the one a tap reaches and that does something
    // with it (a control, a list's row) is touched at its centre, before a plain label of
    // the same text; when a text names several such views, nothing is touched and the
    // message names them. Without such a view, the front-most visible match is touched;
    // a tap that something else would receive is reported as blocked.
    TapResult tap(const std::string& what);
    // The view tap() would touch, or nullptr.
    std::shared_ptr<View> find(const std::string& what);
    // Raw touches in window coordinates, as the front ends deliver them: to the topmost
    // visible alert while one is up, else to the key window. False when nothing took it.
    bool touchDown(Point windowPoint);
    bool touchMove(Point windowPoint);
    bool touchUp(Point windowPoint);
    // A two-finger pinch at the window point (the mouse wheel in the window): the map
    // there zooms by the scale, keeping that point in place. False when no map is there.
    bool pinch(Point windowPoint, double scale);

    // Into the first responder; "\n" is the return key. False without a first responder.
    bool type(const std::string& text);
    // The delete key: the character before the caret. False without a first responder.
    bool deleteBackward();
    void shake();
    void wait(double seconds);
    void background();
    void foreground();
    // The rider clicked a notification shown outside the application: back from the
    // background, opened from it, which the application hears of on the way.
    void openFromNotification(std::shared_ptr<LocalNotification> notification);
    // userInfo: json["userInfo"] when present, else json; alert body: json["alertBody"].
    void notifyLocal(const Value& json);
    void notifyRemote(const Value& json);
    // As if another application opened the URL; returns whether the application handled it.
    bool openURL(const std::string& url, const std::string& sourceApplication = {});
    // Taps the button with that title on the topmost visible alert or action sheet.
    bool alert(const std::string& buttonTitle);
    // On the picker sheet on top: turns the wheel to the row (by its text, else by its
    // index from 0) and taps 完成, as a rider does; "cancel" taps 取消 instead.
    TapResult pick(const std::string& row);
    // What the screen shows now (the key window, the status bar, the visible alerts) as
    // a PNG at the device's scale; a relative path is taken from the current directory.
    // False without a key window or when the file cannot be written.
    bool shot(const std::string& path);
    // Terminates the application; the console stops reading.
    void quit();
    bool hasQuit() const { return quit_; }
    // The device's network; watchers hear the change before this returns.
    void setNetwork(net::NetworkStatus status);
    // The SIM card's provider from its code ("46001": country code 460, network code
    // 01), or "none" for no SIM card. False for anything else.
    bool setCarrier(const std::string& code);

    // Replaces a command of that name, built-in ones included.
    void registerCommand(const std::string& name, Command command);
    // One console line: its output without the final newline; nothing for blank lines
    // and comments; "error: unknown command NAME" for what nobody registered.
    std::optional<std::string> runCommand(const std::string& line);
    // Runs commands from in until its end or `quit`, writing each result on out.
    void runConsole(std::istream& in, std::ostream& out);

private:
    void registerBuiltInCommands();
    // Lets posted work run, without moving the clock.
    void settle();
    // The topmost map the rider sees, which the map commands work on.
    std::shared_ptr<MapView> mapOnScreen();

    DelegateFactory makeDelegate_;
    std::map<std::string, Command> commands_;
    std::weak_ptr<View> alertTouch_;  // the alert view a touch went down in
    bool quit_ = false;
};

}  // namespace kit
