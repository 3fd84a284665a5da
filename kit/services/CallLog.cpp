#include "kit/services/CallLog.h"

#include <mutex>

namespace kit::services {

namespace {

struct State {
    std::mutex mutex;
    bool recording = false;
    std::vector<std::string> entries;
};

State& state() {
    static State s;
    return s;
}

bool isRecording() {
    std::lock_guard lock(state().mutex);
    return state().recording;
}

}  // namespace

void CallLog::record(std::string entry) {
    std::lock_guard lock(state().mutex);
    if (state().recording) state().entries.push_back(std::move(entry));
}

void CallLog::record(std::string_view call, std::initializer_list<std::string_view> arguments) {
    if (!isRecording()) return;  // spares building the text
    std::string entry(call);
    entry += '(';
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        if (it != arguments.begin()) entry += ", ";
        entry += *it;
    }
    entry += ')';
    record(std::move(entry));
}

std::vector<std::string> CallLog::entries() {
    std::lock_guard lock(state().mutex);
    return state().entries;
}

void CallLog::resetForTests() {
    std::lock_guard lock(state().mutex);
    state().entries.clear();
    state().recording = true;
}

}  // namespace kit::services
