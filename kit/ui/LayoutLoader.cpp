/*
 * Turns layout files into view trees. load reads <resources>/layouts/<name>.json once, keeps the
 * parsed tree by path, and hands it to a Builder that walks it node by node. Each node's class is
 * looked up in a registry of factories and property hooks, then the view gets its frame, name,
 * tag, properties and actions before its subviews are built the same way. Mistakes are printed
 * with a slash-separated node path and the node is still built, falling back to a plain View for
 * an unknown class.
 */
#include "kit/ui/LayoutLoader.h"

#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

#include "kit/foundation/Bundle.h"
#include "kit/ui/Control.h"
#include "kit/ui/LayoutProperties.h"
#include "kit/ui/LayoutValues.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/ViewController.h"

namespace kit {

namespace {

// ---- Classes -------------------------------------------------------------------

class RegisteredClass {
public:
    RegisteredClass(LayoutLoader::Factory factory, LayoutLoader::PropertiesHook hook)
        : factory_(std::move(factory)), hook_(hook) {}

    std::shared_ptr<View> make(const Value& node) const { return factory_(node); }
    // Gathered once, the first time they are needed.
    const LayoutProperties& properties() const {
        // Filled on first use; the member is mutable so this const accessor can cache it.
        if (!properties_) {
            properties_.emplace();
            hook_(*properties_);
        }
        return *properties_;
    }

private:
    LayoutLoader::Factory factory_;
    LayoutLoader::PropertiesHook hook_;
    mutable std::optional<LayoutProperties> properties_;
};

// Filled by the classes' static registrations before main runs, and by the
// application's own registrations at launch.
std::map<std::string, RegisteredClass>& registry() {
    // A function-local static is constructed on its first call, so static registrations in other
    // files find it ready whatever order they run in.
    static std::map<std::string, RegisteredClass> classes;
    return classes;
}

// What a node of an unknown class gets: a plain view with a view's properties.
const LayoutProperties& plainViewProperties() {
    static const LayoutProperties properties = [] {
        LayoutProperties p;
        View::registerLayoutProperties(p);
        return p;
    }();
    return properties;
}

// Whether some class has the property, to tell a misspelt name from a misplaced one.
bool isKnownProperty(const std::string& name) {
    // Gathers every registered class's properties; it runs only when a property was not found for
    // the node's own class.
    for (const auto& [className, registered] : registry())
        if (registered.properties().contains(name)) return true;
    return false;
}

std::map<std::string, Value>& parsedFiles() {
    // Keyed by full file path and kept until clearCache.
    static std::map<std::string, Value> files;
    return files;
}

// ---- Building ------------------------------------------------------------------

class Builder {
public:
    // Holds the layout name by reference, so a Builder lives only for one call of
    // LayoutLoader::build.
    Builder(const std::string& layout, ViewController* owner) : layout_(layout), owner_(owner) {}

    void report(const std::string& path, const std::string& message) const {
        std::cerr << "layout " << layout_ << ": " << path << ": " << message << '\n';
    }

