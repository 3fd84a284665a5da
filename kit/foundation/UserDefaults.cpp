#include "kit/foundation/UserDefaults.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kit/foundation/JsonWriter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"

namespace kit {

namespace {

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Equal as the file would hold them: 1, 1.0 and true are equal Values but are written
// differently, and a dictionary's order is written too.
bool sameAsStored(const Value& a, const Value& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Value::Type::Null: return true;
        case Value::Type::Bool: return a.asBool() == b.asBool();
        case Value::Type::Int: return a.asInt64() == b.asInt64();
        case Value::Type::Double: {
            const double x = a.asDouble(), y = b.asDouble();
            // -0.0 and 0.0 compare equal but are written apart.
            return x == y && std::signbit(x) == std::signbit(y);
        }
        case Value::Type::String: return a.asString() == b.asString();
        case Value::Type::Array: {
            const Array &x = a.asArray(), &y = b.asArray();
            if (&x == &y) return true;
            return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), sameAsStored);
        }
        case Value::Type::Dictionary: {
            const Dictionary &x = a.asDictionary(), &y = b.asDictionary();
            if (&x == &y) return true;
            return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](const auto& p, const auto& q) {
                       return p.first == q.first && sameAsStored(p.second, q.second);
                   });
        }
    }
    return false;
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    static UserDefaults instance;
    return instance;
}

UserDefaults::UserDefaults() { load(); }

std::string UserDefaults::filePath() { return paths::join(paths::library(), "Preferences/defaults.json"); }

void UserDefaults::load() {
    const std::string path = filePath();
    // Saves cut short by the end of an earlier run; nothing of this run writes yet.
    paths::removeTemporaryFiles(folderOf(path));
    Dictionary loaded;
    std::string onDisk;
    bool unreadable = false;
    paths::FileContents file = paths::readFileWithStatus(path, maxFileBytes);
    if (file.status == paths::FileContents::Status::Unreadable) {
        // Taking it for missing would write an empty store over the rider's settings.
        unreadable = true;
        std::fprintf(stderr, "UserDefaults: cannot read %s (%s); running on empty settings without saving over it\n",
                     path.c_str(), std::strerror(file.error));
    } else if (file.status != paths::FileContents::Status::Missing) {
        std::string error;
        std::optional<Value> parsed;
        if (file.status == paths::FileContents::Status::TooLarge) error = "larger than settings ever are";
        else parsed = Value::parseJSON(file.bytes, &error);
        if (parsed && parsed->isDictionary()) {
            loaded = parsed->asDictionary();
            onDisk = std::move(file.bytes);
        } else {
            // Keep the damaged file for inspection; starting empty beats failing to launch
            // (or taking many seconds and hundreds of megabytes to read it).
            const char* why = parsed ? "not a dictionary" : error.c_str();
            if (auto aside = paths::moveAside(path, "corrupt")) {
                std::fprintf(stderr, "UserDefaults: %s is damaged (%s), moved to %s\n", path.c_str(), why,
                             aside->c_str());
            } else {
                unreadable = true;
                std::fprintf(stderr,
                             "UserDefaults: %s is damaged (%s) and cannot be moved aside (%s); running on empty "
                             "settings without saving over it\n",
                             path.c_str(), why, std::strerror(errno));
            }
        }
    }
    std::lock_guard lock(mutex_);
    store_ = std::move(loaded);
    savedJson_ = std::move(onDisk);
    savedChanges_ = changes_;
    unreadable_ = unreadable;
    saveFailureReported_ = false;
}

std::optional<Value> UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const Value* v = store_.find(key);
    return v ? std::optional<Value>(*v) : std::nullopt;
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
    {
        std::lock_guard lock(mutex_);
        // Storing nothing removes the key, as on the phone: a reader then gets its default
        // instead of a null it never expects.
        // Storing what is there already changes nothing: no save is arranged for it.
        if (value.isNull()) {
            if (!store_.remove(key)) return;
        } else if (Value* existing = store_.find(key)) {
            if (sameAsStored(*existing, value)) return;
            *existing = std::move(value);
        } else {
            store_.set(std::move(key), std::move(value));
        }
        ++changes_;
    }
    changed();
}

void UserDefaults::removeObjectForKey(std::string_view key) {
    {
        std::lock_guard lock(mutex_);
        if (!store_.remove(key)) return;
        ++changes_;
    }
    changed();
}

void UserDefaults::changed() {
    RunLoop& loop = RunLoop::main();
    if (loop.isMainThread()) scheduleSave();
    else loop.post([this] { scheduleSave(); });
}

void UserDefaults::scheduleSave() {
    // One pending save takes every change made before it runs.
    if (saveTimer_ && saveTimer_->isValid()) return;
    saveTimer_ = Timer::scheduledTimer(saveDelay, [this](Timer&) { saveChanges(); });
}

void UserDefaults::saveChanges() {
    {
        std::lock_guard lock(mutex_);
        if (changes_ == savedChanges_ || unreadable_) return;
    }
    synchronize();
}

bool UserDefaults::synchronize() {
    std::lock_guard saving(saveMutex_);
    std::string json;
    uint64_t changes = 0;
    {
        std::lock_guard lock(mutex_);
        if (unreadable_) return false;
        // Nothing changed since the file was read or written: the file is the store.
        if (changes_ == savedChanges_) return true;
        json = JsonWriter::writeKeyPerLine(Value(store_));
        changes = changes_;
        // Changes that undid each other (a key removed and set back) leave the file as
        // it is too.
        if (json == savedJson_) {
            savedChanges_ = changes;
            return true;
        }
    }
    const std::string path = filePath();
    const bool saved = paths::createDirectories(folderOf(path)) && paths::writeFileAtomically(path, json);
    const int error = errno;
    std::lock_guard lock(mutex_);
    if (saved) {
        savedChanges_ = changes;
        savedJson_ = std::move(json);
        saveFailureReported_ = false;
    } else if (!saveFailureReported_) {
        // Once: a full disk would otherwise be reported at every change.
        saveFailureReported_ = true;
        std::fprintf(stderr, "UserDefaults: cannot save %s (%s)\n", path.c_str(), std::strerror(error));
    }
    return saved;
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
    savedJson_.clear();
    savedChanges_ = changes_;
    unreadable_ = false;
    saveFailureReported_ = false;
}

}  // namespace kit
