/*
 * Converts queued upload photos between PMImage and dictionaries, and keeps the queue as an array
 * in the settings store under kLocalKey. localData reads that array back through buildUpWithValue,
 * and saveToLocal writes each non-null record's dictionaryValue before synchronizing.
 */
#include "report/PMImage.h"

#include "kit/foundation/UserDefaults.h"
#include "util/DictionaryHelpers.h"
#include "util/Model.h"

using kit::Value;

std::shared_ptr<PMImage> PMImage::initWithDict(const Value& dict) {
    auto image = std::make_shared<PMImage>();
    // A non-dictionary gives a non-null record with every field at its default.
    if (!dict.isDictionary()) return image;
    image->offset_ = getLongLongValueValueForKey(dict, "offset", 0);
    image->path_ = textValueForKey(dict, "path", "");
    image->md5_ = textValueForKey(dict, "md5", "");
    image->size_ = getLongLongValueValueForKey(dict, "size", 0);
    image->restarts_ = getLongLongValueValueForKey(dict, "restarts", 0);
    return image;
}

std::vector<std::shared_ptr<PMImage>> PMImage::buildUpWithValue(const Value& value) {
    return ::buildUpWithValue<PMImage>(value);
}

Value PMImage::dictionaryValue() const {
    Value record = Value::dictionary({{"offset", Value(std::to_string(offset_))},
                                      {"size", Value(std::to_string(size_))},
                                      {"path", Value(path_)},
                                      {"md5", Value(md5_)}});
    // Records that never restarted keep the four-key form, and reading one back gives 0 through
    // the default.
    if (restarts_ != 0) record.set("restarts", Value(std::to_string(restarts_)));
    return record;
}

std::vector<std::shared_ptr<PMImage>> PMImage::localData() {
    std::optional<Value> saved = kit::UserDefaults::standard().objectForKey(kLocalKey);
    // A missing or malformed entry counts as an empty queue, not a failure.
    if (!saved || !saved->isArray()) return {};
    return buildUpWithValue(*saved);
}

void PMImage::saveToLocal(const std::vector<std::shared_ptr<PMImage>>& images) {
    Value list = Value::array();
    for (const auto& image : images)
        if (image) list.append(image->dictionaryValue());
    auto& defaults = kit::UserDefaults::standard();
    defaults.setObject(std::move(list), kLocalKey);
    // synchronize follows setObject so that the whole new queue is written before this returns.
    defaults.synchronize();
}
