/*
 * Declares the group calls around a state that travels as bytes: the caller keeps it and passes it
 * in, and no argument record holds a number or handle for a live group. Where a record has a state
 * it comes first, and where it also has a dk_seed the seed follows as a SecretOf. Rows that take a
 * state are async, while the payload codecs, two key package queries and vote signing are sync.
 * All the rows can fail, the encoder and the queries included.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "wire/api_row.h"
#include "wire/group_records.h"

// Rows of the API table: the group module.
namespace velaro::wire::api {

// The kind is given beside the data, so the caller has to know it before decoding; the result is
// one GroupPayloadOf type whatever the kind.
template <class V>
struct DecodeGroupPayloadArgs {
  wire::StringOf<V> kind;
  wire::BytesOf<V> data;
  static constexpr auto fields() {
    using R = DecodeGroupPayloadArgs;
    return std::tuple{&R::kind, &R::data};
  }
};

using DecodeGroupPayload = wire::Row<13, "decode_group_payload", wire::Mode::sync, wire::Module::group,
                                     DecodeGroupPayloadArgs, GroupPayloadOf, wire::Failure::can_fail>;

// Can fail, unlike the call encoders: kind and payload are given separately, so the types allow a
// pair that does not belong together.
template <class V>
struct EncodeGroupPayloadArgs {
  wire::StringOf<V> kind;
  GroupPayloadOf<V> payload;
  static constexpr auto fields() {
    using R = EncodeGroupPayloadArgs;
    return std::tuple{&R::kind, &R::payload};
  }
};

using EncodeGroupPayload = wire::Row<28, "encode_group_payload", wire::Mode::sync, wire::Module::group,
                                     EncodeGroupPayloadArgs, wire::BytesValue, wire::Failure::can_fail>;

// The row has no value, so the verdict is the outcome itself: success means the check passed, and
// a failure means it did not or could not be made.
template <class V>
struct GroupCheckDissolveArgs {
  wire::BytesOf<V> state;
  // One byte array and not a list, as in group_commit_proposal, so several approvals have to be
  // packed into it beforehand.
  wire::BytesOf<V> approvals;
  static constexpr auto fields() {
    using R = GroupCheckDissolveArgs;
    return std::tuple{&R::state, &R::approvals};
  }
};

using GroupCheckDissolve = wire::Row<45, "group_check_dissolve", wire::Mode::async, wire::Module::group,
                                     GroupCheckDissolveArgs, wire::NoValue, wire::Failure::can_fail>;

// Checks a single vote, one sid with one sig, and reports the verdict by success or failure.
// state, proposal and sig share a type, so their order is not guarded by the compiler.
template <class V>
struct GroupCheckVoteArgs {
  wire::BytesOf<V> state;
  wire::BytesOf<V> proposal;
  wire::StringOf<V> sid;
  wire::BytesOf<V> sig;
  static constexpr auto fields() {
    using R = GroupCheckVoteArgs;
    return std::tuple{&R::state, &R::proposal, &R::sid, &R::sig};
  }
};

using GroupCheckVote = wire::Row<46, "group_check_vote", wire::Mode::async, wire::Module::group,
                                 GroupCheckVoteArgs, wire::NoValue, wire::Failure::can_fail>;

// Takes and returns the same types as group_merge_pending, so calling one in place of the other
// compiles; the row name is what tells them apart.
template <class V>
struct GroupClearPendingArgs {
  wire::BytesOf<V> state;
  static constexpr auto fields() {
    using R = GroupClearPendingArgs;
    return std::tuple{&R::state};
  }
};

using GroupClearPending = wire::Row<47, "group_clear_pending", wire::Mode::async, wire::Module::group,
                                    GroupClearPendingArgs, wire::BytesValue, wire::Failure::can_fail>;

// Has the same arguments as group_leave, but gives a GroupOutOf where that row gives a
// GroupSentOf.
template <class V>
struct GroupCommitLeaveArgs {
  wire::BytesOf<V> state;
  wire::SecretOf<V> dk_seed;
  static constexpr auto fields() {
    using R = GroupCommitLeaveArgs;
    return std::tuple{&R::state, &R::dk_seed};
  }
};

using GroupCommitLeave = wire::Row<48, "group_commit_leave", wire::Mode::async, wire::Module::group,
                                   GroupCommitLeaveArgs, GroupOutOf, wire::Failure::can_fail>;

// Like group_commit_leave with approvals added. The proposal is not an argument, so the call has
// just the state and the approvals to find it from.
template <class V>
struct GroupCommitProposalArgs {
  wire::BytesOf<V> state;
  wire::SecretOf<V> dk_seed;
  wire::BytesOf<V> approvals;
  static constexpr auto fields() {
    using R = GroupCommitProposalArgs;
    return std::tuple{&R::state, &R::dk_seed, &R::approvals};
  }
};

using GroupCommitProposal = wire::Row<49, "group_commit_proposal", wire::Mode::async, wire::Module::group,
                                      GroupCommitProposalArgs, GroupOutOf, wire::Failure::can_fail>;

// Takes no state, because this is one of the calls that start from none; group_join is the other.
// Both give a GroupOutOf.
template <class V>
struct GroupCreateArgs {
  wire::SecretOf<V> dk_seed;
  MlsIdentityOf<V> identity;
  wire::BytesOf<V> gid_raw;
  wire::StringOf<V> name;
  // A list of byte arrays, one package to an element. The type allows an empty list.
  wire::ListOf<V, wire::BytesOf<V>> key_packages;
  // False unless the caller sets it, so a single group has to be asked for explicitly.
  bool single = false;
  static constexpr auto fields() {
    using R = GroupCreateArgs;
    return std::tuple{&R::dk_seed, &R::identity, &R::gid_raw, &R::name, &R::key_packages, &R::single};
  }
};

using GroupCreate = wire::Row<50, "group_create", wire::Mode::async, wire::Module::group, GroupCreateArgs,
                              GroupOutOf, wire::Failure::can_fail>;

// Gives a GroupSentOf record and not bare ciphertext, so a caller has to take the message out of
// the record.
template <class V>
struct GroupEncryptArgs {
  wire::BytesOf<V> state;
  wire::SecretOf<V> dk_seed;
  wire::BytesOf<V> plaintext;
  static constexpr auto fields() {
    using R = GroupEncryptArgs;
    return std::tuple{&R::state, &R::dk_seed, &R::plaintext};
  }
};

using GroupEncrypt = wire::Row<51, "group_encrypt", wire::Mode::async, wire::Module::group, GroupEncryptArgs,
                               GroupSentOf, wire::Failure::can_fail>;

// Needs no dk_seed, so code that just reads a group does not have to handle a secret.
template <class V>
struct GroupInfoArgs {
  wire::BytesOf<V> state;
  static constexpr auto fields() {
    using R = GroupInfoArgs;
    return std::tuple{&R::state};
  }
};

using GroupInfo = wire::Row<52, "group_info", wire::Mode::async, wire::Module::group, GroupInfoArgs,
                            GroupInfoOf, wire::Failure::can_fail>;

// Takes kp_state where the other group calls take state: no group state exists before the join.
// The three arguments are all bytes, so a swap compiles.
template <class V>
struct GroupJoinArgs {
  wire::BytesOf<V> kp_state;
  wire::BytesOf<V> gid_raw;
  wire::BytesOf<V> welcome;
  static constexpr auto fields() {
    using R = GroupJoinArgs;
    return std::tuple{&R::kp_state, &R::gid_raw, &R::welcome};
  }
};

using GroupJoin = wire::Row<53, "group_join", wire::Mode::async, wire::Module::group, GroupJoinArgs,
                            GroupOutOf, wire::Failure::can_fail>;

// Needs no group at all: the seed and the identity are the whole input, so it can run before any
// join.
template <class V>
struct GroupKeyPackageArgs {
  wire::SecretOf<V> dk_seed;
  MlsIdentityOf<V> identity;
  static constexpr auto fields() {
    using R = GroupKeyPackageArgs;
    return std::tuple{&R::dk_seed, &R::identity};
  }
};

using GroupKeyPackage = wire::Row<54, "group_key_package", wire::Mode::async, wire::Module::group,
                                  GroupKeyPackageArgs, KeyPackageOutOf, wire::Failure::can_fail>;

// Reads a sid out of package bytes. The bytes may not parse, so the row can fail even though it is
// a plain query.
template <class V>
struct GroupKeyPackageSidArgs {
  wire::BytesOf<V> key_package;
  static constexpr auto fields() {
    using R = GroupKeyPackageSidArgs;
    return std::tuple{&R::key_package};
  }
};

using GroupKeyPackageSid = wire::Row<55, "group_key_package_sid", wire::Mode::sync, wire::Module::group,
                                     GroupKeyPackageSidArgs, wire::StringValue, wire::Failure::can_fail>;

// There are three outcomes: true, false and failure. A failure is not the same answer as false, so
// do not fold them together.
template <class V>
struct GroupKeyPackageSupportsSingleArgs {
  wire::BytesOf<V> key_package;
  static constexpr auto fields() {
    using R = GroupKeyPackageSupportsSingleArgs;
    return std::tuple{&R::key_package};
  }
};

using GroupKeyPackageSupportsSingle =
    wire::Row<56, "group_key_package_supports_single", wire::Mode::sync, wire::Module::group,
              GroupKeyPackageSupportsSingleArgs, wire::BoolValue, wire::Failure::can_fail>;

// Same arguments and result as group_key_package. The choice is made by the row and not by a flag,
// so existing callers of the other row are unaffected.
template <class V>
struct GroupKeyPackageWithoutSingleArgs {
  wire::SecretOf<V> dk_seed;
  MlsIdentityOf<V> identity;
  static constexpr auto fields() {
    using R = GroupKeyPackageWithoutSingleArgs;
    return std::tuple{&R::dk_seed, &R::identity};
  }
};

using GroupKeyPackageWithoutSingle =
    wire::Row<57, "group_key_package_without_single", wire::Mode::async, wire::Module::group,
              GroupKeyPackageWithoutSingleArgs, KeyPackageOutOf, wire::Failure::can_fail>;

// Gives a GroupSentOf, the same result type as group_encrypt, so code that handles sent messages
// can take both.
template <class V>
struct GroupLeaveArgs {
  wire::BytesOf<V> state;
  wire::SecretOf<V> dk_seed;
  static constexpr auto fields() {
    using R = GroupLeaveArgs;
    return std::tuple{&R::state, &R::dk_seed};
  }
};

using GroupLeave = wire::Row<58, "group_leave", wire::Mode::async, wire::Module::group, GroupLeaveArgs,
                             GroupSentOf, wire::Failure::can_fail>;

// The state is the sole input: what is pending has to be inside those bytes already, and no seed
// is needed.
template <class V>
struct GroupMergePendingArgs {
  wire::BytesOf<V> state;
  static constexpr auto fields() {
    using R = GroupMergePendingArgs;
    return std::tuple{&R::state};
  }
};

using GroupMergePending = wire::Row<60, "group_merge_pending", wire::Mode::async, wire::Module::group,
                                    GroupMergePendingArgs, wire::BytesValue, wire::Failure::can_fail>;

// Handles one message and gives a GroupProcessedOf. No dk_seed is passed, so receiving works from
// the state alone.
template <class V>
struct GroupProcessArgs {
  wire::BytesOf<V> state;
  wire::BytesOf<V> message;
  static constexpr auto fields() {
    using R = GroupProcessArgs;
    return std::tuple{&R::state, &R::message};
  }
};

using GroupProcess = wire::Row<61, "group_process", wire::Mode::async, wire::Module::group, GroupProcessArgs,
                               GroupProcessedOf, wire::Failure::can_fail>;

// Takes many messages in one call, in list order, which spares the caller from passing the state
// across for each. The result is a GroupRunOf and not a list of GroupProcessedOf. Its row is 110
// between 61 and 62, so a number says nothing about a row's place in the file.
template <class V>
struct GroupProcessRunArgs {
  wire::BytesOf<V> state;
  wire::ListOf<V, wire::BytesOf<V>> messages;
  static constexpr auto fields() {
    using R = GroupProcessRunArgs;
    return std::tuple{&R::state, &R::messages};
  }
};

using GroupProcessRun = wire::Row<110, "group_process_run", wire::Mode::async, wire::Module::group,
                                  GroupProcessRunArgs, GroupRunOf, wire::Failure::can_fail>;

// Same arguments as group_leave and group_commit_leave, so the row name alone carries the intent.
template <class V>
struct GroupSelfUpdateArgs {
  wire::BytesOf<V> state;
  wire::SecretOf<V> dk_seed;
  static constexpr auto fields() {
    using R = GroupSelfUpdateArgs;
    return std::tuple{&R::state, &R::dk_seed};
  }
};

using GroupSelfUpdate = wire::Row<62, "group_self_update", wire::Mode::async, wire::Module::group,
                                  GroupSelfUpdateArgs, GroupOutOf, wire::Failure::can_fail>;

// Works from gid_raw and the proposal, without a state, and is sync. The result is bytes, the type
// that group_check_vote takes as sig.
template <class V>
struct GroupVoteSignArgs {
  wire::SecretOf<V> dk_seed;
  wire::BytesOf<V> gid_raw;
  wire::BytesOf<V> proposal;
  static constexpr auto fields() {
    using R = GroupVoteSignArgs;
    return std::tuple{&R::dk_seed, &R::gid_raw, &R::proposal};
  }
};

using GroupVoteSign = wire::Row<63, "group_vote_sign", wire::Mode::sync, wire::Module::group,
                                GroupVoteSignArgs, wire::BytesValue, wire::Failure::can_fail>;

}  // namespace velaro::wire::api
