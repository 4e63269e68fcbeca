/*
 * Saves and restores one group epoch, reduces an epoch to a smaller past record, and computes
 * proposal references. The encodings are untagged, so every decode must follow the order of its
 * encode. A live epoch ends in a seal over its own bytes, while a past epoch is written without
 * one. Planting the secret tree and keeping a past epoch both take secrets out of the state they
 * work on, so neither can be repeated on the same state.
 */
#include "mls/epoch_state.h"

#include "base/secret_bytes.h"
#include "mls/mls_error.h"
#include "mls/state_format.h"
#include "mls/suite.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

namespace {

// A saved epoch is sealed with a key of its own secrets, so the node hashes
// and leaf notes it brings are taken only from bytes written by whoever
// holds the epoch: a changed tree or note fails the seal.
constexpr std::string_view kSealLabel = "velaro saved epoch";

Bytes seal_of(const EpochSecrets& secrets, ByteView saved) {
  return mac(secrets.export_secret(kSealLabel, {}, kHashSize), saved);
}

}  // namespace

// Needs the epoch's final tree, since the leaf count fixes the size of the secret tree. The
// encryption secret is then emptied, so a second call would start from an empty secret.
void EpochState::plant_secret_tree() {
  secret_tree = SecretTree(secrets.encryption_secret, tree.leaf_count());
  secrets.encryption_secret = SecretBytes();
}

void EpochState::encode(TlsWriter& writer) const {
  const std::size_t start = writer.size();
  context.encode(writer);
  writer.opaque(interim_transcript_hash);
  writer.opaque(confirmation_tag);
  tree.encode(writer);
  writer.u32(own_leaf);
  private_keys.encode(writer);
  secrets.encode(writer);
  secret_tree.encode(writer);
  tree.encode_remembered(writer);
  // Starting at `start` leaves out whatever the writer held before this epoch. The seal is
  // computed before opaque appends it, so it does not cover itself.
  writer.opaque(seal_of(secrets, ByteView(writer.bytes()).subspan(start)));
}

EpochState EpochState::decode(TlsReader& reader, std::uint16_t version) {
  const std::size_t start = reader.offset();
  EpochState out;
  out.context = GroupContext::decode(reader);
  out.interim_transcript_hash = reader.opaque();
  out.confirmation_tag = reader.opaque();
  out.tree = RatchetTree::decode(reader);
  out.own_leaf = reader.u32();
  out.private_keys = TreePrivateKeys::decode(reader);
  out.secrets = EpochSecrets::decode(reader);
  out.secret_tree = SecretTree::decode(reader);
  // Older saves end here, without remembered tree data or a seal, so reading on would consume
  // bytes that belong to whatever follows.
  if (version < kSealedEpochVersion) return out;
  out.tree.decode_remembered(reader);
  // Taken before the stored seal is read, so the span ends where the sealed bytes end, just as in
  // encode.
  const Bytes expected = seal_of(out.secrets, reader.since(start));
  if (!constant_time_equal(expected, reader.opaque_view()))
    fail_malformed("the saved epoch does not match its seal");
  return out;
}

// Moves the sender data secret and the secret tree out of the given state, which can no longer
// serve its messages afterwards; the context is only copied.
PastEpoch PastEpoch::keep(EpochState& state) {
  PastEpoch out;
  out.context = state.context;
  out.own_leaf = state.own_leaf;
  out.sender_data_secret = std::move(state.secrets.sender_data_secret);
  out.secret_tree = std::move(state.secret_tree);
  // Blank leaves are skipped and members keep their leaf index as key: with leaves 0 and 2 filled
  // and 1 blank, the map holds 0 and 2.
  for (LeafIndex leaf = 0; leaf < state.tree.leaf_count(); ++leaf)
    if (const LeafNode* member = state.tree.leaf(leaf))
      out.members.emplace(leaf, PastMember{member->signature_key, member->credential});
  return out;
}

void PastEpoch::encode(TlsWriter& writer) const {
  context.encode(writer);
  writer.u32(own_leaf);
  writer.opaque(sender_data_secret);
  secret_tree.encode(writer);
  writer.vector([&] {
    for (const auto& [leaf, member] : members) {
      writer.u32(leaf);
      writer.opaque(member.signature_key);
      member.credential.encode(writer);
    }
  });
}

PastEpoch PastEpoch::decode(TlsReader& reader) {
  PastEpoch out;
  out.context = GroupContext::decode(reader);
  out.own_leaf = reader.u32();
  out.sender_data_secret = reader.secret();
  out.secret_tree = SecretTree::decode(reader);
  TlsReader members = reader.vector();
  // The count is not stored; entries are read until the vector's own bytes run out, so reading
  // cannot run into the next field.
  while (!members.done()) {
    const LeafIndex leaf = members.u32();
    PastMember member;
    member.signature_key = members.opaque();
    member.credential = Credential::decode(members);
    // If a leaf index appears twice, the later entry replaces the earlier one.
    out.members.insert_or_assign(leaf, std::move(member));
  }
  return out;
}

// The sender is saved beside the proposal, because the proposal body alone does not tell who sent
// it.
void QueuedProposal::encode(TlsWriter& writer) const {
  writer.opaque(ref);
  proposal.encode(writer);
  sender.encode(writer);
}

QueuedProposal QueuedProposal::decode(TlsReader& reader) {
  QueuedProposal out;
  out.ref = reader.opaque();
  out.proposal = Proposal::decode(reader);
  out.sender = Sender::decode(reader);
  return out;
}

// Hashes the whole authenticated content, not just the proposal, so the same proposal from two
// senders gets two references.
Bytes proposal_ref(const AuthenticatedContent& content) {
  return ref_hash("MLS 1.0 Proposal Reference", tls_encode(content));
}

}  // namespace velaro::mls
