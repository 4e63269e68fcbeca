/*
 * Follows the key chain from a fresh phrase to a sub-account: the words give the master key, and a
 * copy of that key with a username gives the sub-account's name and identity keys.
 */
#include "bindings/account.h"

#include <gtest/gtest.h>

#include "core_test_support.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using testing::await;
using testing::coreError;

TEST(AccountBindings, APhraseBecomesAMasterIdentityAndASubAccount) {
  const QList<QString> words = generateMnemonic();
  ASSERT_EQ(words.size(), 24);
  EXPECT_EQ(validateMnemonic({.words = words}), words);
  EXPECT_EQ(coreError([] { validateMnemonic({.words = {"abandon"}}); }), "需要 24 个助记词，当前 1 个");

  MasterAccountKeys master = await(deriveMasterAccount({.words = words}));
  EXPECT_EQ(master.key.size(), 64u);
  EXPECT_FALSE(master.id.isEmpty());
  const SubAccountKeys alice = await(deriveSubAccount(
      {.master_seed = SecretBytes::copyOf(master.key.view()), .username = " Alice ", .password = ""}));
  // Case and surrounding spaces do not count in a username: " Alice " comes back as "alice", the
  // same text normalizeUsername gives.
  EXPECT_EQ(alice.username, "alice");
  EXPECT_EQ(normalizeUsername({.username = " Alice "}), "alice");
  EXPECT_EQ(alice.ik_seed.size(), 32u);
  EXPECT_EQ(alice.ik_pub.size(), 32);

  try {
    // This seed has 5 bytes where the master key above has 64.
    await(deriveSubAccount({.master_seed = SecretBytes::copyOf("short"), .username = "bob", .password = ""}));
    ADD_FAILURE() << "no exception";
  } catch (const CoreException& error) {
    EXPECT_EQ(error.message(), "主种子长度不对");
  }
}

}  // namespace
}  // namespace velaro::app
