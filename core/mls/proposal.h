/*
 * Holds the data types for the changes a group member can propose, and the two wrappers that carry
 * them. Each body struct has its own encode and decode; Proposal joins them in a variant whose
 * order gives the wire type, and ProposalOrRef holds either a Proposal or a reference to one. The
 * defaulted comparisons go field by field.
 */
#pragma once

#include <cstdint>
#include <variant>

#include "base/bytes.h"
#include "mls/extensions.h"
#include "mls/key_package.h"
#include "mls/leaf_node.h"

namespace velaro::mls {

class TlsReader;
class TlsWriter;

namespace proposal_type {
// These numbers must match the order of the alternatives in Proposal::body: decode switches on
// them, while encode derives the type from the variant index.
inline constexpr std::uint16_t kAdd = 1;
inline constexpr std::uint16_t kUpdate = 2;
inline constexpr std::uint16_t kRemove = 3;
inline constexpr std::uint16_t kPsk = 4;
inline constexpr std::uint16_t kReInit = 5;
inline constexpr std::uint16_t kExternalInit = 6;
inline constexpr std::uint16_t kGroupContextExtensions = 7;
}  // namespace proposal_type

// The enumerators of both enums are cast to the byte that goes on the wire, so their values must
// not change.
enum class PskType : std::uint8_t { External = 1, Resumption = 2 };
enum class ResumptionUsage : std::uint8_t { Application = 1, ReInit = 2, Branch = 3 };

// The type decides which fields count; the nonce belongs to both. Equality includes the nonce, so
// one PSK named with two different nonces counts as two IDs in the duplicate check of a commit.
struct PreSharedKeyId {
  PskType type = PskType::External;
  Bytes psk_id;                                          // external
  ResumptionUsage usage = ResumptionUsage::Application;  // resumption
  Bytes psk_group_id;                                    // resumption
  std::uint64_t psk_epoch = 0;                           // resumption
  Bytes psk_nonce;

  void encode(TlsWriter& writer) const;
  static PreSharedKeyId decode(TlsReader& reader);
  bool operator==(const PreSharedKeyId&) const = default;
};

struct Add {
  KeyPackage key_package;
  void encode(TlsWriter& writer) const;
  static Add decode(TlsReader& reader);
  bool operator==(const Add&) const = default;
};

struct Update {
  LeafNode leaf_node;
  void encode(TlsWriter& writer) const;
  static Update decode(TlsReader& reader);
  bool operator==(const Update&) const = default;
};

struct Remove {
  // A leaf index, not a node index: leaf 3 sits at node 6 of the tree array.
  std::uint32_t removed = 0;
  void encode(TlsWriter& writer) const;
  static Remove decode(TlsReader& reader);
  bool operator==(const Remove&) const = default;
};

struct PreSharedKey {
  PreSharedKeyId psk;
  void encode(TlsWriter& writer) const;
  static PreSharedKey decode(TlsReader& reader);
  bool operator==(const PreSharedKey&) const = default;
};

struct ReInit {
  Bytes group_id;
  std::uint16_t version = kMls10;
  std::uint16_t cipher_suite = kCipherSuite;
  ExtensionList extensions;
  void encode(TlsWriter& writer) const;
  static ReInit decode(TlsReader& reader);
  bool operator==(const ReInit&) const = default;
};

struct ExternalInit {
  Bytes kem_output;
  void encode(TlsWriter& writer) const;
  static ExternalInit decode(TlsReader& reader);
  bool operator==(const ExternalInit&) const = default;
};

struct GroupContextExtensions {
  ExtensionList extensions;
  void encode(TlsWriter& writer) const;
  static GroupContextExtensions decode(TlsReader& reader);
  bool operator==(const GroupContextExtensions&) const = default;
};

struct Proposal {
  // Append new kinds at the end only. Moving an alternative changes the wire type of those after
  // it.
  std::variant<Add, Update, Remove, PreSharedKey, ReInit, ExternalInit, GroupContextExtensions> body;

  // The index counts from 0 and the wire types from 1: Remove is at index 2 and gives 3.
  std::uint16_t type() const { return static_cast<std::uint16_t>(body.index() + 1); }
  // Gives null when the body is of another kind, so callers can test and read in one step. The
  // pointer is into this proposal and ends with it.
  template <class T>
  const T* as() const {
    return std::get_if<T>(&body);
  }

  void encode(TlsWriter& writer) const;
  static Proposal decode(TlsReader& reader);
  bool operator==(const Proposal&) const = default;
};

// A proposal in a commit: carried whole or named by its ProposalRef.
struct ProposalOrRef {
  std::variant<Proposal, Bytes> value;

  void encode(TlsWriter& writer) const;
  static ProposalOrRef decode(TlsReader& reader);
  bool operator==(const ProposalOrRef&) const = default;
};

}  // namespace velaro::mls
