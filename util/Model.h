#pragma once
// The model convention: a model class M is default-constructed with every field at its
// default and made from JSON by `static std::shared_ptr<M> initWithDict(const kit::Value&)`,
// which keeps the defaults unless the value is a dictionary.

#include <concepts>
#include <memory>
#include <vector>

#include "kit/foundation/Value.h"

template <class M>
concept DictModel = std::default_initializable<M> && requires(const kit::Value& value) {
    { M::initWithDict(value) } -> std::convertible_to<std::shared_ptr<M>>;
};

// One model per element of an array, in order; an element that is not a dictionary
// gives an all-default model rather than a gap. Anything but an array gives none.
template <DictModel M>
std::vector<std::shared_ptr<M>> buildUpWithValue(const kit::Value& value) {
    std::vector<std::shared_ptr<M>> models;
    if (!value.isArray()) return models;
    models.reserve(value.size());
    for (const kit::Value& element : value.asArray()) models.push_back(M::initWithDict(element));
    return models;
}
