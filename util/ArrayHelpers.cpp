/*
 * All sorting goes through one stable comparator that tries each key in order, so single-key and
 * multi-key sorts share it; element access checks type and bounds before indexing.
 */
#include "util/ArrayHelpers.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "util/DictionaryHelpers.h"

namespace {

struct SortKey {
    std::string key;
    bool ascending;
};

void sortByKeys(kit::Array& array, const std::vector<SortKey>& keys) {
    std::stable_sort(array.begin(), array.end(), [&keys](const kit::Value& a, const kit::Value& b) {
        for (const SortKey& k : keys) {
            int order = a[k.key].compare(b[k.key]);
            // The first key whose values differ decides; e.g. price descending then name ascending
            // puts price 9 before price 5, and orders two price-5 items by name.
            if (order != 0) return k.ascending ? order < 0 : order > 0;
        }
        // When all keys are equal, false keeps the strict ordering that stable_sort needs, and the
        // original order stays.
        return false;
    });
}

}  // namespace

const kit::Value* objectAtTheIndex(const kit::Value& array, size_t index) {
    return array.isArray() && index < array.size() ? &array.asArray()[index] : nullptr;
}

const kit::Value* firstObject(const kit::Value& array) { return objectAtTheIndex(array, 0); }

kit::Array sortedArrayUsingDescriptorWithKey(const kit::Array& array, std::string_view key, bool ascending) {
    kit::Array sorted = array;
    sortUsingSortDescriptorWithKey(sorted, key, ascending);
    return sorted;
}

void sortUsingSortDescriptorWithKeys(kit::Array& array, const kit::Value& entries) {
    std::vector<SortKey> keys;
    if (entries.isArray()) {
        for (const kit::Value& entry : entries.asArray()) {
            // Non-dictionary and empty entries are skipped; a missing or null flag means
            // ascending.
            if (!entry.isDictionary() || entry.asDictionary().empty()) continue;
            // A one-entry dictionary; should a caller pass more, the last key counts.
            const std::string_view key = std::prev(entry.asDictionary().end())->first;
            keys.push_back({std::string(key), getBoolValueForKey(entry, key, true)});
        }
    }
    if (!keys.empty()) sortByKeys(array, keys);
}

void sortUsingSortDescriptorWithKey(kit::Array& array, std::string_view key, bool ascending) {
    sortByKeys(array, {{std::string(key), ascending}});
}
