#include "kit/services/SecretStore.h"

#include <mutex>

#include "kit/foundation/Paths.h"
#include "kit/foundation/Value.h"

namespace kit::services {

namespace {

constexpr const char* kFileName = "SecretStore.json";
// A few secrets take a few hundred bytes.
constexpr size_t kMaxFileBytes = 1 << 20;

std::mutex& fileMutex() {
    static std::mutex mutex;
    return mutex;
}

// Temporary copies of the file hold the secrets as well: a write cut short by a kill
// leaves one. They go when the store is first opened in a process (under the lock,
// so no write of this process is under way) and whenever a secret is removed.
std::string sweptPath;
void sweepLocked(bool always) {
    const std::string path = SecretStore::filePath();
    if (path == sweptPath && !always) return;
    sweptPath = path;
    paths::removeTemporaryCopies(path);
}

// {"service": {"account": "secret"}}; a file that is missing or damaged holds nothing.
// Nothing when the file is there but cannot be read: it must not be written over.
std::optional<Value> readAll() {
    paths::FileContents contents = paths::readFileWithStatus(SecretStore::filePath(), kMaxFileBytes);
    // Not ours to write over: something that is no file of ours, or far larger than one.
    if (contents.status == paths::FileContents::Status::Unreadable ||
        contents.status == paths::FileContents::Status::TooLarge)
        return std::nullopt;
    auto parsed = Value::parseJSON(contents.bytes);
    return parsed && parsed->isDictionary() ? *parsed : Value::dictionary();
}

bool writeAll(const Value& all) { return paths::writePrivateFileAtomically(SecretStore::filePath(), all.toJSON()); }

}  // namespace

void SecretStore::resetForTests() {
    std::lock_guard lock(fileMutex());
    sweptPath.clear();
}

std::string SecretStore::filePath() { return paths::join(paths::library(), kFileName); }

std::optional<std::string> SecretStore::secret(std::string_view service, std::string_view account) {
    std::lock_guard lock(fileMutex());
    sweepLocked(false);
    const Value all = readAll().value_or(Value());
    const Value* accounts = all.find(service);
    const Value* secret = accounts ? accounts->find(account) : nullptr;
    if (!secret || !secret->isString()) return std::nullopt;
    return secret->asString();
}

bool SecretStore::setSecret(std::string_view service, std::string_view account, std::string_view secret) {
    std::lock_guard lock(fileMutex());
    sweepLocked(false);
    std::optional<Value> read = readAll();
    if (!read) return false;
    Value all = std::move(*read);
    Value accounts = all[service].isDictionary() ? all[service] : Value::dictionary();
    accounts.set(std::string(account), Value(secret));
    all.set(std::string(service), std::move(accounts));
    return writeAll(all);
}

bool SecretStore::removeSecret(std::string_view service, std::string_view account) {
    std::lock_guard lock(fileMutex());
    sweepLocked(true);
    std::optional<Value> read = readAll();
    if (!read) return false;
    Value all = std::move(*read);
    const Value* accounts = all.find(service);
    if (!accounts || !accounts->find(account)) return true;
    Value remaining = *accounts;
    remaining.remove(account);
    if (remaining.size() == 0) all.remove(service);
    else all.set(std::string(service), std::move(remaining));
    return writeAll(all);
}

}  // namespace kit::services
