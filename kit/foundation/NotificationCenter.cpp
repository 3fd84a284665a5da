/*
 * Keeps observers as shared entries in one list guarded by a mutex. Adding, removing and posting
 * take the lock only to edit or scan the list. A post copies the matching entries out and calls
 * their handlers after releasing the lock, and a removal marks each entry it drops, so a copy that
 * a running post already holds skips it.
 */
#include "kit/foundation/NotificationCenter.h"

#include <algorithm>

namespace kit {

namespace {

template <class Entries, class Pred>
void removeWhere(Entries& entries, Pred pred) {
    std::erase_if(entries, [&](const auto& e) {
        if (!pred(*e)) return false;
        e->removed = true;  // a post under way skips it
        return true;
    });
}

}  // namespace

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never deleted, so the center stays usable while statics are destroyed at exit.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

void NotificationCenter::addObserver(std::weak_ptr<const void> owner, std::string name, Handler handler,
                                     const void* sender) {
    // The owner's address is the key that removeObserver matches, so an owner is removed by the
    // raw pointer of that same object.
    const void* key = owner.lock().get();
    if (!key) return;  // an owner that is already gone would never be called
    auto entry = std::make_shared<Entry>();
    entry->owner = std::move(owner);
    entry->ownerKey = key;
    entry->name = std::move(name);
    entry->sender = sender;
    entry->handler = std::move(handler);
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
}

void NotificationCenter::removeObserver(const void* owner) {
    std::lock_guard lock(mutex_);
    removeWhere(entries_, [&](const Entry& e) { return e.ownerKey == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    std::lock_guard lock(mutex_);
    removeWhere(entries_, [&](const Entry& e) { return e.ownerKey == owner && e.name == name; });
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<Entry>> receivers;
    {
        std::lock_guard lock(mutex_);
        // Entries whose owners are destroyed are dropped on every post, which is where the list
        // sheds them.
        removeWhere(entries_, [](const Entry& e) { return e.owner.expired(); });
        for (const auto& e : entries_)
            if (e->name == notification.name && (!e->sender || e->sender == notification.sender))
                receivers.push_back(e);
    }
    // Handlers run unlocked: they may add or remove observers and post again.
    for (const auto& e : receivers) {
        if (e->removed) continue;
        auto owner = e->owner.lock();  // keeps the owner alive while it handles the post
        if (owner) e->handler(notification);
    }
}

void NotificationCenter::post(std::string name, std::any object, Value userInfo, const void* sender) {
    post(Notification{std::move(name), std::move(object), sender, std::move(userInfo)});
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return std::count_if(entries_.begin(), entries_.end(), [&](const std::shared_ptr<Entry>& e) {
        // Entries of destroyed owners can stay listed until the next post prunes them; they are
        // not counted.
        return e->name == name && !e->owner.expired();
    });
}

void NotificationCenter::reset() {
    std::lock_guard lock(mutex_);
    removeWhere(entries_, [](const Entry&) { return true; });
}

}  // namespace kit
