#pragma once
// Bounds-safe access to arrays of JSON values and sorting of dictionaries by keys.

#include <string_view>

#include "kit/foundation/Value.h"

// The element, or nullptr when the receiver is not an array or the index is past the end.
const kit::Value* objectAtTheIndex(const kit::Value& array, size_t index);
const kit::Value* firstObject(const kit::Value& array);

// Elements are ordered by their values under the key, compared as kit::Value::compare
// does (numbers numerically, texts by code points; a missing key sorts first). Sorts are
// stable, so equal elements keep their order.
kit::Array sortedArrayUsingDescriptorWithKey(const kit::Array& array, std::string_view key, bool ascending);
// entries: an array of one-entry dictionaries {key: ascending flag}; the first decides,
// the later ones break ties. An empty list leaves the order as it is.
void sortUsingSortDescriptorWithKeys(kit::Array& array, const kit::Value& entries);
void sortUsingSortDescriptorWithKey(kit::Array& array, std::string_view key, bool ascending);
