#pragma once
// Makes a view class known to layout files under a name. A class registers itself with
// a static object in its own source file, so adding a class touches its files only:
//     const LayoutClass<Switch> layoutClass("Switch");
// or, for a class whose node carries keys of its own ("style"), with a factory.
// The library holding such classes is linked whole (see CMakeLists.txt): the linker
// would otherwise drop the object file of a class that no code names, and with it the
// registration that a layout file needs.

#include <functional>
#include <memory>
#include <string>

#include "kit/foundation/Object.h"
#include "kit/ui/LayoutLoader.h"

namespace kit {

template <class T>
class LayoutClass {
public:
    explicit LayoutClass(const std::string& name) {
        LayoutLoader::registerClass(name, [](const Value&) { return make<T>(); });
    }
    LayoutClass(const std::string& name, std::function<std::shared_ptr<T>(const Value& node)> factory) {
        LayoutLoader::registerClass(name, std::move(factory));
    }
};

}  // namespace kit
