/*
 * Derives the message keys of an epoch from one encryption secret. Secrets pass from the root of a
 * binary tree down to a leaf, then into the leaf's two ratchets, which turn out numbered keys and
 * nonces. Sending moves a ratchet on at once. Receiving has two steps: look_up works on copies and
 * changes nothing, and consume applies its result. A Lookup fits only the ratchet state it was
 * taken from, so the same ratchet must not move between the two calls.
 */
#include "mls/secret_tree.h"

#include <algorithm>

#include "mls/mls_error.h"
#include "mls/suite.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

namespace tm = tree_math;

namespace {

// The secret must already be the one of this generation: the number is mixed in as context but
// does not step the ratchet.
MessageKey derive_key(ByteView secret, std::uint32_t generation) {
  return {generation, derive_tree_secret(secret, "key", generation, kAeadKeySize),
          derive_tree_secret(secret, "nonce", generation, kAeadNonceSize)};
}

// look_up has to leave a kept entry in place until consume erases it, so it hands out this copy.
MessageKey copy_key(const MessageKey& key) {
  return {key.generation, SecretBytes::copy_of(key.key), SecretBytes::copy_of(key.nonce)};
}

void encode_key(TlsWriter& writer, const MessageKey& key) {
  writer.u32(key.generation);
  writer.opaque(key.key);
  writer.opaque(key.nonce);
}

MessageKey decode_key(TlsReader& reader) {
  MessageKey key;
  key.generation = reader.u32();
  key.key = reader.secret();
  key.nonce = reader.secret();
  return key;
}

}  // namespace

MessageKey SenderRatchet::next() {
  // A step past UINT32_MAX would wrap the counter to 0 and hand out generation numbers a second
  // time.
  if (next_generation_ == UINT32_MAX) fail(MlsError::Kind::State, "sender ratchet exhausted");
  MessageKey key = derive_key(secret_, next_generation_);
  // Key and next secret both come from the old secret, so the key is taken first. With the old
  // secret overwritten, the ratchet can no longer recompute the key it gave out.
  secret_ = derive_tree_secret(secret_, "secret", next_generation_, kHashSize);
  ++next_generation_;
  return key;
}

SenderRatchet::Lookup SenderRatchet::look_up(std::uint32_t generation,
                                             const SenderRatchetLimits& limits) const {
  Lookup lookup;
  if (generation < next_generation_) {
    const auto it = kept_.find(generation);
    if (it == kept_.end()) {
      // The window only picks the message here; both cases fail. With next generation 10 and
      // tolerance 5, a missing 5 is reported as used and a missing 4 as too old.
      const bool in_window = next_generation_ - generation <= limits.out_of_order_tolerance;
      fail_invalid(in_window ? "message key generation already used" : "message key generation too old");
    }
    lookup.key = copy_key(it->second);
    lookup.kept = true;
    return lookup;
  }
  // consume() sets the next generation to this one plus 1, which would wrap for UINT32_MAX. The
  // distance limit bounds how many derivations one message can cause.
  if (generation == UINT32_MAX || generation - next_generation_ > limits.maximum_forward_distance)
    fail_invalid("message key generation too far ahead");

  SecretBytes secret = SecretBytes::copy_of(secret_);
  for (std::uint32_t at = next_generation_; at < generation; ++at) {
    // Derives just the skipped keys that consume() would keep. With next generation 4, a message
    // of generation 7 and tolerance 2, only 6 is stored; 4 and 5 merely step the secret.
    if (generation - at < limits.out_of_order_tolerance) lookup.skipped.push_back(derive_key(secret, at));
    secret = derive_tree_secret(secret, "secret", at, kHashSize);
  }
  lookup.key = derive_key(secret, generation);
  lookup.next_secret = derive_tree_secret(secret, "secret", generation, kHashSize);
  return lookup;
}

