#pragma once
// The report platform and the reverse geocoder.
//
// "/postAlarmContent" keeps each report's form fields. "/postAlarmPic" takes the
// photos of reports in chunks, as a resumable upload protocol does: per MD5 it holds
// the bytes received so far and takes a chunk only when it starts where they end, has
// the length it claims and the right check value; every answer names the offset it
// wants next (the bytes it holds). A photo whose bytes are all there is checked against
// its MD5 and starts again from 0 on a mismatch; a complete photo takes nothing more.
// "/maps/api/geocode/json" turns a position inside a city into an address.
//
// Control paths:
//   GET  /_sim/reports      the reports received, oldest first
//   GET  /_sim/photos       every photo: md5, total_size, held, complete, md5ok,
//                           completions (how often it became complete: never above 1)
//   POST /_sim/photofault   {"answer": "smaller"|"missing"|"stall"|"oscillate"|
//                           "onebyte"|"normal", "by": 4096, "times": 1}: the next
//                           answers (times, -1 for all) name an offset `by` bytes short
//                           of the truth, none, the same offset without taking the
//                           chunk, the chunk's end from 0 and 0 from anywhere else, or
//                           one byte past the chunk's start

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/foundation/Value.h"
#include "sim/Routes.h"

namespace sim {

class ReportPlatform {
public:
    // Oscillate: a chunk from 0 is answered with its end, any other with 0, so the
    // upload swings between the first two chunks; OneByte: every answer is one byte past
    // the chunk's start. Neither takes the chunk.
    enum class Answer { Normal, Smaller, Missing, Stall, Oscillate, OneByte };

    struct Photo {
        std::string md5;
        int64_t totalSize = 0;
        std::string bytes;
        bool complete = false;
        int completions = 0;
        int restarts = 0;  // MD5 mismatches that sent the upload back to 0
    };

    Reply postAlarmContent(const Call& call);
    Reply postAlarmPic(const Call& call);

    std::vector<kit::Value> reports() const;
    std::vector<Photo> photos() const;
    kit::Value photosValue() const;
    // times: how many answers; -1 for every one until set otherwise.
    void setAnswer(Answer answer, int64_t by = 0, int times = 1);
    void reset();

private:
    mutable std::mutex mutex_;
    std::vector<kit::Value> reports_;
    std::vector<Photo> photos_;
    Answer answer_ = Answer::Normal;
    int64_t answerBy_ = 0;
    int answerTimes_ = 0;
};

void installReportOperations(Routes& routes, Routes& control, const std::shared_ptr<ReportPlatform>& platform);

}  // namespace sim
