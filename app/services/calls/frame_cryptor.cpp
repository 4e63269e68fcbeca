/*
 * Encrypts and decrypts single media frames with AES-128-GCM, leaving a few leading bytes
 * readable. The key provider turns raw key material into AES keys and keeps them in a ring per
 * participant, or in one ring for everybody when the key is shared. A cryptor works in one
 * direction: transform() picks the path, which looks its key up by index in the provider at each
 * frame, so a key has to be set before frames can pass. A sealed frame carries its IV and key
 * index in its trailer, and the receiver takes both from there. Results reach the state callback
 * only when the state changes.
 */
#include "services/calls/frame_cryptor.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include "runtime/errors.h"

namespace velaro::app::calls {

namespace {

constexpr qsizetype kFrameIvSize = 12;
constexpr qsizetype kFrameTagSize = 16;
constexpr qsizetype kFrameTrailerSize = 2;  // IV length, key index
constexpr std::size_t kFrameAesKeySize = 16;

// HKDF with SHA-256: the ratchet salt and the key material give a 16-byte AES key. Both sides need
// the same salt and material, or no frame opens.
wire::WipedBuffer deriveFrameAesKey(QByteArrayView salt, QByteArrayView material) {
  wire::WipedBuffer key(kFrameAesKeySize);
  // 128 zero bytes of info, as the browsers' key providers use.
  const std::array<unsigned char, 128> info{};
  EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
  std::size_t length = key.size();
  // The chain stops at the first step that fails, and the context is freed before the throw, so a
  // failure leaks nothing.
  const bool derived =
      context && EVP_PKEY_derive_init(context) > 0 && EVP_PKEY_CTX_set_hkdf_md(context, EVP_sha256()) > 0 &&
      EVP_PKEY_CTX_set1_hkdf_salt(context, reinterpret_cast<const unsigned char*>(salt.data()),
                                  static_cast<int>(salt.size())) > 0 &&
      EVP_PKEY_CTX_set1_hkdf_key(context, reinterpret_cast<const unsigned char*>(material.data()),
                                 static_cast<int>(material.size())) > 0 &&
      EVP_PKEY_CTX_add1_hkdf_info(context, info.data(), static_cast<int>(info.size())) > 0 &&
      EVP_PKEY_derive(context, key.data(), &length) > 0;
  EVP_PKEY_CTX_free(context);
  if (!derived) throw StateError(QStringLiteral("frame key derivation failed"));
  return key;
}

// AES-128-GCM over one frame; false when the library or the tag refuses.
bool frameAesGcm(bool seal, const wire::WipedBuffer& key, QByteArrayView iv, QByteArrayView aad,
                 QByteArrayView in, unsigned char* out, unsigned char* tag) {
  // The tag is written when sealing and read when opening. GCM adds no padding, so out needs
  // exactly as many bytes as in. The 12-byte IV is GCM's default length, which is why no length is
  // set.
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  if (!context) return false;
  const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.data());
  int length = 0;
  bool done = EVP_CipherInit_ex(context, EVP_aes_128_gcm(), nullptr, key.data(), ivBytes, seal ? 1 : 0) > 0 &&
              (aad.isEmpty() || EVP_CipherUpdate(context, nullptr, &length,
                                                 reinterpret_cast<const unsigned char*>(aad.data()),
                                                 static_cast<int>(aad.size())) > 0) &&
              (in.isEmpty() || EVP_CipherUpdate(context, out, &length,
                                                reinterpret_cast<const unsigned char*>(in.data()),
                                                static_cast<int>(in.size())) > 0);
  // The expected tag must be set before the final call, since that call does the comparison. When
  // sealing, the tag exists only after it.
  if (done && !seal) done = EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, kFrameTagSize, tag) > 0;
  done = done && EVP_CipherFinal_ex(context, out + in.size(), &length) > 0;
  if (done && seal) done = EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, kFrameTagSize, tag) > 0;
  EVP_CIPHER_CTX_free(context);
  return done;
}

}  // namespace

