/*
 * Checks which inputs decide which parts of a sub-account's keys. The master key and the
 * normalised username fix sid and the identity key pair, while the password reaches uid alone. The
 * refusals for an empty username and a wrong master key length are pinned with their order.
 */
#include "account/sub_account.h"

#include <gtest/gtest.h>

#include "account/master_identity.h"
#include "crypto/ed25519.h"
#include "support/failure.h"

namespace velaro::account {
namespace VELARO_FILE_SCOPE {

using testing::failure_of;

const Bytes kMaster(64, 0x5A);

TEST(SubAccount, TheSpellingOfTheNameDoesNotMatter) {
  const auto plain = derive_sub_account_keys(kMaster, "alice", "pw");
  // Three spellings with one normal form: outer spaces, capitals, and full-width capitals that
  // NFKC maps to ASCII.
  for (const char* name : {"  Alice  ", "ALICE", "\uFF21\uFF2C\uFF29\uFF23\uFF25"}) {
    const auto other = derive_sub_account_keys(kMaster, name, "pw");
    EXPECT_EQ(other.username, "alice");
    EXPECT_EQ(other.sid, plain.sid);
    EXPECT_EQ(other.uid, plain.uid);
    EXPECT_EQ(other.ik_pub, plain.ik_pub);
    EXPECT_EQ(other.ik_seed, plain.ik_seed);
  }
  EXPECT_EQ(plain.ik_pub, crypto::ed25519_public_from_seed(plain.ik_seed));
}

TEST(SubAccount, ThePasswordChangesOnlyTheUid) {
  const auto base = derive_sub_account_keys(kMaster, "alice", "Password1234");
  // NFKC is the only change made to a password
  EXPECT_EQ(derive_sub_account_keys(kMaster, "alice", "\uFF30assword1234").uid, base.uid);
  // An empty password is accepted, and case and outer spaces count, unlike in a username.
  for (const char* password : {"", "Password1234 ", "password1234", " Password1234"}) {
    const auto other = derive_sub_account_keys(kMaster, "alice", password);
    EXPECT_EQ(other.sid, base.sid) << password;
    EXPECT_EQ(other.ik_pub, base.ik_pub);
    EXPECT_EQ(other.ik_seed, base.ik_seed);
    EXPECT_NE(other.uid, base.uid) << password;
  }
  EXPECT_NE(derive_sub_account_keys(kMaster, "bob", "").sid, base.sid);
}

// The first call breaks both rules and must report the username, which fixes the order of the two
// checks.
TEST(SubAccount, ChecksTheUsernameBeforeTheMasterKey) {
  EXPECT_EQ(failure_of([] { derive_sub_account_keys(Bytes(32, 1), "", ""); }), "用户名不能为空");
  EXPECT_EQ(failure_of([] { derive_sub_account_keys(Bytes(32, 1), "alice", ""); }), "主种子长度不对");
  EXPECT_EQ(failure_of([] { derive_sub_account_keys(Bytes(65, 1), "alice", ""); }), "主种子长度不对");
}

TEST(MasterIdentity, KeysOfOtherLengthsAreRefused) {
  // 63 and 65 sit on either side of the one accepted length, 64.
  for (std::size_t size : {0, 32, 63, 65}) {
    const Bytes key(size, 1);
    EXPECT_EQ(failure_of([&] { derive_master_keys(key); }), "主种子长度不对");
    EXPECT_EQ(failure_of([&] { derive_local_key(key); }), "主种子长度不对");
  }
}

}  // namespace
}  // namespace velaro::account
