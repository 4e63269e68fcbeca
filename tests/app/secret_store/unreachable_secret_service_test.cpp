/*
 * Checks that the read, read-all, write and remove calls of the secret store, made against a
 * session bus that does not exist, reach their caller as a SecretStoreException whose message
 * begins with the failed operation.
 */
#include <gtest/gtest.h>

#include "secret_store/libsecret_secret_store.h"
#include "secret_store/secret_entries.h"
#include "support/qt_await.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

// Turns the outcome of a call into text. A call that succeeds gives a phrase matching none of the
// expected prefixes, so it fails the check.
template <class Call>
QString failureOf(Call call) {
  try {
    call();
  } catch (const SecretStoreException& failure) {
    return failure.message();
  }
  return "(no failure)";
}

// A program of its own: GLib keeps the first session bus it reaches.
TEST(UnreachableSecretService, EveryCallFailsToItsCaller) {
  // Must come before the first use of the bus, since the address is read when connecting.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velaro-test-bus");
  LibsecretSecretStore store;
  EXPECT_TRUE(failureOf([&] { await(store.read(masterKeyEntry("a"))); }).startsWith("reading a secret failed: "));
  EXPECT_TRUE(failureOf([&] { await(store.readAll()); }).startsWith("reading the secrets failed: "));
  EXPECT_TRUE(failureOf([&] { await(store.write(kPushTokenEntry, SecretBytes::copyOf("t"))); })
                  .startsWith("saving a secret failed: "));
  EXPECT_TRUE(failureOf([&] { await(store.remove(kPushTokenEntry)); }).startsWith("deleting a secret failed: "));
}

}  // namespace
}  // namespace velaro::app
