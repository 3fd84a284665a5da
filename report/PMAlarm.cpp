/*
 * Converts an incident report between its dictionary form and a PMAlarm, and builds the photo
 * field sent with it. initWithDict reads each key with a default and hands the "images" array to
 * PMImage::buildUpWithValue. dictionaryValue writes the numbers as decimal text and each photo as
 * its own dictionary form, and picField joins each photo's MD5 and size.
 */
#include "report/PMAlarm.h"

#include "kit/foundation/Text.h"
#include "util/DictionaryHelpers.h"
#include "util/Model.h"

using kit::Value;

std::shared_ptr<PMAlarm> PMAlarm::initWithDict(const Value& dict) {
    auto alarm = std::make_shared<PMAlarm>();
    // A non-dictionary still gives a non-null report, so callers always get a value.
    if (!dict.isDictionary()) return alarm;
    alarm->key = getLongLongValueValueForKey(dict, "carid", 0);
    alarm->name = textValueForKey(dict, "name", "");
    alarm->coordinate = {getDoubleValueForKey(dict, "lat", 0), getDoubleValueForKey(dict, "lng", 0)};
    alarm->phone = textValueForKey(dict, "phone", "");
    alarm->content = textValueForKey(dict, "content", "");
    alarm->line_name = textValueForKey(dict, "line_name", "");
    alarm->address = textValueForKey(dict, "address", "");
    alarm->date = getIntValueForKey(dict, "date", 0);
    // "images" is read only when it is present and an array; otherwise the list stays empty.
    if (const Value* images = dict.find("images"); images && images->isArray())
        alarm->images = PMImage::buildUpWithValue(*images);
    return alarm;
}

std::vector<std::shared_ptr<PMAlarm>> PMAlarm::buildUpWithValue(const Value& value) {
    return ::buildUpWithValue<PMAlarm>(value);
}

Value PMAlarm::dictionaryValue() const {
    Value images = Value::array();
    for (const auto& image : this->images)
        if (image) images.append(image->dictionaryValue());
    // "%f" gives six decimals: a latitude of 22.5 is sent as "22.500000".
    return Value::dictionary({{"key", Value(std::to_string(key))},
                              {"date", Value(std::to_string(date))},
                              {"lat", Value(kit::text::format("%f", coordinate.latitude))},
                              {"lng", Value(kit::text::format("%f", coordinate.longitude))},
                              {"name", Value(name)},
                              {"phone", Value(phone)},
                              {"content", Value(content)},
                              {"line_name", Value(line_name)},
                              {"address", Value(address)},
                              {"images", std::move(images)}});
}

std::string PMAlarm::picField() const {
    std::string pic;
    for (const auto& image : images) {
        if (!image) continue;
        // The separator goes only between entries: photos with MD5 "aa…" of 100 bytes and "bb…" of
        // 200 bytes give "aa…_100;bb…_200", and no photos give "".
        if (!pic.empty()) pic += ";";
        pic += image->md5() + "_" + std::to_string(image->size());
    }
    return pic;
}