    std::shared_ptr<View> build(const Value& node, const std::string& parentPath, size_t index) {
        // A node without a string "class" becomes a View.
        std::string className = node["class"].isString() ? node["class"].asString() : "View";
        // A root View named "main" gets "View@main"; its third subview, a Label named "title",
        // gets "View@main/2:Label@title".
        std::string path = parentPath.empty() ? className : parentPath + "/" + std::to_string(index) + ":" + className;
        if (node["name"].isString()) path += "@" + node["name"].asString();

        auto& classes = registry();
        auto found = classes.find(className);
        if (found == classes.end()) report(path, "unknown class \"" + className + "\"");
        // An unknown class still yields a plain View with View's properties, so its subviews are
        // built and attached.
        auto view = found != classes.end() ? found->second.make(node) : make<View>();
        const auto& properties = found != classes.end() ? found->second.properties() : plainViewProperties();

        if (const Value* frame = node.find("frame")) {
            // A bad frame is reported and the view keeps the frame its factory gave it.
            if (auto r = layout::rect(*frame))
                view->setFrame(*r);
            else
                report(path, "bad frame " + frame->toJSON());
        }
        if (node["name"].isString()) view->setName(node["name"].asString());
        // The file's number is narrowed to an int.
        if (node["tag"].isNumber()) view->setTag(int(node["tag"].asInt64()));
        for (const auto& [key, value] : node["properties"].asDictionary())
            applyProperty(*view, properties, key.str(), value, path);
        for (const auto& [event, action] : node["actions"].asDictionary()) wireAction(*view, event.str(), action, path);

        // A cell's own views live in its content view, as on the phone.
        auto* cell = dynamic_cast<TableViewCell*>(view.get());
        View& parent = cell ? *cell->contentView() : *view;
        const auto& subviews = node["subviews"].asArray();
        for (size_t i = 0; i < subviews.size(); ++i) parent.addSubview(build(subviews[i], path, i));
        return view;
    }

private:
    void applyProperty(View& view, const LayoutProperties& properties, const std::string& key, const Value& value,
                       const std::string& path) const {
        switch (properties.apply(view, key, value)) {
        case LayoutProperties::Outcome::Applied: return;
        case LayoutProperties::Outcome::BadValue:
            return report(path, "bad value " + value.toJSON() + " for \"" + key + "\"");
        case LayoutProperties::Outcome::NotThisClass:
            // A name no class knows is called unknown; one that another class has is called
            // misplaced on this view's class.
            if (!isKnownProperty(key)) return report(path, "unknown property \"" + key + "\"");
            return report(path, "property \"" + key + "\" does not apply to " + view.className());
        }
    }

    void wireAction(View& view, const std::string& event, const Value& action, const std::string& path) const {
        auto* control = dynamic_cast<Control*>(&view);
        if (!control) return report(path, "actions on " + view.className() + ", which is not a control");
        // 0 marks an unknown event name.
        unsigned events = controlEventNamed(event);
        if (!events) return report(path, "unknown control event \"" + event + "\"");
        std::function<void(Control&)> handler;
        // The action must be a string and an owner must exist to resolve it; otherwise handler
        // stays empty and the action is reported.
        if (owner_ && action.isString()) handler = owner_->actionNamed(action.asString());
        if (!handler) return report(path, "unresolved action " + action.toJSON());
        // The owner, held weakly, is the target.
        control->addTarget(owner_->weak_from_this(), std::move(handler), events);
    }

    const std::string& layout_;
    ViewController* owner_;
};

}  // namespace

std::shared_ptr<View> LayoutLoader::load(const std::string& name, ViewController* owner) {
    std::string path = Bundle::main().resourcePath() + "/layouts/" + name + ".json";
    auto& files = parsedFiles();
    auto cached = files.find(path);
    // Only the first load of a path reads the disk; later loads reuse the parsed tree, so a
    // rewritten file needs clearCache.
    if (cached == files.end()) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::cerr << "layout " << name << ": no file " << path << '\n';
            return nullptr;
        }
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::string error;
        auto parsed = Value::parseJSON(bytes.str(), &error);
        // Failures are not cached, so a later load tries the file again.
        if (!parsed || !parsed->isDictionary()) {
            std::cerr << "layout " << name << ": not a JSON object: " << error << '\n';
            return nullptr;
        }
        cached = files.emplace(path, std::move(*parsed)).first;
    }
    // Each load builds new views from the same parsed tree.
    return build(cached->second, name, owner);
}

std::shared_ptr<View> LayoutLoader::build(const Value& root, const std::string& name, ViewController* owner) {
    return Builder(name, owner).build(root, "", 0);
}

void LayoutLoader::registerClass(const std::string& className, Factory factory, PropertiesHook properties) {
    // Registering a name again replaces the earlier class, and its properties are gathered afresh.
    registry().insert_or_assign(className, RegisteredClass(std::move(factory), properties));
}

bool LayoutLoader::isClassRegistered(const std::string& className) { return registry().count(className) > 0; }

void LayoutLoader::clearCache() { parsedFiles().clear(); }

}  // namespace kit
