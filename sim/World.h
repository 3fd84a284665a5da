#pragma once
// Everything the handlers answer from: the city, the simulator's clock, the
// versions of the static data sets and of single lines, and the few values tests
// steer (the store's version, the feedback replies). Shared by the request threads, hence the lock.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/City.h"

namespace sim {

class World {
public:
    explicit World(uint64_t seed);
    explicit World(City city);

    const City& city() const { return city_; }

    // Seconds since 1970: the pinned time, else the time source's.
    double now() const;
    void setNow(double t);  // pins
    void unpin();
    // Where the unpinned time comes from: the system clock unless set (nullptr sets
    // it back). Tests give it the application's virtual clock, so both ends of a
    // request live at the same time. Called on the request threads; kept by reset().
    void setTimeSource(std::function<double()> source);

    // The static data sets that carry a version ("tm"): "cities", "lines" (all
    // lines of a city), "line" (one line's directions and stations), "track".
    static const std::vector<std::string>& datasets();
    int64_t version(std::string_view dataset) const;  // 0 for an unknown data set
    int64_t bumpVersion(std::string_view dataset);    // the new version, 0 when unknown
    // The data version of one line of city(): the "line" data set's, raised by every
    // change of that line alone, so that changing one line leaves the copies of the
    // others current.
    int64_t lineVersion(const Line& line) const;
    int64_t changeLine(const Line& line);  // the line's new version

    // The version the application store offers; empty: the store knows no release.
    std::string storeVersion() const;
    void setStoreVersion(std::string version);
    int feedbackReplies() const;
    void setFeedbackReplies(int count);

    // Back to the state after construction.
    void reset();

private:
    const City city_;
    mutable std::mutex mutex_;
    std::optional<double> pinned_;
    std::function<double()> timeSource_;
    std::map<std::string, int64_t, std::less<>> versions_;
    std::map<const Line*, int64_t> lineChanges_;
    std::string storeVersion_;
    int feedbackReplies_ = 0;
};

}  // namespace sim
