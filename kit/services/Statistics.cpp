/*
 * Keeps the usage-statistics state behind one mutex: the online parameters and the timed events
 * still open. Plain events build a line and append it at once. Begin calls park a line under a key
 * made from the timer's kind, name and label or primary key. The matching end call stamps the end
 * time and duration onto that line and appends it. Log writes, parameter reads and the reset all
 * take the same lock, so each call sees and leaves the state whole.
 */
#include "kit/services/Statistics.h"

#include <fstream>
#include <map>
#include <mutex>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "kit/services/CallLog.h"

namespace kit::services {

namespace {

// A timer still running: its start on the Clock, and the line its begin call prepared.
struct TimedEvent {
    TimeInterval start;
    Value line;  // what the finished event writes, less its duration
};

struct StatisticsState {
    std::mutex mutex;
    Value onlineParams = Value::dictionary();
    std::map<std::string, TimedEvent> open;  // by kind, name and label or primary key
};

// Created on first use and shared by every call in this file; its mutex guards both members and
// the appends to the log.
StatisticsState& statisticsState() {
    static StatisticsState s;
    return s;
}

// The kind keeps label timers, primary-key timers and page views apart when they share a name,
// with newlines between the parts: beginEvent("load", "img") gives "label\nload\nimg", and page
// "home" gives "page\nhome\n".
std::string timedKey(std::string_view kind, std::string_view name, std::string_view id) {
    return std::string(kind) + '\n' + std::string(name) + '\n' + std::string(id);
}

// The fields that plain and timed event lines start with; a timed line's time is replaced when it
// ends.
Value eventLine(std::string_view name) {
    return Value::dictionary({{"time", Clock::currentTime()}, {"event", std::string(name)}});
}

// Callers hold the state's lock, which also keeps lines of concurrent callers whole.
void writeLine(const Value& line) {
    const std::string path = Statistics::logPath();
    // Nothing is written when the directory holding the log leads out of the sandbox.
    if (paths::leadsOutOfSandbox(paths::join(path, ".."))) return;
    // Opened in append mode for each line, so earlier lines stay and the file is created by the
    // first write.
    std::ofstream(path, std::ios::app) << line.toJSON() << '\n';
}

void begin(std::string key, Value line) {
    std::lock_guard lock(statisticsState().mutex);
    // A second begin with the same key replaces the open timer, so its clock restarts from this
    // call.
    statisticsState().open[std::move(key)] = {Clock::currentTime(), std::move(line)};
}

// An end without its begin has nothing to measure and is dropped.
void end(const std::string& key) {
    std::lock_guard lock(statisticsState().mutex);
    auto it = statisticsState().open.find(key);
    if (it == statisticsState().open.end()) return;
    Value line = std::move(it->second.line);
    // The time becomes the end time; a timer begun at 10 and ended at 12.5 is written with
    // duration 2.5.
    line.set("time", Clock::currentTime());
    line.set("duration", Clock::currentTime() - it->second.start);
    // Erased before writing, so a repeated end finds nothing and writes nothing.
    statisticsState().open.erase(it);
    writeLine(line);
}

void write(Value line) {
    std::lock_guard lock(statisticsState().mutex);
    writeLine(line);
}

void setOnlineParams(const Value& params) {
    std::lock_guard lock(statisticsState().mutex);
    // Anything but a dictionary is stored as an empty one, so lookups always run on a dictionary
    // and find nothing.
    statisticsState().onlineParams = params.isDictionary() ? params : Value::dictionary();
}

}  // namespace

void Statistics::startWithAppKey(std::string_view appKey) {
    CallLog::record("Statistics.startWithAppKey", {appKey});
}

void Statistics::updateOnlineConfig() {
    CallLog::record("Statistics.updateOnlineConfig", {});
    // Each run reloads from settings and replaces the previous set whole.
    setOnlineParams(Settings::shared().value("statistics.onlineParams"));
}

void Statistics::setOnlineParamsForTests(const Value& params) { setOnlineParams(params); }

std::string Statistics::getConfigParams(std::string_view key) {
    CallLog::record("Statistics.getConfigParams", {key});
    std::lock_guard lock(statisticsState().mutex);
    const Value* value = statisticsState().onlineParams.find(key);
    // Other kinds of value, such as dictionaries, give "" just as a missing key does.
    if (!value || !(value->isString() || value->isNumber())) return {};
    return value->description();
}

void Statistics::event(std::string_view name) {
    CallLog::record("Statistics.event", {name});
    write(eventLine(name));
}

void Statistics::event(std::string_view name, std::string_view label) {
    CallLog::record("Statistics.event", {name, label});
    Value line = eventLine(name);
    line.set("label", std::string(label));
    write(std::move(line));
}

void Statistics::event(std::string_view name, const Dictionary& attributes) {
    // Converted once, so the call log and the written line carry the same attributes.
    const Value attributesValue(attributes);
    CallLog::record("Statistics.event", {name, attributesValue.toJSON()});
    Value line = eventLine(name);
    line.set("attributes", attributesValue);
    write(std::move(line));
}

void Statistics::beginEvent(std::string_view name, std::string_view label) {
    CallLog::record("Statistics.beginEvent", {name, label});
    Value line = eventLine(name);
    line.set("label", std::string(label));
    begin(timedKey("label", name, label), std::move(line));
}

void Statistics::endEvent(std::string_view name, std::string_view label) {
    CallLog::record("Statistics.endEvent", {name, label});
    end(timedKey("label", name, label));
}

void Statistics::beginEvent(std::string_view name, std::string_view primaryKey,
                            const Dictionary& attributes) {
    const Value attributesValue(attributes);
    CallLog::record("Statistics.beginEvent", {name, primaryKey, attributesValue.toJSON()});
    Value line = eventLine(name);
    line.set("primaryKey", std::string(primaryKey));
    line.set("attributes", attributesValue);
    // The attributes wait with the line and are written only when endEventPrimaryKey ends this
    // timer.
    begin(timedKey("primaryKey", name, primaryKey), std::move(line));
}

void Statistics::endEventPrimaryKey(std::string_view name, std::string_view primaryKey) {
    CallLog::record("Statistics.endEventPrimaryKey", {name, primaryKey});
    end(timedKey("primaryKey", name, primaryKey));
}

void Statistics::beginLogPageView(std::string_view page) {
    CallLog::record("Statistics.beginLogPageView", {page});
    // The parked line holds only the page, with no event field; time and duration are added when
    // endLogPageView ends it.
    begin(timedKey("page", page, {}), Value::dictionary({{"page", std::string(page)}}));
}

void Statistics::endLogPageView(std::string_view page) {
    CallLog::record("Statistics.endLogPageView", {page});
    end(timedKey("page", page, {}));
}

std::string Statistics::logPath() { return paths::join(paths::library(), "statistics.log"); }

void Statistics::resetForTests() {
    std::lock_guard lock(statisticsState().mutex);
    statisticsState().onlineParams = Value::dictionary();
    statisticsState().open.clear();
    // Removing the log while the lock is held keeps a concurrent write from recreating it partway
    // through the reset.
    paths::removeItem(logPath());
}

}  // namespace kit::services
