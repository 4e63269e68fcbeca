#pragma once

#include <cstddef>
#include <tuple>
#include <utility>

#include "wire/api/account.h"
#include "wire/api/call.h"
#include "wire/api/db.h"
#include "wire/api/files.h"
#include "wire/api/group.h"
#include "wire/api/media.h"
#include "wire/api/messaging.h"
#include "wire/api/simple.h"
#include "wire/api/storage.h"
#include "wire/api/voice_fx.h"

// The API table: every row, by id. The first 105 ids are the 1-based
// positions of their native names in byte order; functions added since take
// the ids after them, so that no id of a core already in use moves. A change
// of ids, modes or layouts changes the content hash (wire/entry_points.h).
namespace velaro::wire {

using ApiTable = std::tuple<
    api::LocalDbApply, api::LocalDbDeleteSub, api::LocalDbFriends, api::LocalDbGroup, api::LocalDbGroupIds,
    api::LocalDbGroups, api::LocalDbSaveState, api::LocalDbState, api::DecodeCallAnswer, api::DecodeCallEnd,
    api::DecodeCallIce, api::DecodeCallOffer, api::DecodeGroupPayload, api::DecodeMessage, api::DecryptFile,
    api::DecryptFileTo, api::DeriveCallFrameKeys, api::DeriveMasterAccount, api::DeriveSubAccount,
    api::EncodeCallAnswer, api::EncodeCallEnd, api::EncodeCallIce, api::EncodeCallOffer, api::EncodeCard,
    api::EncodeEdit, api::EncodeFk, api::EncodeGroupLink, api::EncodeGroupPayload, api::EncodeIntro,
    api::EncodeKeybookMsg, api::EncodeLink, api::EncodeLocation, api::EncodeMedia, api::EncodePin,
    api::EncodeReaction, api::EncodeRecall, api::EncodeReceipt, api::EncodeSealed, api::EncodeSystem,
    api::EncodeText, api::EncryptFile, api::EncryptFileTo, api::GenerateMnemonic, api::Greet,
    api::GroupCheckDissolve, api::GroupCheckVote, api::GroupClearPending, api::GroupCommitLeave,
    api::GroupCommitProposal, api::GroupCreate, api::GroupEncrypt, api::GroupInfo, api::GroupJoin,
    api::GroupKeyPackage, api::GroupKeyPackageSid, api::GroupKeyPackageSupportsSingle,
    api::GroupKeyPackageWithoutSingle, api::GroupLeave, api::GroupLinkAuth, api::GroupMergePending,
    api::GroupProcess, api::GroupSelfUpdate, api::GroupVoteSign, api::InitApp, api::KeyIdOf, api::LocalDbKey,
    api::MakeThumbnail, api::NewDeviceKeys, api::NewEk, api::NewFk, api::NewKeybook, api::NormalizeUsername,
    api::OpenDb, api::OpenExport, api::OpenLocal, api::OpenMsg, api::OpenPin, api::OpenStatic, api::PinHint,
    api::RandomKey, api::SealExport, api::SealLocal, api::SealMsg, api::SealPin, api::SealStatic, api::Sha256,
    api::Sha256File, api::SignInvite, api::SignRequest, api::SignWsAuth, api::ValidateMnemonic,
    api::VerifyBundle, api::VerifyFk, api::VerifyIntro, api::VerifyInvite, api::VerifyKeybook,
    api::VoiceChange, api::VoiceDownsample, api::VoicePresets, api::WithBurn, api::WithGid, api::WithNotice,
    api::WithPin, api::WithReply, api::WithSenderName, api::FileDecryptorDrop, api::FileDecryptorFinish,
    api::FileDecryptorNew, api::FileDecryptorRead, api::GroupProcessRun>;

inline constexpr std::size_t kApiSize = std::tuple_size_v<ApiTable>;

// Calls f.template operator()<Row>() for every row, in id order.
template <class F>
constexpr void for_each_row(F&& f) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (f.template operator()<std::tuple_element_t<I, ApiTable>>(), ...);
  }
  (std::make_index_sequence<kApiSize>{});
}

}  // namespace velaro::wire
