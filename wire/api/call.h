#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "wire/api_row.h"

// Rows of the API table: the call module.
namespace velaro::wire::api {

using DecodeCallAnswer = wire::Row<9, "decode_call_answer", wire::Mode::sync, wire::Module::call,
                                   wire::PendingTypes, wire::PendingTypes, wire::Failure::can_fail>;

using DecodeCallEnd = wire::Row<10, "decode_call_end", wire::Mode::sync, wire::Module::call,
                                wire::PendingTypes, wire::PendingTypes, wire::Failure::can_fail>;

using DecodeCallIce = wire::Row<11, "decode_call_ice", wire::Mode::sync, wire::Module::call,
                                wire::PendingTypes, wire::PendingTypes, wire::Failure::can_fail>;

using DecodeCallOffer = wire::Row<12, "decode_call_offer", wire::Mode::sync, wire::Module::call,
                                  wire::PendingTypes, wire::PendingTypes, wire::Failure::can_fail>;

using DeriveCallFrameKeys = wire::Row<17, "derive_call_frame_keys", wire::Mode::sync, wire::Module::call,
                                      wire::PendingTypes, wire::PendingTypes, wire::Failure::can_fail>;

using EncodeCallAnswer = wire::Row<20, "encode_call_answer", wire::Mode::sync, wire::Module::call,
                                   wire::PendingTypes, wire::PendingTypes, wire::Failure::cannot_fail>;

using EncodeCallEnd = wire::Row<21, "encode_call_end", wire::Mode::sync, wire::Module::call,
                                wire::PendingTypes, wire::PendingTypes, wire::Failure::cannot_fail>;

using EncodeCallIce = wire::Row<22, "encode_call_ice", wire::Mode::sync, wire::Module::call,
                                wire::PendingTypes, wire::PendingTypes, wire::Failure::cannot_fail>;

using EncodeCallOffer = wire::Row<23, "encode_call_offer", wire::Mode::sync, wire::Module::call,
                                  wire::PendingTypes, wire::PendingTypes, wire::Failure::cannot_fail>;

}  // namespace velaro::wire::api
