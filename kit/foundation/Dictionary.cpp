#include "kit/foundation/Dictionary.h"

#include <algorithm>

#include "kit/foundation/Value.h"

namespace kit {

Dictionary::Dictionary(std::initializer_list<Entry> entries) {
    entries_.reserve(entries.size());
    for (const auto& [key, value] : entries) set(key, value);
}

const Value* Dictionary::find(std::string_view key) const {
    for (const auto& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

Value* Dictionary::find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).find(key)); }

void Dictionary::set(std::string key, Value value) {
    if (Value* existing = find(key)) *existing = std::move(value);
    else entries_.emplace_back(std::move(key), std::move(value));
}

bool Dictionary::remove(std::string_view key) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

size_t Dictionary::size() const { return entries_.size(); }

bool Dictionary::empty() const { return entries_.empty(); }

void Dictionary::reserve(size_t n) { entries_.reserve(n); }

std::vector<Dictionary::Entry>::const_iterator Dictionary::begin() const { return entries_.begin(); }

std::vector<Dictionary::Entry>::const_iterator Dictionary::end() const { return entries_.end(); }

std::vector<std::string> Dictionary::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
}

bool Dictionary::operator==(const Dictionary& other) const {
    if (size() != other.size()) return false;
    return std::all_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        const Value* theirs = other.find(e.first);
        return theirs && *theirs == e.second;
    });
}

void Dictionary::appendUnchecked(std::string key, Value value) { entries_.emplace_back(std::move(key), std::move(value)); }

}  // namespace kit
