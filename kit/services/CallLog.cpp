/*
 * Keeps the record in one function-local state made on first use and guarded by a single mutex.
 * Every read and write of the flag and the entries takes that lock, entries hands back a copy, and
 * recording starts only with resetForTests.
 */
#include "kit/services/CallLog.h"

#include <mutex>

namespace kit::services {

namespace {

struct CallLogState {
    std::mutex mutex;
    bool recording = false;
    std::vector<std::string> entries;
};

CallLogState& callLogState() {
    static CallLogState s;
    return s;
}

bool isRecording() {
    std::lock_guard lock(callLogState().mutex);
    return callLogState().recording;
}

}  // namespace

void CallLog::record(std::string entry) {
    std::lock_guard lock(callLogState().mutex);
    if (callLogState().recording) callLogState().entries.push_back(std::move(entry));
}

void CallLog::record(std::string_view call, std::initializer_list<std::string_view> arguments) {
    if (!isRecording()) return;  // spares building the text
    std::string entry(call);
    entry += '(';
    // Arguments are joined with ", ": ("Statistics.startWithAppKey", {"key"}) gives
    // "Statistics.startWithAppKey(key)", and no arguments give "call()".
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        if (it != arguments.begin()) entry += ", ";
        entry += *it;
    }
    entry += ')';
    // The flag is checked again under the lock here.
    record(std::move(entry));
}

std::vector<std::string> CallLog::entries() {
    std::lock_guard lock(callLogState().mutex);
    return callLogState().entries;
}

void CallLog::resetForTests() {
    std::lock_guard lock(callLogState().mutex);
    callLogState().entries.clear();
    callLogState().recording = true;
}

}  // namespace kit::services
