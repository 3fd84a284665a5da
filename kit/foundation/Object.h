#pragma once
// Base of every reference-counted kit and application object: views, controllers,
// services. Objects are created with kit::make<T>(...) so that didInit() runs once a
// shared_ptr exists and the object can hand out weak pointers to itself (observers,
// timers, action targets). Their constructors are not public, so std::make_shared or
// a stack object, which would skip didInit(), does not compile.

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <utility>

// Placed first in the body of every reference-counted class, whose constructors are then
// protected (private where nothing may derive): lets kit::make, and the factories of
// classes that are no kit::Object (Timer, Reachability), reach them.
#define KIT_OBJECT friend struct ::kit::detail::Access

namespace kit {

namespace detail {

// The one place that calls the non-public constructors of KIT_OBJECT classes.
struct Access {
    template <class T, class... Args>
    static void construct(T* at, Args&&... args) {
        ::new (static_cast<void*>(at)) T(std::forward<Args>(args)...);
    }
};

// Allocator for std::allocate_shared that builds the object through Access, so the
// object and its reference counts still share one allocation.
template <class T>
struct Constructor {
    using value_type = T;
    Constructor() = default;
    template <class U>
    Constructor(const Constructor<U>&) {}
    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) { Access::construct(at, std::forward<Args>(args)...); }
    template <class U>
    void destroy(U* p) { p->~U(); }
    template <class U>
    bool operator==(const Constructor<U>&) const { return true; }
};

// A shared object built through its non-public constructor (kit::make, Timer, Reachability).
template <class T, class... Args>
std::shared_ptr<T> makeShared(Args&&... args) {
    return std::allocate_shared<T>(Constructor<T>(), std::forward<Args>(args)...);
}

}  // namespace detail

class Object : public std::enable_shared_from_this<Object> {
    KIT_OBJECT;

public:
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

protected:
    Object() = default;
};

template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
    auto p = detail::makeShared<T>(std::forward<Args>(args)...);
    p->didInit();
    return p;
}

// Class name of a type without namespace, for comparisons with Object::className().
std::string demangledClassName(const char* mangled);
template <class T>
std::string classNameOf() { return demangledClassName(typeid(T).name()); }

}  // namespace kit
