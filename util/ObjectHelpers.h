#pragma once
// Helpers on any value and on the device the application runs on.

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/foundation/Value.h"

// The application is built for 32-bit phones.
bool device64bit();
bool padDeviceModel();
bool retinaDisplaySupported();
std::string deviceModel();  // "iPad" or "iPhone"

// Lenient readings of a value of unknown kind.
int64_t integerValueFromValue(const kit::Value& value);        // numbers and texts, else 0
bool boolValueFromValue(const kit::Value& value);              // numbers and texts, else false
std::string stringValueFromValue(const kit::Value& value);     // texts, numbers in decimal, else ""
kit::Value dictionaryValueFromValue(const kit::Value& value);  // the dictionary, else an empty one

// Stores the value in user defaults and writes them to disk at once.
void standardUserDefaultsSetObject(const kit::Value& value, std::string_view key);
std::string bundleVersion();

// Every process of the system: an array of {"ProcessID": "<pid>", "ProcessName": name}.
kit::Value runningProcesses();
