#pragma once
// Small persistent settings: a dictionary of Values kept in one JSON file,
// <sandbox>/Library/Preferences/defaults.json. Changes are saved by themselves a
// moment after they are made (changes close together are saved at once), when the
// application goes to the background and when it ends; synchronize() saves at once.
// Reads and writes are safe from any thread; readers get copies, never the store.
// A damaged file is set aside and the store starts empty rather than failing the
// launch; a file that exists but cannot be read is never written over.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"

namespace kit {

class Timer;

class UserDefaults {
public:
    static UserDefaults& standard();

    // A settings file larger than this is not read: it is set aside as damaged. The
    // file is written with one top-level key a line and every value compact, so its
    // size follows what it holds, however deeply a value nests.
    static constexpr size_t maxFileBytes = size_t(16) << 20;

    // How long after a change the store saves itself, on the current clock.
    static constexpr TimeInterval saveDelay = 0.5;

    // Nothing when absent.
    std::optional<Value> objectForKey(std::string_view key) const;
    Value valueForKey(std::string_view key) const;  // null when absent
    std::string stringForKey(std::string_view key) const;  // texts only, else ""
    // Numbers, or texts read by the phone's text rules; 0 / false otherwise.
    int64_t integerForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    Array arrayForKey(std::string_view key) const;            // empty unless an array
    Dictionary dictionaryForKey(std::string_view key) const;  // empty unless a dictionary

    // A null value removes the key; a value the store already holds, written the same
    // (1 and true are not), is no change.
    void setObject(Value value, std::string key);
    void setBool(bool value, std::string key) { setObject(Value(value), std::move(key)); }
    void setInteger(int64_t value, std::string key) { setObject(Value(value), std::move(key)); }
    void setDouble(double value, std::string key) { setObject(Value(value), std::move(key)); }
    void removeObjectForKey(std::string_view key);

    // Writes the store to disk now; false (old file kept) when it cannot, or when the
    // file could not be read at launch. Writes nothing, and succeeds, when the file
    // already holds what the store does (nothing changed since it was read or written).
    // The first failure after a success is reported on standard error.
    bool synchronize();
    // Saves the changes not yet saved, if any: the application calls it when it goes
    // to the background and when it ends.
    void saveChanges();
    Dictionary dictionaryRepresentation() const;
    // Re-reads the file, dropping unsaved changes: an application restart.
    void reload();
    // Empties the store and deletes its file, so that reload() also starts empty.
    void resetForTests();

    static std::string filePath();

private:
    UserDefaults();
    void load();
    // After every change: a save soon, arranged on the main run loop's thread.
    void changed();
    void scheduleSave();

    mutable std::mutex mutex_;
    Dictionary store_;
    // Changes made and changes on disk, counted, so that a change made while a save
    // is writing is still saved later.
    uint64_t changes_ = 0;
    uint64_t savedChanges_ = 0;
    // The file's text as last read or written; empty when there is none.
    std::string savedJson_;
    // The file was there but could not be read: the store runs empty and never saves.
    bool unreadable_ = false;
    bool saveFailureReported_ = false;

    // One save at a time, so that an older state never lands after a newer one.
    std::mutex saveMutex_;
    // Main thread only.
    std::shared_ptr<Timer> saveTimer_;
};

}  // namespace kit
