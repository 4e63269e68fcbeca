/*
 * Pairs a decode row with an encode row for the answer, end, ice and offer records, and adds one
 * row that derives frame keys. Decoding takes wire::DataArgs and can fail; encoding wraps the same
 * record type in an argument struct, gives bytes and is marked cannot_fail. A decoded record can
 * thus be handed to its encode row unchanged. All the rows are sync, so a caller has the result
 * when the call returns.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "wire/api_row.h"
#include "wire/call_records.h"

// Rows of the API table: the call module.
namespace velaro::wire::api {

using DecodeCallAnswer = wire::Row<9, "decode_call_answer", wire::Mode::sync, wire::Module::call,
                                   wire::DataArgs, CallAnswerOf, wire::Failure::can_fail>;

using DecodeCallEnd = wire::Row<10, "decode_call_end", wire::Mode::sync, wire::Module::call, wire::DataArgs,
                                CallEndOf, wire::Failure::can_fail>;

using DecodeCallIce = wire::Row<11, "decode_call_ice", wire::Mode::sync, wire::Module::call, wire::DataArgs,
                                CallIceOf, wire::Failure::can_fail>;

using DecodeCallOffer = wire::Row<12, "decode_call_offer", wire::Mode::sync, wire::Module::call,
                                  wire::DataArgs, CallOfferOf, wire::Failure::can_fail>;

template <class V>
struct DeriveCallFrameKeysArgs {
  // The key is a SecretOf and call_id a plain string, so swapping the two arguments is a type
  // mismatch wherever those types differ.
  wire::SecretOf<V> call_key;
  wire::StringOf<V> call_id;
  static constexpr auto fields() {
    using R = DeriveCallFrameKeysArgs;
    return std::tuple{&R::call_key, &R::call_id};
  }
};

using DeriveCallFrameKeys = wire::Row<17, "derive_call_frame_keys", wire::Mode::sync, wire::Module::call,
                                      DeriveCallFrameKeysArgs, CallFrameKeysOf, wire::Failure::can_fail>;

// The one argument is itself a record, so a new answer field belongs in CallAnswerOf. It then
// reaches decode_call_answer too, which returns the same type.
template <class V>
struct EncodeCallAnswerArgs {
  CallAnswerOf<V> answer;
  static constexpr auto fields() {
    using R = EncodeCallAnswerArgs;
    return std::tuple{&R::answer};
  }
};

using EncodeCallAnswer = wire::Row<20, "encode_call_answer", wire::Mode::sync, wire::Module::call,
                                   EncodeCallAnswerArgs, wire::BytesValue, wire::Failure::cannot_fail>;

template <class V>
struct EncodeCallEndArgs {
  CallEndOf<V> end;
  static constexpr auto fields() {
    using R = EncodeCallEndArgs;
    // Deduction makes this a one-element tuple and not a bare member pointer, so code that walks
    // tuples needs no special case for a single argument.
    return std::tuple{&R::end};
  }
};

using EncodeCallEnd = wire::Row<21, "encode_call_end", wire::Mode::sync, wire::Module::call,
                                EncodeCallEndArgs, wire::BytesValue, wire::Failure::cannot_fail>;

// The row is cannot_fail while decode_call_ice is can_fail: bytes from outside may be malformed,
// but a filled record is already typed.
template <class V>
struct EncodeCallIceArgs {
  CallIceOf<V> ice;
  static constexpr auto fields() {
    using R = EncodeCallIceArgs;
    return std::tuple{&R::ice};
  }
};

using EncodeCallIce = wire::Row<22, "encode_call_ice", wire::Mode::sync, wire::Module::call,
                                EncodeCallIceArgs, wire::BytesValue, wire::Failure::cannot_fail>;

// Wraps the record because a Row takes an argument struct with fields(), even for one value.
template <class V>
struct EncodeCallOfferArgs {
  CallOfferOf<V> offer;
  static constexpr auto fields() {
    using R = EncodeCallOfferArgs;
    return std::tuple{&R::offer};
  }
};

using EncodeCallOffer = wire::Row<23, "encode_call_offer", wire::Mode::sync, wire::Module::call,
                                  EncodeCallOfferArgs, wire::BytesValue, wire::Failure::cannot_fail>;

}  // namespace velaro::wire::api
