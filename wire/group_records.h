/*
 * Declares what the group functions take and return as plain aggregates over a vocabulary V. State
 * goes in and out as bytes inside the results, so a caller carries the newest state from one call
 * to the next instead of holding an object. Larger results nest smaller records by value or in
 * lists, and the generic code reaches them by recursing through fields(). Members, initialisers
 * and the tuple in fields() therefore have to change together.
 */
#pragma once

#include <cstdint>
#include <tuple>

#include "wire/vocabulary.h"

// Records of the group functions, fields in wire order.
namespace velaro {

// The member's own identity, from which the core builds its group credential.
template <class V>
struct MlsIdentityOf {
  wire::StringOf<V> sid;
  wire::BytesOf<V> ik_pub;
  // The initialiser matters for comparison: without it a default-initialised record would hold an
  // indeterminate number, and operator== would read it.
  std::int64_t dk_created = 0;
  wire::BytesOf<V> dk_cert_sig;
  bool operator==(const MlsIdentityOf&) const = default;
  static constexpr auto fields() {
    using R = MlsIdentityOf;
    return std::tuple{&R::sid, &R::ik_pub, &R::dk_created, &R::dk_cert_sig};
  }
};

// Result of group_key_package and group_key_package_without_single.
template <class V>
struct KeyPackageOutOf {
  wire::BytesOf<V> key_package;
  wire::BytesOf<V> state;  // the key-package store that group_join needs
  bool operator==(const KeyPackageOutOf&) const = default;
  static constexpr auto fields() {
    using R = KeyPackageOutOf;
    // Both fields are byte strings, so the compiler cannot catch a swap; a reader with the other
    // order would take the private store for the package.
    return std::tuple{&R::key_package, &R::state};
  }
};

// Result of every call that may make a commit.
template <class V>
struct GroupOutOf {
  // The five fields share one type and have no presence flag, so a part that a call did not make
  // can only show as empty bytes.
  wire::BytesOf<V> state;
  wire::BytesOf<V> commit;
  wire::BytesOf<V> welcome;
  wire::BytesOf<V> relay_auth;
  wire::BytesOf<V> next_relay_auth;
  bool operator==(const GroupOutOf&) const = default;
  static constexpr auto fields() {
    using R = GroupOutOf;
    return std::tuple{&R::state, &R::commit, &R::welcome, &R::relay_auth, &R::next_relay_auth};
  }
};

// Result of group_encrypt and group_leave.
template <class V>
struct GroupSentOf {
  wire::BytesOf<V> state;
  wire::BytesOf<V> message;
  bool operator==(const GroupSentOf&) const = default;
  static constexpr auto fields() {
    using R = GroupSentOf;
    return std::tuple{&R::state, &R::message};
  }
};

// One entry of the members list in GroupInfoOf, which is why it is declared first.
template <class V>
struct GroupMemberOf {
  wire::StringOf<V> sid;
  std::uint32_t join_order = 0;
  bool admin = false;
  bool operator==(const GroupMemberOf&) const = default;
  static constexpr auto fields() {
    using R = GroupMemberOf;
    // The tuple size is compared with the number of members: a fourth member left out here gives 3
    // against 4, and lists_every_member turns false.
    return std::tuple{&R::sid, &R::join_order, &R::admin};
  }
};

// A snapshot of a group as plain values. It does not follow later changes, so it has to be taken
// again after the state moves on.
template <class V>
struct GroupInfoOf {
  wire::BytesOf<V> gid_raw;
  wire::BytesOf<V> gid_hash;
  std::int64_t epoch = 0;
  bool active = false;
  wire::ListOf<V, GroupMemberOf<V>> members;
  wire::StringOf<V> name;
  wire::StringOf<V> announcement;
  wire::BytesOf<V> relay_auth;
  bool pending_commit = false;
  wire::ListOf<V, wire::StringOf<V>> executed;
  bool single = false;
  bool operator==(const GroupInfoOf&) const = default;
  static constexpr auto fields() {
    using R = GroupInfoOf;
    // This order is the wire order, and it equals the order of declaration, which makes the eleven
    // entries easy to check by eye. Inserting a field in the middle shifts all that follow, so
    // both sides must be built from the same list.
    return std::tuple{&R::gid_raw,        &R::gid_hash, &R::epoch,        &R::active,
                      &R::members,        &R::name,     &R::announcement, &R::relay_auth,
                      &R::pending_commit, &R::executed, &R::single};
  }
};

// Result of group_process.
template <class V>
struct GroupProcessedOf {
  wire::BytesOf<V> state;
  wire::StringOf<V> kind;
  wire::StringOf<V> sender;
  wire::BytesOf<V> data;
  std::int64_t epoch = 0;
  wire::StringOf<V> commit_kind;
  wire::BytesOf<V> proposal;
  wire::StringOf<V> leaver;
  bool self_removed = false;
  // Held by value and not as an optional, so a result without info still has all eleven fields at
  // their defaults. An empty info cannot be told from an absent one by its presence; epoch 0 and
  // active false may just be defaults.
  GroupInfoOf<V> info;
  bool operator==(const GroupProcessedOf&) const = default;
  static constexpr auto fields() {
    using R = GroupProcessedOf;
    return std::tuple{&R::state,       &R::kind,     &R::sender, &R::data,         &R::epoch,
                      &R::commit_kind, &R::proposal, &R::leaver, &R::self_removed, &R::info};
  }
};

// Result of group_process_run: the outcomes of the messages taken, in order
// (without state and info), and the state after the last of them.
template <class V>
struct GroupRunOf {
  // Kept once, outside the list, so that a run of three messages carries one state and not three.
  wire::BytesOf<V> state;
  wire::ListOf<V, GroupProcessedOf<V>> processed;
  bool operator==(const GroupRunOf&) const = default;
  static constexpr auto fields() {
    using R = GroupRunOf;
    return std::tuple{&R::state, &R::processed};
  }
};

// One sid with its signature; GroupPayloadOf holds a list of these, so several approvals can
// travel in a single payload.
template <class V>
struct GroupApprovalOf {
  wire::StringOf<V> sid;
  wire::BytesOf<V> sig;
  bool operator==(const GroupApprovalOf&) const = default;
  static constexpr auto fields() {
    using R = GroupApprovalOf;
    return std::tuple{&R::sid, &R::sig};
  }
};

// One flat record for every kind of group payload; each kind uses some fields.
template <class V>
struct GroupPayloadOf {
  wire::StringOf<V> invite_id;
  wire::StringOf<V> group_name;
  // A plain flag, like approve and single below: false is also the default, so a reader must know
  // the kind of payload before giving it a meaning.
  bool rejoin = false;
  wire::BytesOf<V> key_package;
  wire::BytesOf<V> gid_raw;
  wire::BytesOf<V> gid_hash;
  wire::BytesOf<V> welcome;
  wire::StringOf<V> proposal_id;
  wire::StringOf<V> proposal_type;
  wire::StringOf<V> sid;
  wire::StringOf<V> text;
  std::int64_t expires = 0;
  bool approve = false;
  wire::StringOf<V> reason;
  wire::BytesOf<V> sig;
  wire::BytesOf<V> proposal;
  wire::ListOf<V, GroupApprovalOf<V>> approvals;
  // Separate from the single sid above; filling one does not fill the other.
  wire::ListOf<V, wire::StringOf<V>> sids;
  bool single = false;
  bool operator==(const GroupPayloadOf&) const = default;
  static constexpr auto fields() {
    using R = GroupPayloadOf;
    // All nineteen fields are listed whatever the kind, so those a kind does not use go along as
    // empty values.
    return std::tuple{&R::invite_id, &R::group_name, &R::rejoin,      &R::key_package,   &R::gid_raw,
                      &R::gid_hash,  &R::welcome,    &R::proposal_id, &R::proposal_type, &R::sid,
                      &R::text,      &R::expires,    &R::approve,     &R::reason,        &R::sig,
                      &R::proposal,  &R::approvals,  &R::sids,        &R::single};
  }
};

using MlsIdentity = MlsIdentityOf<CoreVocabulary>;
using KeyPackageOut = KeyPackageOutOf<CoreVocabulary>;
using GroupOut = GroupOutOf<CoreVocabulary>;
using GroupSent = GroupSentOf<CoreVocabulary>;
using GroupMember = GroupMemberOf<CoreVocabulary>;
using GroupInfo = GroupInfoOf<CoreVocabulary>;
using GroupProcessed = GroupProcessedOf<CoreVocabulary>;
using GroupRun = GroupRunOf<CoreVocabulary>;
using GroupApproval = GroupApprovalOf<CoreVocabulary>;
using GroupPayload = GroupPayloadOf<CoreVocabulary>;

}  // namespace velaro
