/*
 * Reads a TZif file into ascending UTC transition times with the offset each begins, and finds the
 * offset at a moment by binary search; a fixed zone has only its initial offset.
 */
#include "sim/TimeZone.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace sim {

namespace {

// Big-endian read. 4-byte values are sign-extended so negative offsets and times before 1970 stay
// negative.
int64_t bigEndian(const std::string& data, size_t at, size_t bytes) {
    uint64_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v = (v << 8) | uint8_t(data[at + i]);
    if (bytes == 4) return int32_t(uint32_t(v));
    return int64_t(v);
}

}  // namespace

TimeZone TimeZone::fixed(int32_t offsetSeconds) {
    TimeZone zone;
    zone.initial_ = offsetSeconds;
    return zone;
}

std::optional<TimeZone> TimeZone::named(const std::string& name) {
    // Names with ".." or a leading slash are refused so the path stays under the zoneinfo
    // directory. A missing file reads as empty and fails the header check.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return std::nullopt;
    std::ifstream in("/usr/share/zoneinfo/" + name, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t kHeader = 44;
    if (data.size() < kHeader || data.compare(0, 4, "TZif") != 0) return std::nullopt;
    // Version 2 and later repeat the data with 64-bit times after the 32-bit block.
    size_t at = 0;
    size_t timeBytes = 4;
    auto counts = [&](size_t header) {
        std::vector<int64_t> c;
        for (size_t i = 0; i < 6; ++i) c.push_back(bigEndian(data, header + 20 + 4 * i, 4));
        return c;  // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
    };
    std::vector<int64_t> c = counts(0);
    if (data[4] >= '2') {
        // Size of the version-1 data block: 5 bytes per transition (time plus type index), 6 per
        // type, the abbreviation characters, 8 per leap record and one per indicator.
        size_t v1 = size_t(c[3] * 5 + c[4] * 6 + c[5] + c[2] * 8 + c[1] + c[0]);
        at = kHeader + v1;
        if (data.size() < at + kHeader || data.compare(at, 4, "TZif") != 0) return std::nullopt;
        c = counts(at);
        timeBytes = 8;
    }
    const size_t timecnt = size_t(c[3]), typecnt = size_t(c[4]);
    size_t times = at + kHeader, indexes = times + timecnt * timeBytes, types = indexes + timecnt;
    if (typecnt == 0 || data.size() < types + typecnt * 6) return std::nullopt;
    TimeZone zone;
    auto offsetOfType = [&](size_t type) { return int32_t(bigEndian(data, types + type * 6, 4)); };
    // Type 0 gives the offset before any transition; each 6-byte type record begins with its
    // 4-byte UTC offset.
    zone.initial_ = offsetOfType(0);
    for (size_t i = 0; i < timecnt; ++i) {
        size_t type = uint8_t(data[indexes + i]);
        if (type >= typecnt) return std::nullopt;
        zone.transitions_.push_back(bigEndian(data, times + i * timeBytes, timeBytes));
        zone.offsets_.push_back(offsetOfType(type));
    }
    return zone;
}

int32_t TimeZone::offsetAt(double utc) const {
    // upper_bound finds the first transition after t, so one exactly at t is in force. With
    // transitions 100 and 200, t = 200 gives offsets_[1] and t = 50 the initial offset.
    auto it = std::upper_bound(transitions_.begin(), transitions_.end(), int64_t(std::floor(utc)));
    if (it == transitions_.begin()) return initial_;
    return offsets_[size_t(it - transitions_.begin() - 1)];
}

}  // namespace sim
