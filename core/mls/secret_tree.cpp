#include "mls/secret_tree.h"

#include <algorithm>

#include "mls/mls_error.h"
#include "mls/suite.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

namespace tm = tree_math;

namespace {

MessageKey derive_key(ByteView secret, std::uint32_t generation) {
  return {generation, derive_tree_secret(secret, "key", generation, kAeadKeySize),
          derive_tree_secret(secret, "nonce", generation, kAeadNonceSize)};
}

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
  if (next_generation_ == UINT32_MAX) fail(MlsError::Kind::State, "sender ratchet exhausted");
  MessageKey key = derive_key(secret_, next_generation_);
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
      const bool in_window =
          next_generation_ - generation <= limits.out_of_order_tolerance;
      fail_invalid(in_window ? "message key generation already used"
                             : "message key generation too old");
    }
    lookup.key = copy_key(it->second);
    lookup.kept = true;
    return lookup;
  }
  if (generation == UINT32_MAX || generation - next_generation_ > limits.maximum_forward_distance)
    fail_invalid("message key generation too far ahead");

  SecretBytes secret = SecretBytes::copy_of(secret_);
  for (std::uint32_t at = next_generation_; at < generation; ++at) {
    if (generation - at < limits.out_of_order_tolerance) lookup.skipped.push_back(derive_key(secret, at));
    secret = derive_tree_secret(secret, "secret", at, kHashSize);
  }
  lookup.key = derive_key(secret, generation);
  lookup.next_secret = derive_tree_secret(secret, "secret", generation, kHashSize);
  return lookup;
}

void SenderRatchet::consume(Lookup lookup, const SenderRatchetLimits& limits) {
  if (lookup.kept) {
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
    return next_generation_ - entry.first > limits.out_of_order_tolerance;
  });
}

SenderRatchet SenderRatchet::clone() const {
  SenderRatchet out(SecretBytes::copy_of(secret_));
  out.next_generation_ = next_generation_;
  for (const auto& [generation, key] : kept_) out.kept_.emplace(generation, copy_key(key));
  return out;
}

void SenderRatchet::encode(TlsWriter& writer) const {
  writer.u32(next_generation_);
  writer.opaque(secret_);
  writer.vector([&] {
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

SecretTree::SecretTree(ByteView encryption_secret, std::uint32_t leaf_count)
    : leaf_count_(leaf_count) {
  node_secrets_.emplace(tm::root(leaf_count), SecretBytes::copy_of(encryption_secret));
}

SenderRatchet& SecretTree::ratchet(LeafIndex leaf, RatchetKind kind) {
  if (leaf >= leaf_count_) fail_invalid("sender leaf outside the tree");
  auto found = ratchets_.find(leaf);
  if (found == ratchets_.end()) {
    // Walk down from the root to the lowest ancestor that still holds its
    // secret, then derive towards the leaf, deleting each consumed parent.
    const NodeIndex target = tm::leaf_node(leaf);
    NodeIndex node = tm::root(leaf_count_);
    while (!node_secrets_.contains(node)) {
      if (tm::is_leaf(node)) throw Panic("secret tree lost a leaf secret");
      node = target < node ? tm::left(node) : tm::right(node);
    }
    while (node != target) {
      SecretBytes secret = std::move(node_secrets_.at(node));
      node_secrets_.erase(node);
      node_secrets_.insert_or_assign(tm::left(node),
                                     expand_with_label(secret, "tree", as_bytes("left"), kHashSize));
      node_secrets_.insert_or_assign(tm::right(node),
                                     expand_with_label(secret, "tree", as_bytes("right"), kHashSize));
      node = target < node ? tm::left(node) : tm::right(node);
    }
    const SecretBytes leaf_secret = std::move(node_secrets_.at(target));
    node_secrets_.erase(target);
    found = ratchets_
                .emplace(leaf, std::pair(SenderRatchet(expand_with_label(leaf_secret, "handshake", {},
                                                                         kHashSize)),
                                         SenderRatchet(expand_with_label(leaf_secret, "application",
                                                                         {}, kHashSize))))
                .first;
  }
  return kind == RatchetKind::Handshake ? found->second.first : found->second.second;
}

SecretTree SecretTree::clone() const {
  SecretTree out;
  out.leaf_count_ = leaf_count_;
  for (const auto& [node, secret] : node_secrets_)
    out.node_secrets_.emplace(node, SecretBytes::copy_of(secret));
  for (const auto& [leaf, pair] : ratchets_)
    out.ratchets_.emplace(leaf, std::pair(pair.first.clone(), pair.second.clone()));
  return out;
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
    SenderRatchet handshake = SenderRatchet::decode(ratchets);
    SenderRatchet application = SenderRatchet::decode(ratchets);
    out.ratchets_.insert_or_assign(leaf, std::pair(std::move(handshake), std::move(application)));
  }
  return out;
}

SenderDataKey sender_data_key(ByteView sender_data_secret, ByteView ciphertext) {
  const ByteView sample = ciphertext.subspan(0, std::min(ciphertext.size(), kHashSize));
  return {expand_with_label(sender_data_secret, "key", sample, kAeadKeySize),
          expand_with_label(sender_data_secret, "nonce", sample, kAeadNonceSize)};
}

}  // namespace velaro::mls
