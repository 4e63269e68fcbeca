/*
 * Translates between the encoded record of a message kind and the flat GroupPayload, driven by the
 * table kKinds. Each row joins a kind's name to its record type and to bindings that can copy in
 * both directions. Decoding finds the row by name, parses the bytes as its record and runs
 * to_payload of each binding; encoding fills a fresh record through to_record and then encodes it.
 * A new kind therefore needs a record and a row, while the two public functions stay as they are.
 */
#include "group/payload.h"

#include <string>
#include <tuple>

#include "base/checked_int.h"
#include "base/error.h"
#include "group/payload_pb.h"

namespace velaro::group {

namespace {

// A record field that carries a GroupPayload field of the same type.
template <class R, class T>
struct Same {
  // These say which field to use on either side and hold no values, so one binding serves any pair
  // of record and payload.
  T R::*record;
  T GroupPayload::*payload;
  void to_record(const GroupPayload& from, R& to) const { to.*record = from.*payload; }
  void to_payload(const R& from, GroupPayload& to) const { to.*payload = from.*record; }
};

// T is deduced from both pointers, so binding two fields of different types does not compile.
template <class R, class T>
constexpr Same<R, T> same(T R::*record, T GroupPayload::*payload) {
  return {record, payload};
}

// The unsigned expiry of an admin proposal; the payload carries it signed.
struct ProposalExpiry {
  void to_record(const GroupPayload& from, pb::AdminProposal& to) const {
    // The record's field is unsigned, and a plain conversion would turn -1 into
    // 18446744073709551615.
    to.expires = require_non_negative(from.expires, "expires");
  }
  void to_payload(const pb::AdminProposal& from, GroupPayload& to) const {
    // The other direction has the opposite limit: the record can hold values above
    // 9223372036854775807, which the signed field cannot.
    to.expires = require_signed_range(from.expires, "expires");
  }
};

// Same needs one type on both sides; this binding instead rebuilds each approval from its sid and
// sig, in the same order. It appends, which relies on the target list being empty, as it is in the
// fresh objects that both callers pass.
struct ApprovalList {
  void to_record(const GroupPayload& from, pb::Approvals& to) const {
    to.approvals.reserve(from.approvals.size());
    for (const auto& approval : from.approvals) to.approvals.push_back({approval.sid, approval.sig});
  }
  void to_payload(const pb::Approvals& from, GroupPayload& to) const {
    to.approvals.reserve(from.approvals.size());
    for (const auto& approval : from.approvals) to.approvals.push_back({approval.sid, approval.sig});
  }
};

// One row of the table. Its type depends on the record and the bindings, so rows differ in type:
// kKinds has to be a tuple, and code that visits it a generic lambda.
template <class R, class... Bindings>
struct Kind {
  using Record = R;
  std::string_view name;
  std::tuple<Bindings...> bindings;
};

template <class R, class... Bindings>
constexpr Kind<R, Bindings...> kind(std::string_view name, Bindings... bindings) {
  return {name, {bindings...}};
}

using GP = GroupPayload;

// Record fields with different names may share a payload field: invite_expires of a welcome and
// the expiry of an admin proposal both use `expires`. The first is signed on both sides and goes
// through Same without a range check.
constexpr auto kKinds = std::tuple{
    kind<pb::GroupInvite>(
        "group_invite", same(&pb::GroupInvite::invite_id, &GP::invite_id),
        same(&pb::GroupInvite::group_name, &GP::group_name), same(&pb::GroupInvite::rejoin, &GP::rejoin),
        same(&pb::GroupInvite::gid_hash, &GP::gid_hash), same(&pb::GroupInvite::single, &GP::single)),
    kind<pb::GroupInviteAccept>("group_invite_accept",
                                same(&pb::GroupInviteAccept::invite_id, &GP::invite_id),
                                same(&pb::GroupInviteAccept::key_package, &GP::key_package)),
    kind<pb::GroupInviteDecline>("group_invite_decline",
                                 same(&pb::GroupInviteDecline::invite_id, &GP::invite_id)),
    kind<pb::GroupWelcome>("group_welcome", same(&pb::GroupWelcome::gid_raw, &GP::gid_raw),
                           same(&pb::GroupWelcome::welcome, &GP::welcome),
                           same(&pb::GroupWelcome::invitees, &GP::sids),
                           same(&pb::GroupWelcome::invite_id, &GP::invite_id),
                           same(&pb::GroupWelcome::invite_expires, &GP::expires)),
    kind<pb::GroupWelcomeFwd>("group_welcome_fwd", same(&pb::GroupWelcomeFwd::invitee_sid, &GP::sid),
                              same(&pb::GroupWelcomeFwd::welcome, &GP::welcome),
                              same(&pb::GroupWelcomeFwd::proposal_id, &GP::proposal_id)),
    kind<pb::Approvals>("group_dissolve", same(&pb::Approvals::proposal_id, &GP::proposal_id),
                        same(&pb::Approvals::proposal, &GP::proposal), ApprovalList{}),
    kind<pb::AdminProposal>("admin_proposal", same(&pb::AdminProposal::proposal_id, &GP::proposal_id),
                            same(&pb::AdminProposal::type, &GP::proposal_type),
                            same(&pb::AdminProposal::sid, &GP::sid),
                            same(&pb::AdminProposal::key_package, &GP::key_package),
                            same(&pb::AdminProposal::rejoin, &GP::rejoin),
                            same(&pb::AdminProposal::text, &GP::text), ProposalExpiry{}),
    kind<pb::AdminVote>("admin_vote", same(&pb::AdminVote::proposal_id, &GP::proposal_id),
                        same(&pb::AdminVote::approve, &GP::approve),
                        same(&pb::AdminVote::reason, &GP::reason), same(&pb::AdminVote::sig, &GP::sig)),
};

// Runs `fn` on the kind of that name.
template <class Fn>
void with_kind(std::string_view name, Fn&& fn) {
  // The fold compares names in table order and stops at the first match, as || short-circuits. For
  // "admin_vote" the seven rows before it yield false, and `fn` runs once, on the eighth.
  const bool found = std::apply(
      [&](const auto&... each) { return ((each.name == name ? (fn(each), true) : false) || ...); }, kKinds);
  if (!found) throw Error("未知的群系统消息 " + std::string(name));
}

}  // namespace

GroupPayload decode_group_payload(std::string_view kind_name, ByteView payload) {
  // Fields that the kind has no binding for keep their initial values.
  GroupPayload out;
  with_kind(kind_name, [&](const auto& kind) {
    using Record = typename std::decay_t<decltype(kind)>::Record;
    const auto record = protobuf::decode<Record>(payload);
    if (!record) throw Error("群系统消息格式错误");
    // Bindings run from left to right in the order of the row, and a range error in one of them
    // leaves the function before `out` is returned.
    std::apply([&](const auto&... binding) { (binding.to_payload(*record, out), ...); }, kind.bindings);
  });
  return out;
}

Bytes encode_group_payload(std::string_view kind_name, const GroupPayload& payload) {
  Bytes out;
  with_kind(kind_name, [&](const auto& kind) {
    typename std::decay_t<decltype(kind)>::Record record{};
    std::apply([&](const auto&... binding) { (binding.to_record(payload, record), ...); }, kind.bindings);
    out = protobuf::encode(record);
  });
  return out;
}

}  // namespace velaro::group
