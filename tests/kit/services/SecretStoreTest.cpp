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
    EXPECT_FALSE(SecretStore::secret("car", "password"));
    EXPECT_TRUE(SecretStore::removeSecret("car", "password")) << "nothing to remove is no failure";

    ASSERT_TRUE(SecretStore::setSecret("car", "password", "s3cr\"et"));
    ASSERT_TRUE(SecretStore::setSecret("car", "token", "t"));
    ASSERT_TRUE(SecretStore::setSecret("", "13800138000", "other"));
    EXPECT_EQ(SecretStore::secret("car", "password"), "s3cr\"et");
    EXPECT_EQ(SecretStore::secret("", "13800138000"), "other");
    EXPECT_FALSE(SecretStore::secret("", "password"));

    ASSERT_TRUE(SecretStore::setSecret("car", "password", "new"));
    EXPECT_EQ(SecretStore::secret("car", "password"), "new");
    ASSERT_TRUE(SecretStore::removeSecret("car", "password"));
    EXPECT_FALSE(SecretStore::secret("car", "password"));
    EXPECT_EQ(SecretStore::secret("car", "token"), "t");

    struct stat info{};
    ASSERT_EQ(::stat(SecretStore::filePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(kit::paths::contentsOfDirectory(kit::paths::library()).size(), 1u) << "no temporary file left";
    EXPECT_TRUE(SecretStore::filePath().starts_with(kit::paths::library()));
}

TEST_F(SecretStoreTest, ADamagedFileHoldsNothing) {
    ASSERT_TRUE(kit::paths::writeFileAtomically(SecretStore::filePath(), "{\"car\": {\"password\": "));
    EXPECT_FALSE(SecretStore::secret("car", "password"));
    EXPECT_TRUE(SecretStore::setSecret("car", "password", "p"));
    EXPECT_EQ(SecretStore::secret("car", "password"), "p");
}

}  // namespace
