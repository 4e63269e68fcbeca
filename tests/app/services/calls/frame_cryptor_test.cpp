/*
 * Checks that call media frames are sealed and opened correctly, and that a frame which cannot be
 * handled yields no output. Tests build a key provider holding one key per participant, then
 * create sending and receiving cryptors that share it, so a receiver finds the sender's key by
 * participant name and key index. A sealed frame carries its codec header in the clear, then the
 * encrypted body and tag, then a trailer with the IV, the IV length and the key index. Several
 * tests cut or alter frames at fixed offsets, so they depend on that layout. A cryptor must be
 * enabled and have a key at its current index before it passes frames.
 */
#include "services/calls/frame_cryptor.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/errors.h"

namespace velaro::app::calls {
namespace VELARO_FILE_SCOPE {

// Repeats one byte value 32 times, so different fills give different keys.
SecretBytes material(char fill) { return SecretBytes::copyOf(QByteArray(32, fill)); }

// Both participants use index 0 but hold different material, so opening a frame under the wrong
// name fails on the key itself, not on a missing index.
std::shared_ptr<FrameKeyProvider> callKeys() {
  auto keys = std::make_shared<FrameKeyProvider>(
      KeyProviderOptions{.ratchetSalt = QByteArray(kCallRatchetSalt)});
  keys->setKey(QStringLiteral("caller"), 0, material(1));
  keys->setKey(QStringLiteral("callee"), 0, material(2));
  return keys;
}

// Returns an enabled cryptor. The callback keeps the raw states pointer, so a vector passed here
// must outlive the cryptor; callers declare it first. With null, state changes are ignored.
std::unique_ptr<FrameCryptor> ready(std::shared_ptr<FrameKeyProvider> keys, const char* participant,
                                    FrameDirection direction, FrameCodec codec,
                                    std::vector<FrameCryptorState>* states = nullptr) {
  auto cryptor = std::make_unique<FrameCryptor>(std::move(keys), QString::fromLatin1(participant), direction, codec,
                                                [states](FrameCryptorState state) {
                                                  if (states) states->push_back(state);
                                                });
  cryptor->setEnabled(true);
  return cryptor;
}

TEST(FrameCryptor, FramesRoundTripWithTheCodecsHeaderInTheClear) {
  struct Case {
    const char* name;
    FrameCodec codec;
    QByteArray frame;
    // Number of leading bytes expected to stay unencrypted, capped by the frame's own length: 2
    // for the two-byte VP8 frame, 0 for the empty one.
    qsizetype clear;
  };
  const QByteArray keyFrame = QByteArray::fromHex("1002009d012a8002e001") + QByteArray(500, 'k');
  const QByteArray deltaFrame = QByteArray::fromHex("310200") + QByteArray(120, 'd');
  const Case cases[] = {
      {"opus", FrameCodec::audio, QByteArray::fromHex("78") + QByteArray(60, 'a'), 1},
      {"vp8 key frame", FrameCodec::vp8, keyFrame, 10},
      {"vp8 delta frame", FrameCodec::vp8, deltaFrame, 3},
      {"frame shorter than its header", FrameCodec::vp8, QByteArray::fromHex("1002"), 2},
      {"empty frame", FrameCodec::audio, QByteArray(), 0},
  };
  const auto keys = callKeys();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto sender = ready(keys, "caller", FrameDirection::encrypt, c.codec);
    // The receiver is given the sender's name, because the name selects the key.
    const auto receiver = ready(keys, "caller", FrameDirection::decrypt, c.codec);
    const std::optional<QByteArray> sealed = sender->transform(c.frame);
    ASSERT_TRUE(sealed);
    // Overhead is a 16-byte tag, a 12-byte IV and 2 trailer bytes, so the 61-byte opus frame
    // becomes 91 and the empty frame becomes 30.
    EXPECT_EQ(sealed->size(), c.frame.size() + 16 + 12 + 2);
    EXPECT_EQ(sealed->first(c.clear), c.frame.first(c.clear));
    // Without a body both slices would be empty and equal, and the inequality check would fail.
    if (c.frame.size() > c.clear) {
      EXPECT_NE(sealed->sliced(c.clear, c.frame.size() - c.clear), c.frame.sliced(c.clear));
    }
    EXPECT_EQ(sealed->right(2), QByteArray::fromHex("0c00")) << "IV length, key index";
    EXPECT_EQ(receiver->transform(*sealed), c.frame);
    EXPECT_EQ(sender->state(), FrameCryptorState::ok);
    EXPECT_EQ(receiver->state(), FrameCryptorState::ok);
  }
}

// Made with Python's hmac and cryptography packages: HKDF-SHA-256 with the
// ratchet salt and 128 zero bytes of info, then AES-128-GCM.
TEST(FrameCryptor, OpensAFrameSealedByAnotherImplementation) {
  auto keys = std::make_shared<FrameKeyProvider>(KeyProviderOptions{.ratchetSalt = QByteArray(kCallRatchetSalt)});
  QByteArray ikm;
  for (char byte = 1; byte <= 32; ++byte) ikm.append(byte);
  keys->setKey(QStringLiteral("callee"), 0, SecretBytes::copyOf(ikm));
  const auto receiver = ready(keys, "callee", FrameDirection::decrypt, FrameCodec::vp8);
  // 49 bytes: 3 clear, 16 of encrypted body, 16 of tag, 12 of IV, then the IV length and key
  // index.
  const QByteArray sealed = QByteArray::fromHex(
      "31020097648acc085f5e4bb210bf9e315888bb2d196b677d8843627b4e0c18f5e85079a1b2c3d400000000000000070c00");
  EXPECT_EQ(receiver->transform(sealed), QByteArray::fromHex("310200") + "delta frame body");
}

TEST(FrameCryptor, AFrameThatDoesNotOpenIsDroppedAndReportedOnce) {
  const auto keys = callKeys();
  const auto sender = ready(keys, "caller", FrameDirection::encrypt, FrameCodec::vp8);
  const QByteArray frame = QByteArray::fromHex("1002009d012a8002e001") + QByteArray(200, 'x');
  const QByteArray sealed = *sender->transform(frame);
  QByteArray header = sealed;
  // Byte 1 lies within the 10 clear bytes, so this case proves that the header is authenticated
  // although it is not encrypted.
  header[1] = 0x7f;
  QByteArray body = sealed;
  // Offset 20 is past the 10-byte header and so inside the ciphertext; flipping one bit is enough.
  body[20] = static_cast<char>(body[20] ^ 1);
  QByteArray farIndex = sealed;
  // The last byte is the key index, and 20 is beyond the ring's highest index, 15.
  farIndex[farIndex.size() - 1] = 20;
  QByteArray otherIvLength = sealed;
  otherIvLength[otherIvLength.size() - 2] = 8;
  struct Case {
    const char* name;
    const char* participant;
    QByteArray frame;
    FrameCryptorState state;
  };
  // The plain frame ends in 'x' bytes, which read as IV length 120 and key index 120. Expecting
  // decryptionFailed there, not missingKey, means a bad IV length takes precedence over an absent
  // key.
  const Case cases[] = {
      {"the other direction's key", "callee", sealed, FrameCryptorState::decryptionFailed},
      {"a changed clear header", "caller", header, FrameCryptorState::decryptionFailed},
      {"a changed body", "caller", body, FrameCryptorState::decryptionFailed},
      {"a key index without a key", "caller", farIndex, FrameCryptorState::missingKey},
      {"an IV of another length", "caller", otherIvLength, FrameCryptorState::decryptionFailed},
      {"a truncated frame", "caller", sealed.first(20), FrameCryptorState::decryptionFailed},
      {"a plain frame", "caller", frame, FrameCryptorState::decryptionFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FrameCryptorState> states;
    const auto receiver = ready(keys, c.participant, FrameDirection::decrypt, FrameCodec::vp8, &states);
    EXPECT_FALSE(receiver->transform(c.frame));
    // The same failure again must not add a second entry to states, since only a change of state
    // is reported.
    EXPECT_FALSE(receiver->transform(c.frame));
    EXPECT_EQ(states, std::vector{c.state});
  }
}

TEST(FrameCryptor, NothingPassesWhileNotReady) {
  const auto keys = callKeys();
  const QByteArray frame = QByteArray::fromHex("78") + QByteArray(40, 'a');
  // Built directly because ready() would enable it.
  FrameCryptor idle(keys, QStringLiteral("caller"), FrameDirection::encrypt, FrameCodec::audio);
  EXPECT_FALSE(idle.transform(frame)) << "not enabled";

  std::vector<FrameCryptorState> states;
  const auto unkeyed = ready(keys, "caller", FrameDirection::encrypt, FrameCodec::audio, &states);
  // callKeys() fills only index 0, so index 3 is empty.
  unkeyed->setKeyIndex(3);
  EXPECT_FALSE(unkeyed->transform(frame)) << "no key at the index";
  unkeyed->setKeyIndex(0);
  EXPECT_TRUE(unkeyed->transform(frame));
  // The cryptor has already sealed a frame with this key, so this also checks that it does not go
  // on using it once the provider is disposed.
  keys->dispose();
  EXPECT_FALSE(unkeyed->transform(frame)) << "keys disposed";
  EXPECT_EQ(states, (std::vector{FrameCryptorState::missingKey, FrameCryptorState::ok,
                                  FrameCryptorState::missingKey}));
}

TEST(FrameCryptor, TheKeyRingHoldsSixteenKeys) {
  FrameKeyProvider keys(KeyProviderOptions{.ratchetSalt = QByteArray(kCallRatchetSalt)});
  keys.setKey(QStringLiteral("caller"), 15, material(3));
  EXPECT_THROW(keys.setKey(QStringLiteral("caller"), 16, material(3)), StateError);
  EXPECT_THROW(keys.setKey(QStringLiteral("caller"), -1, material(3)), StateError);
}

// AES-GCM loses its protection if an IV repeats under one key, and here two senders share the
// caller's key.
TEST(FrameCryptor, TwoSendersOfOneKeyNeverShareAnIv) {
  const auto keys = callKeys();
  const auto audio = ready(keys, "caller", FrameDirection::encrypt, FrameCodec::audio);
  const auto video = ready(keys, "caller", FrameDirection::encrypt, FrameCodec::audio);
  const QByteArray frame(30, 'f');
  // The last 14 bytes are the IV and the 2-byte trailer; taking the first 12 of them leaves the
  // IV.
  const QByteArray first = audio->transform(frame)->right(14).first(12);
  const QByteArray second = audio->transform(frame)->right(14).first(12);
  const QByteArray other = video->transform(frame)->right(14).first(12);
  EXPECT_NE(first, second);
  // The first four IV bytes differ between senders and stay fixed within one, so the remaining
  // eight must change from frame to frame.
  EXPECT_NE(first.first(4), other.first(4));
  EXPECT_EQ(first.first(4), second.first(4));
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::calls
