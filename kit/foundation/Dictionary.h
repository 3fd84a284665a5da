#pragma once
// The dictionary of Values: string keys, each at most once, in insertion order (so
// written JSON is stable). Include Value.h, which completes the Value its entries hold.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "kit/foundation/DictionaryKey.h"
#include "kit/foundation/DocumentArena.h"

namespace kit {

class Value;

class Dictionary {
public:
    using Entry = std::pair<DictionaryKey, Value>;
    using Entries = std::vector<Entry, detail::NodeAllocator<Entry>>;
    Dictionary() = default;
    Dictionary(std::initializer_list<Entry> entries);
    // A dictionary moved or copied out of a parsed document takes storage and keys of
    // its own.
    Dictionary(const Dictionary&) = default;
    Dictionary(Dictionary&& other);
    Dictionary& operator=(const Dictionary&) = default;
    Dictionary& operator=(Dictionary&& other);
    // The strict reader's: a dictionary whose entries are stored in its document.
    explicit Dictionary(detail::DocumentArena* arena);
    // The document that stores the entries; nullptr for storage of the dictionary's own.
    detail::DocumentArena* arena() const { return entries_.get_allocator().arena; }

    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    void set(DictionaryKey key, Value value);  // replaces in place or appends
    bool remove(std::string_view key);
    size_t size() const;
    bool empty() const;
    void reserve(size_t n);
    std::vector<std::string> keys() const;
    Entries::const_iterator begin() const;
    Entries::const_iterator end() const;
    bool operator==(const Dictionary& other) const;  // same keys and values, any order

    // The JSON readers' path: append every member without looking for its key, then
    // call mergeRepeatedKeys() once. Checking each key as it comes, as set() does,
    // would cost time quadratic in the number of keys.
    void appendUnchecked(DictionaryKey key, Value value);
    // The same, constructing key and value where they are stored; the key's text stays
    // where it is (see DictionaryKey::Borrowing).
    template <class... ValueArgs>
    void emplaceUnchecked(std::string_view borrowedKey, ValueArgs&&... valueArgs);
    // Leaves each repeated key once, where it first occurred, with the value it was
    // given last: what set() for each member in turn would have left. Linear time.
    void mergeRepeatedKeys();

    // The keys this thread's dictionaries have looked at, so far, to find a key or to
    // tell repeated keys (one per entry that goes into an index): the work a test
    // counts to see that reading n keys takes time linear in n.
    static uint64_t keysExamined();

private:
    // Moves the other's entries to the end of these, copying keys that are views of
    // its document's texts.
    void takeEntries(Dictionary& other);

    Entries entries_;
};

template <class... ValueArgs>
[[gnu::always_inline]] inline void Dictionary::emplaceUnchecked(std::string_view borrowedKey, ValueArgs&&... valueArgs) {
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(DictionaryKey::Borrowing{}, borrowedKey),
                          std::forward_as_tuple(std::forward<ValueArgs>(valueArgs)...));
}

}  // namespace kit
