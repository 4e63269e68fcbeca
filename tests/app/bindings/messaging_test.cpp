/*
 * Takes one device through the messaging functions: its key signs an invite and makes a friend
 * key, a text body is sealed to that friend key and opened with its seed, and the PIN functions
 * hide a text. What one call returns feeds the next, so a mismatch between two functions shows up
 * as a failed opening or a wrong field.
 */
#include "bindings/messaging.h"

#include <gtest/gtest.h>

#include "core_test_support.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using testing::await;
using testing::coreError;

// The seeds are needed in several calls, and each request takes over the secret it is given.
SecretBytes copySecret(const SecretBytes& secret) { return SecretBytes::copyOf(secret.view()); }

TEST(MessagingBindings, KeysSignaturesEnvelopesAndBodies) {
  const QByteArray ikSeed(32, 1);
  const DeviceKeys device =
      newDeviceKeys({.ik_seed = SecretBytes::copyOf(ikSeed), .sid = "sid", .created = 100});
  EXPECT_EQ(device.dk_seed.size(), 32u);
  EXPECT_EQ(keyIdOf({.pub = device.dk_pub}).size(), 16);

  const QByteArray signature =
      signInvite({.dk_seed = copySecret(device.dk_seed), .sid = "sid", .uid = "uid", .expires = 5, .code = "c"});
  EXPECT_EQ(coreError([&] {
              verifyInvite({.dk_pub = device.dk_pub,
                            .sid = "sid",
                            .uid = "uid",
                            .expires = 5,
                            .code = "c",
                            .sig = signature});
            }),
            "(no error)");
  // The same signature with one field changed, 6 instead of 5 for expires, must fail: the expiry
  // is part of what is signed.
  EXPECT_EQ(coreError([&] {
              verifyInvite({.dk_pub = device.dk_pub,
                            .sid = "sid",
                            .uid = "uid",
                            .expires = 6,
                            .code = "c",
                            .sig = signature});
            }),
            "二维码签名：签名校验失败");

  // A friend key seals a body to itself; the body decodes as a text.
  const FkKeys fk = newFk({.dk_seed = copySecret(device.dk_seed), .sid = "sid", .peer_sid = "peer", .now = 100});
  const QByteArray body =
      withBurn({.inner = encodeText(
                    {.header = {.id = "m1", .from = "sid", .fk_hash = keyIdOf({.pub = fk.pub}), .ts = 1000},
                     .text = QString::fromUtf8("你好"),
                     .mentions = {}}),
                .ttl_seconds = 7});
  const Sealed sealed =
      sealStatic({.kind = "fk", .pub = fk.pub, .sid = "peer", .id = "m1", .ts = 100, .plain = body});
  // The sid, id and ts repeat those given to sealStatic, and the key id, eph, nonce and ct come
  // from its result. The ts of 100 belongs to the sealing and is separate from the 1000 in the
  // message header.
  const QByteArray opened = openStatic({.kind = "fk",
                                        .seed = copySecret(fk.seed),
                                        .sid = "peer",
                                        .id = "m1",
                                        .ts = 100,
                                        .key_id = sealed.key_id,
                                        .eph = sealed.eph,
                                        .nonce = sealed.nonce,
                                        .ct = sealed.ct});
  const Inbound inbound = decodeMessage({.inner = opened});
  EXPECT_EQ(inbound.op, "text");
  EXPECT_EQ(inbound.text, QString::fromUtf8("你好"));
  // The body was wrapped with 7 seconds but reads back as 5, so the burn time is not carried over
  // unchanged.
  EXPECT_EQ(inbound.burn_ttl, 5u);
  EXPECT_EQ(coreError([] { decodeMessage({.inner = "not a body"}); }), "消息格式错误");

  // The PIN functions run on the core's pool.
  const QByteArray pinSealed = await(sealPin({.text = "hidden", .pin = "1234", .hint = "usual"}));
  // The hint is readable without the PIN; the text below needs it.
  EXPECT_EQ(pinHint({.sealed = pinSealed}), "usual");
  EXPECT_EQ(await(openPin({.sealed = pinSealed, .pin = "1234"})).text, "hidden");
}

}  // namespace
}  // namespace velaro::app
