#pragma once
// Base of every reference-counted kit and application object: views, controllers,
// services. Objects are created with kit::make<T>(...) so that didInit() runs once a
// shared_ptr exists and the object can hand out weak pointers to itself (observers,
// timers, action targets).

#include <memory>
#include <string>

namespace kit {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Called by kit::make right after construction; overrides call the base first.
    virtual void didInit() {}

    // The dynamic class name without namespace ("HomeViewController", "View").
    // Requests are tagged with it and screens are recognised by it.
    std::string className() const;

    template <class T = Object>
    std::shared_ptr<T> self() { return std::static_pointer_cast<T>(shared_from_this()); }
    template <class T = Object>
    std::weak_ptr<T> weakSelf() { return std::static_pointer_cast<T>(shared_from_this()); }
};

template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
    auto p = std::make_shared<T>(std::forward<Args>(args)...);
    p->didInit();
    return p;
}

// Class name of a type without namespace, for comparisons with Object::className().
std::string demangledClassName(const char* mangled);
template <class T>
std::string classNameOf() { return demangledClassName(typeid(T).name()); }

}  // namespace kit
