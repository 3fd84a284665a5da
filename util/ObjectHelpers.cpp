/*
 * Answers device questions from fixed values and the current device, reads values of unknown kind
 * leniently, writes user defaults through at once, and lists processes from /proc. Each function
 * stands alone, and none keeps state between calls.
 */
#include "util/ObjectHelpers.h"

#include <filesystem>
#include <fstream>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Device.h"

bool device64bit() { return false; }

// The application runs on a phone only.
bool padDeviceModel() { return false; }

bool retinaDisplaySupported() { return kit::Device::current().scale == 2; }

std::string deviceModel() { return padDeviceModel() ? "iPad" : "iPhone"; }

// Texts go through the text parser and numbers are read directly. Any other kind, such as null, an
// array or a dictionary, gives 0.
int64_t integerValueFromValue(const kit::Value& value) {
    if (value.isString()) return kit::text::longLongValue(value.asString());
    return value.isNumber() ? value.asInt64() : 0;
}

// A number counts as asBool reads it. Every kind other than text and number gives false.
bool boolValueFromValue(const kit::Value& value) {
    if (value.isString()) return kit::text::boolValue(value.asString());
    return value.isNumber() && value.asBool();
}

// Numbers come back in their description form. Every other kind gives the empty string.
std::string stringValueFromValue(const kit::Value& value) {
    if (value.isString()) return value.asString();
    return value.isNumber() ? value.description() : std::string();
}

kit::Value dictionaryValueFromValue(const kit::Value& value) {
    return value.isDictionary() ? value : kit::Value::dictionary();
}

// synchronize follows every write, so callers do not need to flush the defaults themselves.
void standardUserDefaultsSetObject(const kit::Value& value, std::string_view key) {
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    defaults.setObject(value, std::string(key));
    defaults.synchronize();
}

std::string bundleVersion() { return kit::Bundle::main().bundleVersion(); }

kit::Value runningProcesses() {
    kit::Value processes = kit::Value::array();
    std::error_code error;
    // The error_code overload stops a missing or unreadable /proc from throwing. The iterator then
    // starts at its end, and the result is an empty array.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        // Only names made entirely of digits are process directories. Entries such as "self" or
        // "meminfo" are skipped.
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        // Read as a stream: /proc files report a size of 0. A process that ended since
        // the listing has no file any more and is left out.
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        // comm holds the name on a single line, and getline drops its trailing newline.
        if (!std::getline(comm, name)) continue;
        processes.append(kit::Value::dictionary({{"ProcessID", pid}, {"ProcessName", name}}));
    }
    return processes;
}