// Counts the leading bytes that stay unencrypted: 10 for a VP8 key frame, 3 for other VP8 frames,
// 1 for other codecs. A shorter frame stays clear as a whole, so a 2-byte VP8 frame gives at most
// 2.
qsizetype clearFrameBytes(FrameCodec codec, QByteArrayView frame) {
  if (frame.isEmpty()) return 0;
  qsizetype clear = 1;
  // A VP8 key frame has the inverse key-frame bit clear.
  if (codec == FrameCodec::vp8) clear = (static_cast<std::uint8_t>(frame[0]) & 1) == 0 ? 10 : 3;
  return std::min(clear, frame.size());
}

FrameKeyProvider::FrameKeyProvider(KeyProviderOptions options) : options_(std::move(options)) {}

void FrameKeyProvider::setKey(const QString& participant, int index, const SecretBytes& material) {
  // The index travels as one byte in the frame trailer, hence the limit of 255 even for a larger
  // ring.
  if (index < 0 || index >= options_.keyRingSize || index > 255) {
    throw StateError(QStringLiteral("key index outside the key ring"));
  }
  // Derived before the lock is taken, so frames in progress don't wait for it.
  wire::WipedBuffer key = deriveFrameAesKey(options_.ratchetSalt, material.view());
  const std::scoped_lock hold(lock_);
  std::vector<wire::WipedBuffer>& ring = rings_[options_.sharedKey ? QString() : participant];
  // The ring gets its full size on first use; slots without a key are told by their size of zero
  // in withKey().
  if (ring.empty()) ring.resize(static_cast<std::size_t>(options_.keyRingSize));
  ring[static_cast<std::size_t>(index)] = std::move(key);
}

// Runs use under the lock, so the key can't be replaced or cleared meanwhile. The reference must
// not be kept after use returns. False means that there is no key at that index and use was not
// called.
bool FrameKeyProvider::withKey(const QString& participant, int index,
                               const std::function<void(const wire::WipedBuffer&)>& use) const {
  const std::scoped_lock hold(lock_);
  const auto ring = rings_.find(options_.sharedKey ? QString() : participant);
  if (ring == rings_.end() || index < 0 || static_cast<std::size_t>(index) >= ring->second.size()) return false;
  const wire::WipedBuffer& key = ring->second[static_cast<std::size_t>(index)];
  if (key.size() == 0) return false;
  use(key);
  return true;
}

// Afterwards withKey() finds nothing, and cryptors report missingKey until a key is set again.
void FrameKeyProvider::dispose() {
  const std::scoped_lock hold(lock_);
  rings_.clear();
}

const char* frameCryptorStateName(FrameCryptorState state) {
  switch (state) {
    case FrameCryptorState::new_: return "new";
    case FrameCryptorState::ok: return "ok";
    case FrameCryptorState::encryptionFailed: return "encryptionFailed";
    case FrameCryptorState::decryptionFailed: return "decryptionFailed";
    case FrameCryptorState::missingKey: return "missingKey";
    case FrameCryptorState::keyRatcheted: return "keyRatcheted";
    case FrameCryptorState::internalError: return "internalError";
  }
  return "internalError";
}

FrameCryptor::FrameCryptor(std::shared_ptr<FrameKeyProvider> keys, QString participant, FrameDirection direction,
                           FrameCodec codec, std::function<void(FrameCryptorState)> onState)
    : keys_(std::move(keys)),
      participant_(std::move(participant)),
      direction_(direction),
      codec_(codec),
      onState_(std::move(onState)) {
  // Two cryptors of one key (audio and video) must never share an IV.
  if (RAND_bytes(ivSalt_.data(), static_cast<int>(ivSalt_.size())) != 1) {
    throw StateError(QStringLiteral("no random bytes for the frame IV"));
  }
}

std::optional<QByteArray> FrameCryptor::transform(QByteArrayView frame) {
  // While disabled, a frame is either dropped or passed on unchanged, as the provider's options
  // say.
  if (!enabled_) {
    if (keys_->options().discardFrameWhenCryptorNotReady) return std::nullopt;
    return frame.toByteArray();
  }
  return direction_ == FrameDirection::encrypt ? encrypt(frame) : decrypt(frame);
}

