#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "base/bytes.h"
#include "base/secret_bytes.h"
#include "mls/framing.h"
#include "mls/group_context.h"
#include "mls/key_schedule.h"
#include "mls/ratchet_tree.h"
#include "mls/secret_tree.h"
#include "mls/treekem.h"

namespace velaro::mls {

class TlsReader;
class TlsWriter;

// Everything a member holds for the current epoch of a group.
struct EpochState {
  GroupContext context;
  Bytes interim_transcript_hash;
  Bytes confirmation_tag;  // of the commit that began the epoch
  RatchetTree tree;
  LeafIndex own_leaf = 0;
  TreePrivateKeys private_keys;
  EpochSecrets secrets;
  SecretTree secret_tree;

  // Roots the epoch's secret tree in the encryption secret, which is then
  // deleted: only the tree's unconsumed secrets remain.
  void plant_secret_tree();

  // In the current state format; decode reads any `version` of it and
  // refuses a sealed epoch whose seal does not match its bytes.
  void encode(TlsWriter& writer) const;
  static EpochState decode(TlsReader& reader, std::uint16_t version);
};

// A member of an earlier epoch, as far as a late message needs it.
struct PastMember {
  Bytes signature_key;
  Credential credential;
};

// An earlier epoch kept for late application messages.
struct PastEpoch {
  GroupContext context;
  LeafIndex own_leaf = 0;
  SecretBytes sender_data_secret;
  SecretTree secret_tree;
  std::map<LeafIndex, PastMember> members;

  // Keeps what late messages of the epoch need; the rest is dropped.
  static PastEpoch keep(EpochState& state);

  void encode(TlsWriter& writer) const;
  static PastEpoch decode(TlsReader& reader);
};

// A proposal of the current epoch, with the reference a commit names it by.
struct QueuedProposal {
  Bytes ref;
  Proposal proposal;
  Sender sender;

  void encode(TlsWriter& writer) const;
  static QueuedProposal decode(TlsReader& reader);
  bool operator==(const QueuedProposal&) const = default;
};

// MakeProposalRef: RefHash over the AuthenticatedContent that carried it.
Bytes proposal_ref(const AuthenticatedContent& content);

}  // namespace velaro::mls
