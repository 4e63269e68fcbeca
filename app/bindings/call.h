#pragma once

#include "bindings/core_calls.h"
#include "wire/api/call.h"
#include "wire/call_records.h"

// The app functions of the call module and the app's classes of its records.
namespace velaro::app {

using CallAnswer = CallAnswerOf<QtVocabulary>;
using CallEnd = CallEndOf<QtVocabulary>;
using CallFrameKeys = CallFrameKeysOf<QtVocabulary>;
using CallIce = CallIceOf<QtVocabulary>;
using CallOffer = CallOfferOf<QtVocabulary>;

inline constexpr CoreFunction<wire::api::DecodeCallAnswer> decodeCallAnswer;
inline constexpr CoreFunction<wire::api::DecodeCallEnd> decodeCallEnd;
inline constexpr CoreFunction<wire::api::DecodeCallIce> decodeCallIce;
inline constexpr CoreFunction<wire::api::DecodeCallOffer> decodeCallOffer;
inline constexpr CoreFunction<wire::api::DeriveCallFrameKeys> deriveCallFrameKeys;
inline constexpr CoreFunction<wire::api::EncodeCallAnswer> encodeCallAnswer;
inline constexpr CoreFunction<wire::api::EncodeCallEnd> encodeCallEnd;
inline constexpr CoreFunction<wire::api::EncodeCallIce> encodeCallIce;
inline constexpr CoreFunction<wire::api::EncodeCallOffer> encodeCallOffer;

}  // namespace velaro::app