void SenderRatchet::consume(Lookup lookup, const SenderRatchetLimits& limits) {
  if (lookup.kept) {
    // A kept key lies behind the head of the ratchet, so the counter and secret stay as they are.
    kept_.erase(lookup.key.generation);
    return;
  }
  for (MessageKey& skipped : lookup.skipped) {
    const std::uint32_t generation = skipped.generation;
    kept_.insert_or_assign(generation, std::move(skipped));
  }
  next_generation_ = lookup.key.generation + 1;
  secret_ = std::move(lookup.next_secret);
  // Keep the window: generations at most `tolerance` behind the newest one.
  std::erase_if(kept_, [&](const auto& entry) {
    // For entries from look_up the difference is at least 1. With next generation 8 and tolerance
    // 2, 6 stays and 5 goes; a tolerance of 0 keeps nothing.
    return next_generation_ - entry.first > limits.out_of_order_tolerance;
  });
}

void SenderRatchet::encode(TlsWriter& writer) const {
  writer.u32(next_generation_);
  writer.opaque(secret_);
  writer.vector([&] {
    // Each entry carries its generation, from which decode rebuilds the map key.
    for (const auto& entry : kept_) encode_key(writer, entry.second);
  });
}

SenderRatchet SenderRatchet::decode(TlsReader& reader) {
  SenderRatchet out;
  out.next_generation_ = reader.u32();
  out.secret_ = reader.secret();
  TlsReader kept = reader.vector();
  while (!kept.done()) {
    MessageKey key = decode_key(kept);
    const std::uint32_t generation = key.generation;
    out.kept_.insert_or_assign(generation, std::move(key));
  }
  return out;
}

// Only the root's secret is held at first; the others are derived when a leaf is first used.
SecretTree::SecretTree(ByteView encryption_secret, std::uint32_t leaf_count) : leaf_count_(leaf_count) {
  node_secrets_.emplace(tm::root(leaf_count), SecretBytes::copy_of(encryption_secret));
}

namespace {

SecretBytes tree_child(ByteView secret, bool left) {
  return expand_with_label(secret, "tree", as_bytes(left ? "left" : "right"), kHashSize);
}

SecretBytes ratchet_root(ByteView leaf_secret, RatchetKind kind) {
  return expand_with_label(leaf_secret, kind == RatchetKind::Handshake ? "handshake" : "application", {},
                           kHashSize);
}

}  // namespace

// Walks down from the root to the first held secret. Left subtrees have the lower node indices, so
// comparing with the target picks the side: with four leaves, leaf 1 is node 2, and the walk goes
// from 3 left to 1, then right to 2.
NodeIndex SecretTree::held_ancestor(LeafIndex leaf) const {
  if (leaf >= leaf_count_) fail_invalid("sender leaf outside the tree");
  const NodeIndex target = tm::leaf_node(leaf);
  NodeIndex node = tm::root(leaf_count_);
  while (!node_secrets_.contains(node)) {
    // A leaf's secret goes away once its ratchets exist, and both callers look for those first.
    // Getting here therefore means inconsistent state, not a bad message.
    if (tm::is_leaf(node)) throw Panic("secret tree lost a leaf secret");
    node = target < node ? tm::left(node) : tm::right(node);
  }
  return node;
}

SenderRatchet& SecretTree::ratchet(LeafIndex leaf, RatchetKind kind) {
  auto found = ratchets_.find(leaf);
  if (found == ratchets_.end()) {
    // Derive from the held ancestor down to the leaf, deleting each parent
    // once both its children exist.
    const NodeIndex target = tm::leaf_node(leaf);
    NodeIndex node = held_ancestor(leaf);
    while (node != target) {
      SecretBytes secret = std::move(node_secrets_.at(node));
      node_secrets_.erase(node);
      // Both children are stored although only one is on the path: the parent is gone, and the
      // other child is all that the leaves below it can be derived from.
      node_secrets_.insert_or_assign(tm::left(node), tree_child(secret, true));
      node_secrets_.insert_or_assign(tm::right(node), tree_child(secret, false));
      node = target < node ? tm::left(node) : tm::right(node);
    }
    // Both ratchets are made together because the leaf secret is deleted and could not be derived
    // again for the second one.
    const SecretBytes leaf_secret = std::move(node_secrets_.at(target));
    node_secrets_.erase(target);
    found = ratchets_
                .emplace(leaf, std::pair(SenderRatchet(ratchet_root(leaf_secret, RatchetKind::Handshake)),
                                         SenderRatchet(ratchet_root(leaf_secret, RatchetKind::Application))))
                .first;
  }
  return kind == RatchetKind::Handshake ? found->second.first : found->second.second;
}

