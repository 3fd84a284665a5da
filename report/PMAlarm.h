#pragma once
// The incident report a rider sends: what happened, how to reach the rider, the bus
// line, when and where, and the photos that go with it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Value.h"
#include "kit/location/Location.h"
#include "report/PMImage.h"

class PMAlarm {
public:
    // "carid" (into key), "name", "lat", "lng", "phone", "content", "line_name",
    // "address", "date" and "images" (an array of photo records); anything but a
    // dictionary gives a report with every field at its default.
    static std::shared_ptr<PMAlarm> initWithDict(const kit::Value& dict);
    static std::vector<std::shared_ptr<PMAlarm>> buildUpWithValue(const kit::Value& value);
    // "key" and "date" as "%d", "lat" and "lng" as "%f", the texts, and "images" as the
    // records' dictionary forms.
    kit::Value dictionaryValue() const;

    // The photos as the platform's "pic" field: "md5_size" of each, joined by ";".
    std::string picField() const;

    int64_t key = 0;
    std::string name;
    std::string phone;
    std::string content;
    std::string line_name;
    std::string address;
    // Seconds since 1970.
    int64_t date = 0;
    kit::Coordinate2D coordinate;
    std::vector<std::shared_ptr<PMImage>> images;
};
