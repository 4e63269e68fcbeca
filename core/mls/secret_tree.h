#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/secret_bytes.h"
#include "mls/tree_math.h"

namespace velaro::mls {

class TlsReader;
class TlsWriter;

using tree_math::LeafIndex;
using tree_math::NodeIndex;

enum class RatchetKind : std::uint8_t { Handshake = 0, Application = 1 };

struct SenderRatchetLimits {
  // How many generations behind the newest one received are still accepted
  // (when not used yet).
  std::uint32_t out_of_order_tolerance = 5;
  // How many generations a message may skip ahead of the next expected one.
  std::uint32_t maximum_forward_distance = 1000;
};

struct MessageKey {
  std::uint32_t generation = 0;
  SecretBytes key;
  SecretBytes nonce;
};

// One symmetric hash ratchet of a sender. Keys are deleted once used; keys of
// skipped generations are kept only within the out-of-order window.
class SenderRatchet {
 public:
  SenderRatchet() = default;
  explicit SenderRatchet(SecretBytes secret) : secret_(std::move(secret)) {}
  SenderRatchet(SenderRatchet&&) = default;
  SenderRatchet& operator=(SenderRatchet&&) = default;

  // The key of the next generation, for sending.
  MessageKey next();

  // A received generation's key, found or derived without changing the
  // ratchet; apply it with consume() once the message proved authentic.
  struct Lookup {
    MessageKey key;
    bool kept = false;  // the key came from the kept ones
    std::vector<MessageKey> skipped;
    SecretBytes next_secret;
  };
  Lookup look_up(std::uint32_t generation, const SenderRatchetLimits& limits) const;
  void consume(Lookup lookup, const SenderRatchetLimits& limits);

  void encode(TlsWriter& writer) const;
  static SenderRatchet decode(TlsReader& reader);

 private:
  std::uint32_t next_generation_ = 0;
  SecretBytes secret_;
  std::map<std::uint32_t, MessageKey> kept_;
};

// The secret tree of an epoch: node secrets derived from the encryption secret
// on demand and deleted once their children exist, and each sender's two ratchets.
class SecretTree {
 public:
  SecretTree() = default;
  SecretTree(ByteView encryption_secret, std::uint32_t leaf_count);
  SecretTree(SecretTree&&) = default;
  SecretTree& operator=(SecretTree&&) = default;

  std::uint32_t leaf_count() const { return leaf_count_; }

  // The next key of a sender's ratchet, for sending.
  MessageKey next_key(LeafIndex leaf, RatchetKind kind) { return ratchet(leaf, kind).next(); }
  // A received generation's key; nothing changes until it is consumed.
  SenderRatchet::Lookup look_up(LeafIndex leaf, RatchetKind kind, std::uint32_t generation,
                                const SenderRatchetLimits& limits) const;
  void consume(LeafIndex leaf, RatchetKind kind, SenderRatchet::Lookup lookup,
               const SenderRatchetLimits& limits);

  void encode(TlsWriter& writer) const;
  static SecretTree decode(TlsReader& reader);

 private:
  SenderRatchet& ratchet(LeafIndex leaf, RatchetKind kind);
  // The lowest ancestor of a leaf whose secret is still held.
  NodeIndex held_ancestor(LeafIndex leaf) const;

  std::uint32_t leaf_count_ = 0;
  std::map<NodeIndex, SecretBytes> node_secrets_;
  std::map<LeafIndex, std::pair<SenderRatchet, SenderRatchet>> ratchets_;
};

// The sender data key and nonce of a PrivateMessage, from the first KDF.Nh
// bytes of its ciphertext.
struct SenderDataKey {
  SecretBytes key;
  SecretBytes nonce;
};
SenderDataKey sender_data_key(ByteView sender_data_secret, ByteView ciphertext);

}  // namespace velaro::mls