SenderRatchet::Lookup SecretTree::look_up(LeafIndex leaf, RatchetKind kind, std::uint32_t generation,
                                          const SenderRatchetLimits& limits) const {
  if (const auto found = ratchets_.find(leaf); found != ratchets_.end())
    return (kind == RatchetKind::Handshake ? found->second.first : found->second.second)
        .look_up(generation, limits);
  // First message of this sender: derive its ratchet aside, keeping the tree as it is.
  const NodeIndex target = tm::leaf_node(leaf);
  NodeIndex node = held_ancestor(leaf);
  // A copy, as the held secret must survive a message that proves false. Siblings are not stored
  // on the way down either.
  SecretBytes secret = SecretBytes::copy_of(node_secrets_.at(node));
  while (node != target) {
    const bool left = target < node;
    secret = tree_child(secret, left);
    node = left ? tm::left(node) : tm::right(node);
  }
  // The temporary ratchet starts at generation 0, just like the one consume() will create from the
  // untouched node secrets, so the Lookup fits that one too.
  return SenderRatchet(ratchet_root(secret, kind)).look_up(generation, limits);
}

void SecretTree::consume(LeafIndex leaf, RatchetKind kind, SenderRatchet::Lookup lookup,
                         const SenderRatchetLimits& limits) {
  // For a sender's first message this is where the ratchets are created and the node secrets on
  // the path deleted.
  ratchet(leaf, kind).consume(std::move(lookup), limits);
}

void SecretTree::encode(TlsWriter& writer) const {
  writer.u32(leaf_count_);
  writer.vector([&] {
    for (const auto& [node, secret] : node_secrets_) {
      writer.u32(node);
      writer.opaque(secret);
    }
  });
  writer.vector([&] {
    for (const auto& [leaf, pair] : ratchets_) {
      writer.u32(leaf);
      pair.first.encode(writer);
      pair.second.encode(writer);
    }
  });
}

SecretTree SecretTree::decode(TlsReader& reader) {
  SecretTree out;
  out.leaf_count_ = reader.u32();
  TlsReader nodes = reader.vector();
  while (!nodes.done()) {
    const NodeIndex node = nodes.u32();
    out.node_secrets_.insert_or_assign(node, nodes.secret());
  }
  TlsReader ratchets = reader.vector();
  while (!ratchets.done()) {
    const LeafIndex leaf = ratchets.u32();
    // Read in separate statements because the order in which function arguments are evaluated is
    // not fixed, and handshake was written first.
    SenderRatchet handshake = SenderRatchet::decode(ratchets);
    SenderRatchet application = SenderRatchet::decode(ratchets);
    out.ratchets_.insert_or_assign(leaf, std::pair(std::move(handshake), std::move(application)));
  }
  return out;
}

SenderDataKey sender_data_key(ByteView sender_data_secret, ByteView ciphertext) {
  // A ciphertext shorter than 32 bytes is used whole: 20 bytes give a sample of 20, 500 bytes one
  // of 32.
  const ByteView sample = ciphertext.subspan(0, std::min(ciphertext.size(), kHashSize));
  return {expand_with_label(sender_data_secret, "key", sample, kAeadKeySize),
          expand_with_label(sender_data_secret, "nonce", sample, kAeadNonceSize)};
}

}  // namespace velaro::mls
