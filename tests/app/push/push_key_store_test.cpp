/*
 * Exercises the push key store over a fake secret store, which lets a test plant entries and make
 * the next access fail. Key and token are separate entries: keyFor compares the token and makes a
 * new key when it differs, while current hands back the stored key or nothing.
 */
#include "push/push_key_store.h"

#include <gtest/gtest.h>

#include "secret_service/fake_secret_store.h"
#include "secret_store/secret_entries.h"
#include "support/qt_await.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

TEST(PushKeyStoreTest, OneKeyPerToken) {
  velaro::testing::FakeSecretStore secrets;
  SecurePushKeyStore keys(secrets);
  const SecretBytes first = await(keys.keyFor(QStringLiteral("token-a")));
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(await(keys.keyFor(QStringLiteral("token-a"))), first);
  EXPECT_EQ(await(keys.current()), first);
  const SecretBytes second = await(keys.keyFor(QStringLiteral("token-b")));
  EXPECT_FALSE(second == first);
  // Only the latest token is remembered, so going back to token-a gives yet another key, not the
  // first one.
  EXPECT_FALSE(await(keys.keyFor(QStringLiteral("token-a"))) == first);
  EXPECT_EQ(secrets.entries().at(kPushTokenEntry).view(), QByteArray("token-a"));
}

TEST(PushKeyStoreTest, MalformedKeyIsReplaced) {
  velaro::testing::FakeSecretStore secrets;
  SecurePushKeyStore keys(secrets);
  await(secrets.write(kPushKeyEntry, SecretBytes::copyOf("not*base64")));
  await(secrets.write(kPushTokenEntry, SecretBytes::copyOf("token-a")));
  EXPECT_FALSE(await(keys.current()));
  const SecretBytes fresh = await(keys.keyFor(QStringLiteral("token-a")));
  EXPECT_EQ(await(keys.current()), fresh);

  // A failing store must throw, whereas a malformed key just counts as no key.
  secrets.failNext(1);
  EXPECT_THROW(await(keys.current()), SecretStoreException);
}

}  // namespace
}  // namespace velaro::app
