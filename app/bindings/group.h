/*
 * Gives the app one callable object per row of the group API table. Each is an empty constant, so
 * using it costs no set-up beyond CoreLib::init. For an asynchronous row the arguments are encoded
 * and dispatched before the call returns: they need not outlive it, and a failure up to that point
 * is thrown at once. What the core reports later comes out when the task is awaited.
 */
#pragma once

#include "bindings/core_calls.h"
#include "bindings/group_records.h"
#include "wire/api/group.h"

// The app functions of the group module (its records: bindings/group_records.h).
namespace velaro::app {

inline constexpr CoreFunction<wire::api::DecodeGroupPayload> decodeGroupPayload;
inline constexpr CoreFunction<wire::api::EncodeGroupPayload> encodeGroupPayload;
inline constexpr CoreFunction<wire::api::GroupCheckDissolve> groupCheckDissolve;
inline constexpr CoreFunction<wire::api::GroupCheckVote> groupCheckVote;
inline constexpr CoreFunction<wire::api::GroupClearPending> groupClearPending;
inline constexpr CoreFunction<wire::api::GroupCommitLeave> groupCommitLeave;
inline constexpr CoreFunction<wire::api::GroupCommitProposal> groupCommitProposal;
inline constexpr CoreFunction<wire::api::GroupCreate> groupCreate;
inline constexpr CoreFunction<wire::api::GroupEncrypt> groupEncrypt;
// Differs only in its first letter from the record class GroupInfo in this namespace, so the row
// must be named with its wire::api qualifier.
inline constexpr CoreFunction<wire::api::GroupInfo> groupInfo;
inline constexpr CoreFunction<wire::api::GroupJoin> groupJoin;
inline constexpr CoreFunction<wire::api::GroupKeyPackage> groupKeyPackage;
inline constexpr CoreFunction<wire::api::GroupKeyPackageSid> groupKeyPackageSid;
inline constexpr CoreFunction<wire::api::GroupKeyPackageSupportsSingle> groupKeyPackageSupportsSingle;
inline constexpr CoreFunction<wire::api::GroupKeyPackageWithoutSingle> groupKeyPackageWithoutSingle;
inline constexpr CoreFunction<wire::api::GroupLeave> groupLeave;
inline constexpr CoreFunction<wire::api::GroupMergePending> groupMergePending;
inline constexpr CoreFunction<wire::api::GroupProcess> groupProcess;
inline constexpr CoreFunction<wire::api::GroupProcessRun> groupProcessRun;
inline constexpr CoreFunction<wire::api::GroupSelfUpdate> groupSelfUpdate;
inline constexpr CoreFunction<wire::api::GroupVoteSign> groupVoteSign;

}  // namespace velaro::app
