/*
 * Gives the app one callable object per row of the call API table. The objects hold no state: the
 * row type alone fixes the arguments, the result and whether a value or a task comes back. Calling
 * one before CoreLib::init has loaded the core throws CoreStateError.
 */
#pragma once

#include "bindings/call_records.h"
#include "bindings/core_calls.h"
#include "wire/api/call.h"

// The app functions of the call module (its records: bindings/call_records.h).
namespace velaro::app {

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
