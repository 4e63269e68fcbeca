/*
 * Gives access to the epoch a staged commit leads to, and saves and restores the commit. The
 * accessors go through next(), which fails when no next epoch is held, so callers should ask
 * removes_self() first.
 */
#include "mls/staged_commit.h"

#include "mls/mls_error.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

const EpochState& StagedCommit::next() const {
  if (!next_) fail(MlsError::Kind::State, "the commit removes this member");
  return *next_;
}

const RatchetTree& StagedCommit::tree() const { return next().tree; }

SecretBytes StagedCommit::export_secret(std::string_view label, ByteView context, std::size_t length) const {
  return next().secrets.export_secret(label, context, length);
}

const SecretBytes& StagedCommit::epoch_authenticator() const { return next().secrets.epoch_authenticator; }

void StagedCommit::encode(TlsWriter& writer) const {
  writer.u64(epoch_);
  writer.u32(committer_);
  write_list(writer, proposals_);
  write_optional(writer, path_leaf_);
  extensions_.encode(writer);
  // This byte tells decode whether an epoch state follows; it is 0 for a commit that removes this
  // member.
  writer.boolean(next_ != nullptr);
  if (next_) next_->encode(writer);
}

StagedCommit StagedCommit::decode(TlsReader& reader, std::uint16_t version) {
  StagedCommit out;
  out.epoch_ = reader.u64();
  out.committer_ = reader.u32();
  out.proposals_ = read_list<QueuedProposal>(reader);
  out.path_leaf_ = read_optional<LeafNode>(reader);
  out.extensions_ = ExtensionList::decode(reader);
  // Only the epoch state depends on the version; the fields before it are read alike for all.
  if (reader.boolean()) out.next_ = std::make_unique<EpochState>(EpochState::decode(reader, version));
  return out;
}

}  // namespace velaro::mls