std::optional<QByteArray> FrameCryptor::encrypt(QByteArrayView frame) {
  const qsizetype clear = clearFrameBytes(codec_, frame);
  const qsizetype body = frame.size() - clear;
  // Layout: clear bytes, ciphertext, tag, IV, IV length, key index. A 100-byte VP8 delta frame has
  // 3 clear and 97 encrypted bytes and grows to 3 + 97 + 16 + 12 + 2 = 130.
  QByteArray out(clear + body + kFrameTagSize + kFrameIvSize + kFrameTrailerSize, Qt::Uninitialized);
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  // An empty frame's data may be null, which memcpy must never get.
  if (clear > 0) std::memcpy(bytes, frame.data(), static_cast<std::size_t>(clear));
  unsigned char* iv = bytes + clear + body + kFrameTagSize;
  std::memcpy(iv, ivSalt_.data(), ivSalt_.size());
  // The counter advances even if sealing then fails, so no later frame reuses the value under this
  // salt.
  const std::uint64_t counter = sent_++;
  // Big-endian in the last eight IV bytes, after the salt: counter 258 ends in 1, 2.
  for (int i = 0; i < 8; ++i) iv[4 + i] = static_cast<unsigned char>(counter >> (56 - 8 * i));
  iv[kFrameIvSize] = kFrameIvSize;
  // One copy serves both the trailer and the key lookup, so the two can't disagree.
  const int index = keyIndex_;
  iv[kFrameIvSize + 1] = static_cast<unsigned char>(index);
  bool sealed = false;
  const bool keyed = keys_->withKey(participant_, index, [&](const wire::WipedBuffer& key) {
    // The clear bytes go in as additional data: readable, but a change to them makes the tag fail.
    sealed = frameAesGcm(true, key, QByteArrayView(iv, kFrameIvSize), frame.first(clear), frame.sliced(clear),
                         bytes + clear, bytes + clear + body);
  });
  if (!keyed) {
    report(FrameCryptorState::missingKey);
    return std::nullopt;
  }
  if (!sealed) {
    report(FrameCryptorState::encryptionFailed);
    return std::nullopt;
  }
  report(FrameCryptorState::ok);
  return out;
}

std::optional<QByteArray> FrameCryptor::decrypt(QByteArrayView frame) {
  // Even an empty frame takes 16 + 12 + 2 = 30 bytes once sealed.
  if (frame.size() < kFrameTagSize + kFrameIvSize + kFrameTrailerSize) {
    report(FrameCryptorState::decryptionFailed);
    return std::nullopt;
  }
  const auto index = static_cast<std::uint8_t>(frame[frame.size() - 1]);
  const auto ivLength = static_cast<std::uint8_t>(frame[frame.size() - 2]);
  const QByteArrayView sealed = frame.first(frame.size() - kFrameTrailerSize - ivLength);
  if (ivLength != kFrameIvSize || sealed.size() < kFrameTagSize) {
    report(FrameCryptorState::decryptionFailed);
    return std::nullopt;
  }
  // The first byte is sent in clear, so the receiver reaches the sender's count. The cap matters
  // for short frames: a sealed empty frame begins with its tag, and 16 - 16 leaves 0 clear bytes
  // whatever that byte says.
  const qsizetype clear = std::min(clearFrameBytes(codec_, frame), sealed.size() - kFrameTagSize);
  const qsizetype body = sealed.size() - clear - kFrameTagSize;
  QByteArray out(clear + body, Qt::Uninitialized);
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  std::memcpy(bytes, frame.data(), static_cast<std::size_t>(clear));
  std::array<unsigned char, kFrameTagSize> tag{};
  // Copied because frameAesGcm() takes a writable tag, while the frame is a read-only view.
  std::memcpy(tag.data(), sealed.data() + clear + body, tag.size());
  bool opened = false;
  const bool keyed = keys_->withKey(participant_, index, [&](const wire::WipedBuffer& key) {
    opened = frameAesGcm(false, key, frame.sliced(sealed.size(), kFrameIvSize), frame.first(clear),
                         sealed.sliced(clear, body), bytes + clear, tag.data());
  });
  if (!keyed) {
    report(FrameCryptorState::missingKey);
    return std::nullopt;
  }
  // The output may already hold unverified plaintext here, so it is dropped and never returned.
  if (!opened) {
    report(FrameCryptorState::decryptionFailed);
    return std::nullopt;
  }
  report(FrameCryptorState::ok);
  return out;
}

void FrameCryptor::report(FrameCryptorState state) {
  // The exchange stores the new state and yields the old one in a single step, so a run of good
  // frames calls back once, on the thread that transforms the frame.
  if (state_.exchange(state) != state && onState_) onState_(state);
}

}  // namespace velaro::app::calls
