// The secret store: secrets by service and account in one private file, replaced whole.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "kit/foundation/Paths.h"
#include "kit/services/SecretStore.h"
#include "support/ServicesState.h"
#include "support/TestWorld.h"

namespace {

using kit::services::SecretStore;

class SecretStoreTest : public testing_support::WorldTest<testing_support::ServicesState> {};

TEST_F(SecretStoreTest, KeepsEachSecretByServiceAndAccountInAFileOnlyTheOwnerReads) {
    // A secret never set reads as an empty optional.
    EXPECT_FALSE(SecretStore::secret("car", "password"));
    EXPECT_TRUE(SecretStore::removeSecret("car", "password")) << "nothing to remove is no failure";

    // A quote in the value must come back unchanged.
    ASSERT_TRUE(SecretStore::setSecret("car", "password", "s3cr\"et"));
    ASSERT_TRUE(SecretStore::setSecret("car", "token", "t"));
    ASSERT_TRUE(SecretStore::setSecret("", "13800138000", "other"));
    EXPECT_EQ(SecretStore::secret("car", "password"), "s3cr\"et");
    EXPECT_EQ(SecretStore::secret("", "13800138000"), "other");
    // The same account under another service finds nothing: both parts make the key.
    EXPECT_FALSE(SecretStore::secret("", "password"));

    // Setting again replaces the value; removing one account leaves the service's other accounts.
    ASSERT_TRUE(SecretStore::setSecret("car", "password", "new"));
    EXPECT_EQ(SecretStore::secret("car", "password"), "new");
    ASSERT_TRUE(SecretStore::removeSecret("car", "password"));
    EXPECT_FALSE(SecretStore::secret("car", "password"));
    EXPECT_EQ(SecretStore::secret("car", "token"), "t");

    struct stat info{};
    ASSERT_EQ(::stat(SecretStore::filePath().c_str(), &info), 0);
    // Readable and writable by the owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The library folder holds only the store's file: no write left a temporary copy behind.
    EXPECT_EQ(kit::paths::contentsOfDirectory(kit::paths::library()).size(), 1u) << "no temporary file left";
    EXPECT_TRUE(SecretStore::filePath().starts_with(kit::paths::library()));
}

// What a write cut short by a kill leaves beside the file holds the secrets too.
TEST_F(SecretStoreTest, TemporaryCopiesGoWhenTheStoreIsOpenedAndWhenASecretIsRemoved) {
    const std::string library = kit::paths::library();
    // Three files: the store's own leftover, another file's leftover, and one whose name only
    // begins like the store's leftovers; only the first must go.
    const std::string leftover = SecretStore::filePath() + ".tmp-Ab12Cd";
    const std::string others = kit::paths::join(library, "defaults.json.tmp-Ab12Cd");
    const std::string alike = SecretStore::filePath() + ".tmp-notes";
    for (const auto& path : {leftover, others, alike})
        ASSERT_TRUE(kit::paths::writeFileAtomically(path, R"({"car":{"password":"old"}})"));

    // Opened for a read: the store's own leftovers go, nothing else.
    EXPECT_FALSE(SecretStore::secret("car", "password"));
    EXPECT_FALSE(kit::paths::fileExists(leftover));
    EXPECT_TRUE(kit::paths::fileExists(others));
    EXPECT_TRUE(kit::paths::fileExists(alike));

    // Left later in the same process (another writer), gone with the next removal.
    ASSERT_TRUE(SecretStore::setSecret("car", "password", "s"));
    // Written after the store was opened, so only the removal below can clear it.
    ASSERT_TRUE(kit::paths::writeFileAtomically(leftover, R"({"car":{"password":"s"}})"));
    ASSERT_TRUE(SecretStore::removeSecret("car", "password"));
    EXPECT_FALSE(kit::paths::fileExists(leftover));
    EXPECT_TRUE(kit::paths::fileExists(others));
}

TEST_F(SecretStoreTest, ADamagedFileHoldsNothing) {
    // A JSON document cut short.
    ASSERT_TRUE(kit::paths::writeFileAtomically(SecretStore::filePath(), "{\"car\": {\"password\": "));
    EXPECT_FALSE(SecretStore::secret("car", "password"));
    // Setting a secret over the damaged file succeeds and replaces it.
    EXPECT_TRUE(SecretStore::setSecret("car", "password", "p"));
    EXPECT_EQ(SecretStore::secret("car", "password"), "p");
}

}  // namespace
