/*
 * Defines the four signalling messages as plain structs whose fields() tables pair each member
 * with its protocol-buffer field number. The codec hands these structs to the protobuf code, so a
 * new member also needs an entry in its table.
 */
#pragma once

// The protocol-buffer messages of the call signalling payloads.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "base/bytes.h"
#include "protobuf/record.h"

namespace velaro::call::pb {

using protobuf::field;

struct CallOfferPb {
  std::string call_id;
  Bytes call_key;
  std::string sdp;
  std::string media;
  // The numbers identify the fields in the encoded bytes, so changing or reusing one breaks the
  // exchange with peers that use the old numbering.
  static constexpr auto fields() {
    return std::tuple{field(1, &CallOfferPb::call_id), field(2, &CallOfferPb::call_key),
                      field(3, &CallOfferPb::sdp), field(4, &CallOfferPb::media)};
  }
};

struct CallAnswerPb {
  std::string call_id;
  std::string sdp;
  static constexpr auto fields() {
    return std::tuple{field(1, &CallAnswerPb::call_id), field(2, &CallAnswerPb::sdp)};
  }
};

struct CallEndPb {
  std::string call_id;
  std::string reason;
  // Unlike the strings, an integer member has no start value of its own, so it is given one here.
  std::uint32_t duration_ms = 0;
  static constexpr auto fields() {
    return std::tuple{field(1, &CallEndPb::call_id), field(2, &CallEndPb::reason),
                      field(3, &CallEndPb::duration_ms)};
  }
};

struct CallIcePb {
  std::string call_id;
  std::vector<std::string> candidates;
  static constexpr auto fields() {
    return std::tuple{field(1, &CallIcePb::call_id), field(2, &CallIcePb::candidates)};
  }
};

}  // namespace velaro::call::pb
