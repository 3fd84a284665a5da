#pragma once
// Named notifications within the process. Observers belong to an owner object and
// go away with it: a notification posted after the owner is gone reaches nobody, and
// nothing keeps the owner alive. Delivery is synchronous on the posting thread.

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/foundation/Value.h"

namespace kit {

struct Notification {
    std::string name;
    std::any object;             // what the poster sends along (a text, a number, a model...)
    const void* sender = nullptr;  // identity of the posting object, for filtered observers
    Value userInfo;

    // Convenience readers of object.
    const Value* valueObject() const { return std::any_cast<Value>(&object); }
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // sender == nullptr: any sender.
    void addObserver(std::weak_ptr<const void> owner, std::string name, Handler handler,
                     const void* sender = nullptr);
    template <class T>
    void addObserver(const std::shared_ptr<T>& owner, std::string name, void (T::*method)(const Notification&),
                     const void* sender = nullptr) {
        std::weak_ptr<T> weak = owner;
        addObserver(std::weak_ptr<const void>(owner), std::move(name),
                    [weak, method](const Notification& n) {
                        if (auto strong = weak.lock()) ((*strong).*method)(n);
                    },
                    sender);
    }
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const std::string& name);

    void post(const Notification& notification);
    void post(std::string name, std::any object = {}, Value userInfo = {}, const void* sender = nullptr);

    size_t observerCount(const std::string& name) const;  // live observers only
    void reset();

private:
    struct Entry {
        std::weak_ptr<const void> owner;
        const void* ownerKey;
        std::string name;
        const void* sender;
        Handler handler;
        // A post delivers to the observers registered when it began; one removed
        // meanwhile is skipped through this flag.
        std::atomic<bool> removed{false};
    };
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace kit
