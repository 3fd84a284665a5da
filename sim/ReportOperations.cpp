/*
 * Serves report forms and chunked photo uploads, plus a reverse geocoder that makes up addresses
 * inside known cities. All platform state sits behind one mutex. postAlarmPic finds the photo by
 * MD5 and appends a chunk only where it fits exactly at the held end. Once every byte is there it
 * checks the MD5, and each answer names the offset it wants next; setAnswer can distort that
 * answer for a counted number of replies.
 */
#include "sim/ReportOperations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kit/foundation/Crypto.h"
#include "sim/City.h"

namespace sim {

namespace {

using kit::Value;

// A photo larger than this is refused: the platform keeps the bytes in memory.
constexpr int64_t kMaxReportPhotoBytes = 64 * 1024 * 1024;
// Largest chunk postAlarmPic takes in one request; a bigger one is refused and the held offset is
// answered again.
constexpr int64_t kMaxChunkBytes = 64 * 1024;
// How far from a city's centre the geocoder still finds an address, in degrees.
constexpr double kCityReach = 0.35;

// Only 32 lowercase hex digits pass, so an uppercase digest is refused as a bad parameter.
bool isMd5(const std::string& text) {
    return text.size() == 32 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

Reply ReportPlatform::postAlarmContent(const Call& call) {
    // Description and phone are the only required fields; the other listed fields are copied as
    // the call gives them.
    if (call.param("description").empty() || call.param("phone").empty())
        return envelopeFailure(kBadParameters, "参数错误");
    Value report = Value::dictionary();
    for (const char* field : {"description", "time", "line", "location", "name", "phone", "pic", "posmaptype", "lat",
                              "lng", "citycode", "mapType"})
        report.set(field, Value(call.param(field)));
    std::lock_guard lock(mutex_);
    // Ids count from 1 in arrival order: the id is one past the count before the push and equals
    // the size returned below.
    report.set("id", Value(int64_t(reports_.size() + 1)));
    reports_.push_back(report);
    return envelope(Value::dictionary({{"id", Value(int64_t(reports_.size()))}}));
}

Reply ReportPlatform::postAlarmPic(const Call& call) {
    const std::string md5 = call.param("md5");
    const auto total = call.wholeNumber("total_size");
    const auto offset = call.wholeNumber("offset");
    const auto size = call.wholeNumber("size");
    const auto check = call.wholeNumber("xor");
    const Upload* part = call.upload("content");
    // Every numeric field must parse, and total_size must lie in 1..kMaxReportPhotoBytes; offset,
    // size and xor are checked against the held state further down.
    if (!isMd5(md5) || !total || *total <= 0 || *total > kMaxReportPhotoBytes || !offset || !size || !check || !part)
        return envelopeFailure(kBadParameters, "参数错误");

    std::lock_guard lock(mutex_);
    auto photo = std::find_if(photos_.begin(), photos_.end(), [&](const Photo& p) { return p.md5 == md5; });
    // The first chunk for an MD5 creates its entry, which fixes the total size for every later
    // chunk.
    if (photo == photos_.end()) {
        photos_.push_back({md5, *total, {}, false, 0, 0});
        photo = photos_.end() - 1;
    }
    if (photo->totalSize != *total) return envelopeFailure(kBadParameters, "total_size 与已收到的不一致");

    const int64_t held = int64_t(photo->bytes.size());
    // Stall, Oscillate and OneByte refuse the chunk while their count lasts; Smaller and Missing
    // still take it and distort only the answer.
    const bool misleads = answerTimes_ != 0 && (answer_ == Answer::Stall || answer_ == Answer::Oscillate ||
                                                 answer_ == Answer::OneByte);
    // A chunk is taken only at exactly the held length. Its size must be 1..kMaxChunkBytes and
    // match its bytes, it must not run past the total, and xor must equal partCheckValue of its
    // bytes. Anything else is ignored and the answer repeats the held offset.
    const bool takes = !photo->complete && !misleads && *offset == held && *size > 0 &&
                       *size <= kMaxChunkBytes && *size == int64_t(part->data.size()) &&
                       held + *size <= photo->totalSize && *check == partCheckValue(part->data);
    if (takes) {
        photo->bytes += part->data;
        if (int64_t(photo->bytes.size()) == photo->totalSize) {
            if (kit::md5Hex(photo->bytes) == photo->md5) {
                photo->complete = true;
                ++photo->completions;
            } else {
                // Damage the check value missed: the whole photo goes again.
                photo->bytes.clear();
                ++photo->restarts;
            }
        }
    }

    // Normally the answer names the held length, which is the offset of the next chunk the
    // platform would take.
    int64_t wanted = int64_t(photo->bytes.size());
    Value data = Value::dictionary();
    Answer answer = answerTimes_ != 0 ? answer_ : Answer::Normal;
    // Every answer uses up one count, whether its chunk was taken or not; a count of -1 never
    // reaches 0 and lasts until setAnswer or reset.
    if (answerTimes_ > 0 && --answerTimes_ == 0) answer_ = Answer::Normal;
    // Example: with 8192 bytes held and by 4096, the answer is 4096; a resend from there is
    // refused because it does not start at the held end.
    if (answer == Answer::Smaller) wanted = std::max<int64_t>(0, wanted - answerBy_);
    // Example: a chunk at offset 0 of size 65536 in a 100000-byte photo answers 65536; a chunk at
    // any other offset answers 0.
    if (answer == Answer::Oscillate) wanted = *offset == 0 ? std::min(*size, photo->totalSize) : 0;
    // Example: a chunk at offset 65536 answers 65537, capped at the total size.
    if (answer == Answer::OneByte) wanted = std::min(*offset + 1, photo->totalSize);
    if (answer != Answer::Missing) data.set("offset", Value(wanted));
    return envelope(std::move(data));
}

std::vector<Value> ReportPlatform::reports() const {
    std::lock_guard lock(mutex_);
    return reports_;
}

std::vector<ReportPlatform::Photo> ReportPlatform::photos() const {
    std::lock_guard lock(mutex_);
    return photos_;
}

Value ReportPlatform::photosValue() const {
    Value list = Value::array();
    // Iterates the copy that photos() returns, so each complete photo's MD5 is recomputed outside
    // the lock; md5ok is false for an incomplete photo.
    for (const Photo& photo : photos()) {
        list.append(Value::dictionary({{"md5", Value(photo.md5)},
                                       {"total_size", Value(photo.totalSize)},
                                       {"held", Value(int64_t(photo.bytes.size()))},
                                       {"complete", Value(photo.complete)},
                                       {"md5ok", Value(photo.complete && kit::md5Hex(photo.bytes) == photo.md5)},
                                       {"completions", Value(int64_t(photo.completions))},
                                       {"restarts", Value(int64_t(photo.restarts))}}));
    }
    return list;
}

void ReportPlatform::setAnswer(Answer answer, int64_t by, int times) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
    // A negative by counts as 0, and choosing Normal ends any answer count at once.
    answerBy_ = std::max<int64_t>(0, by);
    answerTimes_ = answer == Answer::Normal ? 0 : times;
}

void ReportPlatform::reset() {
    // Drops every report and photo, so report ids start again at 1 and any MD5 can be uploaded
    // afresh.
    std::lock_guard lock(mutex_);
    reports_.clear();
    photos_.clear();
    answer_ = Answer::Normal;
    answerBy_ = 0;
    answerTimes_ = 0;
}

namespace {

// The districts of a city, by the quarter of it a position lies in.
constexpr const char* kDistricts[] = {"福田区", "罗湖区", "南山区", "宝安区"};

Reply geocode(const Call& call, const City& city) {
    double lat = 0, lng = 0;
    char extra = 0;
    const std::string latlng = call.param("latlng");
    // The trailing %c turns any text after the two numbers into a third conversion, so
    // "22.5,114.1x" is rejected along with non-numeric or infinite input.
    if (std::sscanf(latlng.c_str(), "%lf,%lf%c", &lat, &lng, &extra) != 2 || !std::isfinite(lat) ||
        !std::isfinite(lng))
        return json(Value::dictionary({{"status", Value("INVALID_REQUEST")}, {"results", Value::array()}}));
    const CityInfo& nearest = city.nearestCity({lat, lng});
    // A position more than kCityReach degrees from the nearest city's centre, in either
    // coordinate, finds no address.
    if (std::abs(lat - nearest.center.lat) > kCityReach || std::abs(lng - nearest.center.lng) > kCityReach)
        return json(Value::dictionary({{"status", Value("ZERO_RESULTS")}, {"results", Value::array()}}));

    // Quarter index is north-east 0, north-west 1, south-east 2, south-west 3, in kDistricts
    // order; a position on a centre line counts as north or east.
    const int quarter = (lat >= nearest.center.lat ? 0 : 2) + (lng >= nearest.center.lng ? 0 : 1);
    const std::string cityName = nearest.name + "市";
    const std::string district = kDistricts[quarter];
    // The street number is 1 to 9, taken from the latitude's thousandths: lat 22.543 gives 22543 %
    // 9 = 7, so street 8.
    const std::string street = "第" + std::to_string(1 + int(std::abs(lat * 1000)) % 9) + "大道";
    auto component = [](const std::string& name, std::initializer_list<const char*> types) {
        Value list = Value::array();
        for (const char* type : types) list.append(Value(type));
        return Value::dictionary({{"long_name", Value(name)}, {"short_name", Value(name)}, {"types", list}});
    };
    Value components = Value::array();
    components.append(component(street, {"route"}));
    components.append(component(district, {"sublocality", "political"}));
    components.append(component(cityName, {"locality", "political"}));
    components.append(component("广东省", {"administrative_area_level_1", "political"}));
    components.append(component("中国", {"country", "political"}));
    Value result = Value::dictionary({{"formatted_address", Value("中国广东省" + cityName + district + street)},
                                      {"address_components", components}});
    Value results = Value::array();
    results.append(result);
    return json(Value::dictionary({{"status", Value("OK")}, {"results", results}}));
}

}  // namespace

void installReportOperations(Routes& routes, Routes& control, const std::shared_ptr<ReportPlatform>& platform) {
    routes.add("/postAlarmContent", [platform](const Call& call, World&) { return platform->postAlarmContent(call); });
    routes.add("/postAlarmPic", [platform](const Call& call, World&) { return platform->postAlarmPic(call); });
    routes.add("/maps/api/geocode/json", [](const Call& call, World& world) { return geocode(call, world.city()); });

    control.add("/_sim/reports", [platform](const Call&, World&) {
        Value list = Value::array();
        for (const Value& report : platform->reports()) list.append(report);
        return json(list);
    });
    control.add("/_sim/photos", [platform](const Call&, World&) { return json(platform->photosValue()); });
    control.add("/_sim/photofault", [platform](const Call& call, World&) {
        auto body = Value::parseJSON(call.body.empty() ? "{}" : call.body);
        if (!body || !body->isDictionary())
            return json(Value::dictionary({{"error", Value("a JSON object is needed")}}), 400);
        static const std::pair<const char*, ReportPlatform::Answer> kAnswers[] = {
            {"normal", ReportPlatform::Answer::Normal},
            {"smaller", ReportPlatform::Answer::Smaller},
            {"missing", ReportPlatform::Answer::Missing},
            {"stall", ReportPlatform::Answer::Stall},
            {"oscillate", ReportPlatform::Answer::Oscillate},
            {"onebyte", ReportPlatform::Answer::OneByte},
        };
        const Value* name = body->find("answer");
        for (const auto& [text, answer] : kAnswers) {
            // The answer must match a listed name exactly; a missing or non-string answer falls
            // through to the 400.
            if (!name || !name->isString() || name->asString() != text) continue;
            const Value* by = body->find("by");
            const Value* times = body->find("times");
            // by defaults to 0 and times to 1, so a bare answer affects only the next upload
            // response.
            platform->setAnswer(answer, by && by->isNumber() ? by->asInt64() : 0,
                                times && times->isNumber() ? int(times->asInt64()) : 1);
            return json(Value::dictionary({{"ok", Value(true)}}));
        }
        return json(Value::dictionary({{"error", Value("answer: normal, smaller, missing or stall")}}), 400);
    });
}

}  // namespace sim
