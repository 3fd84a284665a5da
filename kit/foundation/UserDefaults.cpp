#include "kit/foundation/UserDefaults.h"

#include <cstdio>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"

namespace kit {

UserDefaults& UserDefaults::standard() {
    static UserDefaults instance;
    return instance;
}

UserDefaults::UserDefaults() { load(); }

std::string UserDefaults::filePath() { return paths::join(paths::library(), "Preferences/defaults.json"); }

void UserDefaults::load() {
    std::string path = filePath();
    Dictionary loaded;
    if (auto bytes = paths::readFile(path)) {
        std::string error;
        auto parsed = Value::parseJSON(*bytes, &error);
        if (parsed && parsed->isDictionary()) {
            loaded = parsed->asDictionary();
        } else {
            // Keep the damaged file for inspection; starting empty beats failing to launch.
            std::string aside = path + ".corrupt-" + std::to_string(int64_t(Clock::currentTime()));
            std::rename(path.c_str(), aside.c_str());
            std::fprintf(stderr, "UserDefaults: %s is damaged (%s), moved to %s\n", path.c_str(),
                         parsed ? "not a dictionary" : error.c_str(), aside.c_str());
        }
    }
    std::lock_guard lock(mutex_);
    store_ = std::move(loaded);
}

const Value* UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return store_.find(key);
}

Value UserDefaults::valueForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const Value* v = store_.find(key);
    return v ? *v : Value();
}

std::string UserDefaults::stringForKey(std::string_view key) const { return valueForKey(key).asString(); }

int64_t UserDefaults::integerForKey(std::string_view key) const {
    Value v = valueForKey(key);
    return v.isString() ? text::longLongValue(v.asString()) : v.asInt64();
}

bool UserDefaults::boolForKey(std::string_view key) const {
    Value v = valueForKey(key);
    return v.isString() ? text::boolValue(v.asString()) : v.asBool();
}

double UserDefaults::doubleForKey(std::string_view key) const {
    Value v = valueForKey(key);
    return v.isString() ? text::doubleValue(v.asString()) : v.asDouble();
}

Array UserDefaults::arrayForKey(std::string_view key) const { return valueForKey(key).asArray(); }

Dictionary UserDefaults::dictionaryForKey(std::string_view key) const { return valueForKey(key).asDictionary(); }

void UserDefaults::setObject(Value value, std::string key) {
    std::lock_guard lock(mutex_);
    // Storing nothing removes the key, as on the phone: a reader then gets its default
    // instead of a null it never expects.
    if (value.isNull()) store_.remove(key);
    else store_.set(std::move(key), std::move(value));
}

void UserDefaults::removeObjectForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    store_.remove(key);
}

bool UserDefaults::synchronize() {
    std::string json;
    {
        std::lock_guard lock(mutex_);
        json = Value(store_).toJSON(true);
    }
    std::string path = filePath();
    auto slash = path.rfind('/');
    return paths::createDirectories(path.substr(0, slash)) && paths::writeFileAtomically(path, json);
}

Dictionary UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    return store_;
}

void UserDefaults::reload() { load(); }

void UserDefaults::resetForTests() {
    paths::removeItem(filePath());
    std::lock_guard lock(mutex_);
    store_ = Dictionary();
}

}  // namespace kit
