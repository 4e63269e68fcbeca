// A group's whole state as bytes, in the versioned format of state_format.h.
#include "mls/group.h"
#include "mls/state_format.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

// Writes the sections in the order load reads them. The result contains the PSKs, and whatever
// secrets the state holds, in plain form, so it needs the protection due to key material. The
// identity validator is a function and is not written.
Bytes Group::serialize() const {
  TlsWriter writer;
  write_state_header(writer, kGroupStateMagic);
  config_.encode(writer);
  writer.boolean(active_);
  state_.encode(writer);
  write_list(writer, proposals_);
  writer.vector([&] {
    for (const PastEpoch& past : past_) past.encode(writer);
  });
  writer.vector([&] {
    for (const auto& [epoch, psk] : resumption_psks_) {
      writer.u64(epoch);
      writer.opaque(psk);
    }
  });
  writer.vector([&] {
    for (const auto& [psk_id, psk] : external_psks_) {
      writer.opaque(psk_id);
      writer.opaque(psk);
    }
  });
  write_optional(writer, pending_);
  return writer.take();
}

// The caller supplies the validator again, as it is no part of the saved bytes. The header's
// version goes on to the decoders of the epoch state and the staged commit.
Group Group::load(ByteView bytes, IdentityValidator validate_identity) {
  TlsReader reader(bytes);
  const std::uint16_t version = read_state_header(reader, kGroupStateMagic);
  Group group;
  group.validate_identity_ = std::move(validate_identity);
  group.config_ = GroupConfig::decode(reader);
  group.active_ = reader.boolean();
  group.state_ = EpochState::decode(reader, version);
  group.proposals_ = read_list<QueuedProposal>(reader);
  // Each list gets a reader limited to its own length, so its loop ends there and not in the next
  // section.
  TlsReader past = reader.vector();
  while (!past.done()) group.past_.push_back(PastEpoch::decode(past));
  TlsReader resumption = reader.vector();
  while (!resumption.done()) {
    const std::uint64_t epoch = resumption.u64();
    group.resumption_psks_.emplace_back(epoch, resumption.secret());
  }
  TlsReader external = reader.vector();
  while (!external.done()) {
    Bytes psk_id = external.opaque();
    group.external_psks_.insert_or_assign(std::move(psk_id), external.secret());
  }
  // The boolean is the presence mark that write_optional put before the staged commit.
  if (reader.boolean()) group.pending_ = StagedCommit::decode(reader, version);
  reader.finish();
  return group;
}

}  // namespace velaro::mls
