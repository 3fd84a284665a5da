#pragma once
// The dictionary of Values: string keys, each at most once, in insertion order (so
// written JSON is stable). Include Value.h, which completes the Value its entries hold.

#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace kit {

class Value;

class Dictionary {
public:
    using Entry = std::pair<std::string, Value>;
    Dictionary() = default;
    Dictionary(std::initializer_list<Entry> entries);

    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    void set(std::string key, Value value);  // replaces in place or appends
    bool remove(std::string_view key);
    size_t size() const;
    bool empty() const;
    void reserve(size_t n);
    std::vector<std::string> keys() const;
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;
    bool operator==(const Dictionary& other) const;  // same keys and values, any order

    // Appends without checking for a duplicate key (the JSON reader's fast path).
    void appendUnchecked(std::string key, Value value);
    // The same, constructing key and value where they are stored.
    template <class... ValueArgs>
    void emplaceUnchecked(std::string_view key, ValueArgs&&... valueArgs);

private:
    std::vector<Entry> entries_;
};

template <class... ValueArgs>
void Dictionary::emplaceUnchecked(std::string_view key, ValueArgs&&... valueArgs) {
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                          std::forward_as_tuple(std::forward<ValueArgs>(valueArgs)...));
}

}  // namespace kit
