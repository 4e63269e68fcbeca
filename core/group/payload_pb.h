/*
 * Declares the records as plain structs and ties their members to protocol-buffer field numbers.
 * The tuple from each fields() is the description that encoding and decoding work from, so a
 * member left out of it would not travel. The numbers are part of the wire format: giving one a
 * new meaning or type makes peers misread each other. The functions at the end cover the two
 * records that are also used apart from the table of kinds.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/bytes.h"
#include "protobuf/record.h"

// The protocol-buffer records of the group payloads. AdminProposal and
// Approvals are also what votes sign and commits carry.
namespace velaro::group {

namespace pb {

using protobuf::field;

struct GroupInvite {
  std::string invite_id;
  std::string group_name;
  bool rejoin = false;
  Bytes gid_hash;
  bool single = false;
  // The wire carries the numbers and not the names, so a member can be renamed as long as it keeps
  // its number.
  static constexpr auto fields() {
    return std::tuple{field(1, &GroupInvite::invite_id), field(2, &GroupInvite::group_name),
                      field(3, &GroupInvite::rejoin), field(4, &GroupInvite::gid_hash),
                      field(5, &GroupInvite::single)};
  }
};

struct GroupInviteAccept {
  std::string invite_id;
  Bytes key_package;
  static constexpr auto fields() {
    return std::tuple{field(1, &GroupInviteAccept::invite_id), field(2, &GroupInviteAccept::key_package)};
  }
};

struct GroupInviteDecline {
  std::string invite_id;
  static constexpr auto fields() { return std::tuple{field(1, &GroupInviteDecline::invite_id)}; }
};

struct GroupWelcome {
  Bytes gid_raw;
  Bytes welcome;
  // A repeated field on the wire, with one occurrence for each SID.
  std::vector<std::string> invitees;
  std::string invite_id;
  std::int64_t invite_expires = 0;
  static constexpr auto fields() {
    return std::tuple{field(1, &GroupWelcome::gid_raw), field(2, &GroupWelcome::welcome),
                      field(3, &GroupWelcome::invitees), field(4, &GroupWelcome::invite_id),
                      field(5, &GroupWelcome::invite_expires)};
  }
};

struct GroupWelcomeFwd {
  std::string invitee_sid;
  Bytes welcome;
  std::string proposal_id;
  static constexpr auto fields() {
    return std::tuple{field(1, &GroupWelcomeFwd::invitee_sid), field(2, &GroupWelcomeFwd::welcome),
                      field(3, &GroupWelcomeFwd::proposal_id)};
  }
};

struct AdminProposal {
  std::string proposal_id;
  std::string type;
  std::string sid;
  Bytes key_package;
  bool rejoin = false;
  std::string text;
  // Unsigned here but signed in GroupPayload, so the conversion in payload.cpp checks the range
  // both ways.
  std::uint64_t expires = 0;
  static constexpr auto fields() {
    return std::tuple{field(1, &AdminProposal::proposal_id), field(2, &AdminProposal::type),
                      field(3, &AdminProposal::sid),         field(4, &AdminProposal::key_package),
                      field(5, &AdminProposal::rejoin),      field(6, &AdminProposal::text),
                      field(7, &AdminProposal::expires)};
  }
  // Compares all members: two proposals with the same proposal_id still differ if, say, their
  // expiry or key package does.
  bool operator==(const AdminProposal&) const = default;
};

struct AdminVote {
  std::string proposal_id;
  // Starts as false, so a vote approves only when the field says so.
  bool approve = false;
  std::string reason;
  Bytes sig;
  static constexpr auto fields() {
    return std::tuple{field(1, &AdminVote::proposal_id), field(2, &AdminVote::approve),
                      field(3, &AdminVote::reason), field(4, &AdminVote::sig)};
  }
};

// Has no message kind of its own; it travels as a nested message inside Approvals.
struct Approval {
  std::string sid;
  Bytes sig;
  static constexpr auto fields() { return std::tuple{field(1, &Approval::sid), field(2, &Approval::sig)}; }
  bool operator==(const Approval&) const = default;
};

struct Approvals {
  std::string proposal_id;
  // Kept as bytes because protobuf encoding is not canonical: decoding and encoding again may give
  // other bytes, and a signature over the first ones would no longer match.
  Bytes proposal;  // the AdminProposal exactly as the proposer encoded it
  std::vector<Approval> approvals;
  static constexpr auto fields() {
    return std::tuple{field(1, &Approvals::proposal_id), field(2, &Approvals::proposal),
                      field(3, &Approvals::approvals)};
  }
  bool operator==(const Approvals&) const = default;
};

}  // namespace pb

Bytes encode_admin_proposal_pb(const pb::AdminProposal& proposal);
std::optional<pb::AdminProposal> decode_admin_proposal_pb(ByteView bytes);
Bytes encode_approvals_pb(const pb::Approvals& approvals);
std::optional<pb::Approvals> decode_approvals_pb(ByteView bytes);

}  // namespace velaro::group
