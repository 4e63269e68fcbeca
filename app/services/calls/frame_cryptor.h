#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "bindings/secret_bytes.h"
#include "wire/wiped_buffer.h"

// End-to-end encryption of whole encoded media frames, between encoder and
// packetiser and between depacketiser and decoder. A frame leaves as
//   clear header || AES-128-GCM ciphertext and tag || IV (12) || 12 || key index
// with the header as additional data; docs/design-notes.md has the details.
namespace velaro::app::calls {

// The 1:1 call's ratchet label, the HKDF salt on both ends.
inline constexpr char kCallRatchetSalt[] = "zq/talk/r7";
// The group and room calls' label: one key for every seat.
inline constexpr char kGroupCallRatchetSalt[] = "zq/gtalk/r7";

enum class FrameCodec { audio, vp8 };

// How many leading bytes stay readable for the packetiser: the Opus TOC
// byte; VP8's frame tag, plus start code and size on a key frame.
qsizetype clearFrameBytes(FrameCodec codec, QByteArrayView frame);

struct KeyProviderOptions {
  bool sharedKey = false;  // one key for every participant
  QByteArray ratchetSalt;
  int ratchetWindowSize = 0;  // no ratcheting on a failed frame
  int failureTolerance = -1;  // never give up on a sender
  int keyRingSize = 16;
  bool discardFrameWhenCryptorNotReady = true;
};

// The frame keys of the participants, each a ring of AES keys derived by
// HKDF-SHA-256 from key material. Used from streaming threads; every key is
// zero-filled on dispose and destruction.
class FrameKeyProvider {
 public:
  explicit FrameKeyProvider(KeyProviderOptions options);

  const KeyProviderOptions& options() const { return options_; }
  // Fails with a state error for an index outside the ring.
  void setKey(const QString& participant, int index, const SecretBytes& material);
  // Runs with the AES key, when one is set, under the provider's lock.
  bool withKey(const QString& participant, int index,
               const std::function<void(const wire::WipedBuffer&)>& use) const;
  void dispose();

 private:
  KeyProviderOptions options_;
  mutable std::mutex lock_;
  std::map<QString, std::vector<wire::WipedBuffer>> rings_;
};

enum class FrameCryptorState { new_, ok, encryptionFailed, decryptionFailed, missingKey, keyRatcheted, internalError };

const char* frameCryptorStateName(FrameCryptorState state);

enum class FrameDirection { encrypt, decrypt };

// One sender's or receiver's cryptor. transform runs on the streaming
// thread; the setters on any thread. State changes reach the listener on
// the transforming thread.
class FrameCryptor {
 public:
  FrameCryptor(std::shared_ptr<FrameKeyProvider> keys, QString participant, FrameDirection direction,
               FrameCodec codec, std::function<void(FrameCryptorState)> onState = {});

  void setKeyIndex(int index) { keyIndex_ = index; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool enabled() const { return enabled_; }
  FrameCryptorState state() const { return state_; }

  // The frame to pass on; none drops it.
  std::optional<QByteArray> transform(QByteArrayView frame);

 private:
  std::optional<QByteArray> encrypt(QByteArrayView frame);
  std::optional<QByteArray> decrypt(QByteArrayView frame);
  void report(FrameCryptorState state);

  std::shared_ptr<FrameKeyProvider> keys_;
  QString participant_;
  FrameDirection direction_;
  FrameCodec codec_;
  std::function<void(FrameCryptorState)> onState_;
  std::atomic<int> keyIndex_{0};
  std::atomic<bool> enabled_{false};
  std::atomic<FrameCryptorState> state_{FrameCryptorState::new_};
  std::array<std::uint8_t, 4> ivSalt_{};
  std::uint64_t sent_ = 0;
};

}  // namespace velaro::app::calls
