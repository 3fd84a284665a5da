#include "kit/foundation/Dictionary.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "kit/foundation/KeyFingerprint.h"
#include "kit/foundation/Value.h"

namespace kit {

namespace {

// Objects up to kFingerprintedKeys look for repeats without an index: a fingerprint bit
// per key clears most keys without comparing them with the others, and a key whose bit
// is taken is compared with the few before it. Larger objects, and those with a real
// repeat, build an index.
using json::kFingerprintedKeys;
using json::keyFingerprint;

thread_local uint64_t examined = 0;

}  // namespace

uint64_t Dictionary::keysExamined() { return examined; }

Dictionary::Dictionary(std::initializer_list<Entry> entries) {
    entries_.reserve(entries.size());
    for (const auto& [key, value] : entries) set(key, value);
}

// Between two heap dictionaries the entries' storage changes hands; from one in a
// document, the entries move one by one into new storage, and keys that are views of
// the document's texts are copied, since the document may go before this dictionary.
Dictionary::Dictionary(Dictionary&& other) {
    if (other.arena()) takeEntries(other);
    else entries_ = std::move(other.entries_);
}

Dictionary& Dictionary::operator=(Dictionary&& other) {
    if (this == &other) return *this;
    if (other.arena() || arena()) {
        entries_.clear();
        takeEntries(other);
    } else {
        entries_ = std::move(other.entries_);
    }
    return *this;
}

void Dictionary::takeEntries(Dictionary& other) {
    entries_.reserve(entries_.size() + other.entries_.size());
    for (Entry& e : other.entries_) {
        if (other.arena()) entries_.emplace_back(DictionaryKey(e.first.view()), std::move(e.second));
        else entries_.emplace_back(std::move(e));
    }
    other.entries_.clear();
}

Dictionary::Dictionary(detail::DocumentArena* arena) : entries_(detail::NodeAllocator<Entry>(arena)) {}

const Value* Dictionary::find(std::string_view key) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
    const bool found = it != entries_.end();
    examined += uint64_t(it - entries_.begin()) + (found ? 1 : 0);
    return found ? &it->second : nullptr;
}

Value* Dictionary::find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).find(key)); }

void Dictionary::set(DictionaryKey key, Value value) {
    if (Value* existing = find(key)) *existing = std::move(value);
    else entries_.emplace_back(std::move(key), std::move(value));
}

bool Dictionary::remove(std::string_view key) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
    examined += uint64_t(it - entries_.begin()) + (it != entries_.end() ? 1 : 0);
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

size_t Dictionary::size() const { return entries_.size(); }

bool Dictionary::empty() const { return entries_.empty(); }

void Dictionary::reserve(size_t n) { entries_.reserve(n); }

Dictionary::Entries::const_iterator Dictionary::begin() const { return entries_.begin(); }

Dictionary::Entries::const_iterator Dictionary::end() const { return entries_.end(); }

std::vector<std::string> Dictionary::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.first.str());
    return out;
}

bool Dictionary::operator==(const Dictionary& other) const {
    if (size() != other.size()) return false;
    return std::all_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        const Value* theirs = other.find(e.first);
        return theirs && *theirs == e.second;
    });
}

void Dictionary::appendUnchecked(DictionaryKey key, Value value) { entries_.emplace_back(std::move(key), std::move(value)); }

void Dictionary::mergeRepeatedKeys() {
    const size_t count = entries_.size();
    if (count < 2) return;
    if (count <= kFingerprintedKeys) {
        bool repeated = false;
        uint64_t seen = 0;
        for (size_t i = 0; i < count && !repeated; ++i) {
            uint64_t bit = keyFingerprint(entries_[i].first);
            if (seen & bit) {
                repeated = std::any_of(entries_.begin(), entries_.begin() + ptrdiff_t(i),
                                       [&](const Entry& e) { return e.first == entries_[i].first; });
                examined += i;
            }
            seen |= bit;
        }
        if (!repeated) return;
    }
    // The views point into keys that stay where they are until the index is dropped:
    // only values move while it is in use.
    std::unordered_map<std::string_view, size_t> firstAt;
    firstAt.reserve(count);
    std::vector<bool> dropped(count);
    bool anyDropped = false;
    examined += count;
    for (size_t i = 0; i < count; ++i) {
        auto [at, inserted] = firstAt.try_emplace(entries_[i].first.view(), i);
        if (inserted) continue;
        entries_[at->second].second = std::move(entries_[i].second);
        dropped[i] = anyDropped = true;
    }
    firstAt.clear();
    if (!anyDropped) return;
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        if (dropped[i]) continue;
        if (kept != i) entries_[kept] = std::move(entries_[i]);
        ++kept;
    }
    entries_.erase(entries_.begin() + ptrdiff_t(kept), entries_.end());
}

}  // namespace kit
