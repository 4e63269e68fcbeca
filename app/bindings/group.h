#pragma once

#include "bindings/core_calls.h"
#include "wire/api/group.h"
#include "wire/group_records.h"

// The app functions of the group module and the app's classes of its records.
namespace velaro::app {

using GroupApproval = GroupApprovalOf<QtVocabulary>;
using GroupInfo = GroupInfoOf<QtVocabulary>;
using GroupMember = GroupMemberOf<QtVocabulary>;
using GroupOut = GroupOutOf<QtVocabulary>;
using GroupPayload = GroupPayloadOf<QtVocabulary>;
using GroupProcessed = GroupProcessedOf<QtVocabulary>;
using GroupSent = GroupSentOf<QtVocabulary>;
using KeyPackageOut = KeyPackageOutOf<QtVocabulary>;
using MlsIdentity = MlsIdentityOf<QtVocabulary>;

inline constexpr CoreFunction<wire::api::DecodeGroupPayload> decodeGroupPayload;
inline constexpr CoreFunction<wire::api::EncodeGroupPayload> encodeGroupPayload;
inline constexpr CoreFunction<wire::api::GroupCheckDissolve> groupCheckDissolve;
inline constexpr CoreFunction<wire::api::GroupCheckVote> groupCheckVote;
inline constexpr CoreFunction<wire::api::GroupClearPending> groupClearPending;
inline constexpr CoreFunction<wire::api::GroupCommitLeave> groupCommitLeave;
inline constexpr CoreFunction<wire::api::GroupCommitProposal> groupCommitProposal;
inline constexpr CoreFunction<wire::api::GroupCreate> groupCreate;
inline constexpr CoreFunction<wire::api::GroupEncrypt> groupEncrypt;
inline constexpr CoreFunction<wire::api::GroupInfo> groupInfo;
inline constexpr CoreFunction<wire::api::GroupJoin> groupJoin;
inline constexpr CoreFunction<wire::api::GroupKeyPackage> groupKeyPackage;
inline constexpr CoreFunction<wire::api::GroupKeyPackageSid> groupKeyPackageSid;
inline constexpr CoreFunction<wire::api::GroupKeyPackageSupportsSingle> groupKeyPackageSupportsSingle;
inline constexpr CoreFunction<wire::api::GroupKeyPackageWithoutSingle> groupKeyPackageWithoutSingle;
inline constexpr CoreFunction<wire::api::GroupLeave> groupLeave;
inline constexpr CoreFunction<wire::api::GroupMergePending> groupMergePending;
inline constexpr CoreFunction<wire::api::GroupProcess> groupProcess;
inline constexpr CoreFunction<wire::api::GroupSelfUpdate> groupSelfUpdate;
inline constexpr CoreFunction<wire::api::GroupVoteSign> groupVoteSign;

}  // namespace velaro::app
