/*
 * Turns the call descriptors of wire/api/messaging.h into constants that app code uses by name.
 * Each constant pairs one descriptor type with the CoreFunction template, so the handling of
 * arguments and results sits in that template and this header holds no logic. The records that
 * travel through the calls come in with messaging_records.h, where they are fixed to the Qt
 * vocabulary. Being inline constexpr, a constant is one shared object across all translation units
 * and needs no set-up at run time, so the order of static initialisation does not matter to it.
 */
#pragma once

#include "bindings/core_calls.h"
#include "bindings/messaging_records.h"
#include "wire/api/messaging.h"

// The app functions of the messaging module (its records: bindings/messaging_records.h).
namespace velaro::app {

// The constants have no initialiser and differ by their type argument alone, so a wrong descriptor
// here would still compile and show up where the function is used. Texts read through the Qt coder
// must be valid UTF-8; malformed ones raise a DecodeError instead of gaining replacement
// characters.
inline constexpr CoreFunction<wire::api::DecodeMessage> decodeMessage;
inline constexpr CoreFunction<wire::api::EncodeCard> encodeCard;
inline constexpr CoreFunction<wire::api::EncodeEdit> encodeEdit;
inline constexpr CoreFunction<wire::api::EncodeFk> encodeFk;
inline constexpr CoreFunction<wire::api::EncodeGroupLink> encodeGroupLink;
inline constexpr CoreFunction<wire::api::EncodeIntro> encodeIntro;
inline constexpr CoreFunction<wire::api::EncodeKeybookMsg> encodeKeybookMsg;
inline constexpr CoreFunction<wire::api::EncodeLink> encodeLink;
inline constexpr CoreFunction<wire::api::EncodeLocation> encodeLocation;
inline constexpr CoreFunction<wire::api::EncodeMedia> encodeMedia;
inline constexpr CoreFunction<wire::api::EncodePin> encodePin;
inline constexpr CoreFunction<wire::api::EncodeReaction> encodeReaction;
inline constexpr CoreFunction<wire::api::EncodeRecall> encodeRecall;
inline constexpr CoreFunction<wire::api::EncodeReceipt> encodeReceipt;
inline constexpr CoreFunction<wire::api::EncodeSealed> encodeSealed;
inline constexpr CoreFunction<wire::api::EncodeSystem> encodeSystem;
inline constexpr CoreFunction<wire::api::EncodeText> encodeText;
inline constexpr CoreFunction<wire::api::GroupLinkAuth> groupLinkAuth;
inline constexpr CoreFunction<wire::api::KeyIdOf> keyIdOf;
// Where a record holds a SecretBytes it can be moved but not copied, and a list of such records is
// a std::vector instead of a QList.
inline constexpr CoreFunction<wire::api::NewDeviceKeys> newDeviceKeys;
inline constexpr CoreFunction<wire::api::NewEk> newEk;
inline constexpr CoreFunction<wire::api::NewFk> newFk;
inline constexpr CoreFunction<wire::api::NewKeybook> newKeybook;
inline constexpr CoreFunction<wire::api::OpenMsg> openMsg;
inline constexpr CoreFunction<wire::api::OpenPin> openPin;
inline constexpr CoreFunction<wire::api::OpenStatic> openStatic;
inline constexpr CoreFunction<wire::api::PinHint> pinHint;
inline constexpr CoreFunction<wire::api::SealMsg> sealMsg;
inline constexpr CoreFunction<wire::api::SealPin> sealPin;
inline constexpr CoreFunction<wire::api::SealStatic> sealStatic;
inline constexpr CoreFunction<wire::api::SignInvite> signInvite;
inline constexpr CoreFunction<wire::api::SignRequest> signRequest;
inline constexpr CoreFunction<wire::api::SignWsAuth> signWsAuth;
inline constexpr CoreFunction<wire::api::VerifyBundle> verifyBundle;
inline constexpr CoreFunction<wire::api::VerifyFk> verifyFk;
inline constexpr CoreFunction<wire::api::VerifyIntro> verifyIntro;
inline constexpr CoreFunction<wire::api::VerifyInvite> verifyInvite;
inline constexpr CoreFunction<wire::api::VerifyKeybook> verifyKeybook;
inline constexpr CoreFunction<wire::api::WithBurn> withBurn;
inline constexpr CoreFunction<wire::api::WithGid> withGid;
inline constexpr CoreFunction<wire::api::WithNotice> withNotice;
inline constexpr CoreFunction<wire::api::WithPin> withPin;
inline constexpr CoreFunction<wire::api::WithReply> withReply;
inline constexpr CoreFunction<wire::api::WithSenderName> withSenderName;

}  // namespace velaro::app
