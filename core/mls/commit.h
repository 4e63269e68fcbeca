/*
 * Holds a commit's contents: the proposals it applies and, optionally, the sender's fresh keys
 * along its path in the ratchet tree. Member order mirrors the wire order.
 */
#pragma once

#include <optional>
#include <vector>

#include "base/bytes.h"
#include "mls/hpke.h"
#include "mls/leaf_node.h"
#include "mls/proposal.h"

namespace velaro::mls {

// Declarations suffice, as the readers and writers appear only as reference parameters.
class TlsReader;
class TlsWriter;

struct UpdatePathNode {
  Bytes encryption_key;
  std::vector<HpkeCiphertext> encrypted_path_secret;

  void encode(TlsWriter& writer) const;
  static UpdatePathNode decode(TlsReader& reader);
  bool operator==(const UpdatePathNode&) const = default;
};

struct UpdatePath {
  LeafNode leaf_node;
  std::vector<UpdatePathNode> nodes;

  void encode(TlsWriter& writer) const;
  static UpdatePath decode(TlsReader& reader);
  bool operator==(const UpdatePath&) const = default;
};

struct Commit {
  std::vector<ProposalOrRef> proposals;
  // Absent and present are encoded differently, so an empty optional survives a round trip.
  std::optional<UpdatePath> path;

  void encode(TlsWriter& writer) const;
  static Commit decode(TlsReader& reader);
  bool operator==(const Commit&) const = default;
};

}  // namespace velaro::mls
