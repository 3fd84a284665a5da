#pragma once
// The phone's keychain: small secrets (a credential, a token) kept apart from the
// settings file, by service and account. They live in one file in the sandbox's
// Library that only the owner may read (mode 0600), written whole and atomically, so a
// backup or another reader of the settings never sees them. Temporary copies that a
// write cut short left beside the file are removed when the store is first opened and
// whenever a secret is removed. Nothing here is ever
// logged or written to the call log. Main thread or any thread: each call reads or
// writes the file under one lock.

#include <optional>
#include <string>
#include <string_view>

namespace kit::services {

class SecretStore {
public:
    // Nothing when no secret is kept for the pair or the file cannot be read.
    static std::optional<std::string> secret(std::string_view service, std::string_view account);
    // False when the file could not be written; the secret kept before is then unchanged.
    static bool setSecret(std::string_view service, std::string_view account, std::string_view secret);
    // True when no secret is kept for the pair afterwards.
    static bool removeSecret(std::string_view service, std::string_view account);

    // Where the secrets are kept.
    static std::string filePath();
    // Forgets that the store was opened, as a new process starts.
    static void resetForTests();
};

}  // namespace kit::services
