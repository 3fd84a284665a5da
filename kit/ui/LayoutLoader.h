#pragma once
// Builds a view tree from a layout file, <resources>/layouts/<name>.json: each node
// names its class, frame, properties, outlet name and control actions, and holds its
// subviews. Classes come from a registry each view class joins from its own source
// file (see LayoutClass), and the application extends with its own views.
// Mistakes in a file (unknown class, property or action) are reported on stderr with
// the layout and the node's path, and the rest of the tree is still built.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "kit/foundation/Value.h"

namespace kit {

class LayoutProperties;
class View;
class ViewController;

class LayoutLoader {
public:
    // Makes the view for a node; the loader then applies frame, name, tag, properties,
    // actions and subviews. Class-specific node keys ("style", "buttonType") are read here.
    using Factory = std::function<std::shared_ptr<View>(const Value& node)>;
    // Adds the properties of the class the factory makes: its registerLayoutProperties.
    using PropertiesHook = void (*)(LayoutProperties&);

    // nullptr when the file is missing or unreadable. Actions resolve through
    // owner->actionNamed(); owner may be null for layouts without actions.
    static std::shared_ptr<View> load(const std::string& name, ViewController* owner);
    // The same from an already parsed tree; name is used in reports only.
    static std::shared_ptr<View> build(const Value& root, const std::string& name, ViewController* owner);

    static void registerClass(const std::string& className, Factory factory, PropertiesHook properties);
    // The properties are those of the class the factory returns a pointer to.
    template <class MakeView>
    static void registerClass(const std::string& className, MakeView factory) {
        using T = typename std::invoke_result_t<MakeView&, const Value&>::element_type;
        registerClass(className, Factory(std::move(factory)), &T::registerLayoutProperties);
    }
    static bool isClassRegistered(const std::string& className);
    // Forgets the parsed files (tests that rewrite a layout).
    static void clearCache();
};

}  // namespace kit
