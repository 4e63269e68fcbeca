/*
 * Defines the call records once as templates over a vocabulary, so that each side can use its own
 * string, secret and list types with the same layout. The aliases at the end fix the core's
 * versions. Encoding and decoding go through fields(), while equality compares the members
 * directly.
 */
#pragma once

#include <cstdint>
#include <tuple>

#include "wire/vocabulary.h"

// Signalling records of a 1:1 call and the call's frame keys.
namespace velaro {

template <class V>
struct CallOfferOf {
  wire::StringOf<V> call_id;
  wire::SecretOf<V> key;
  wire::StringOf<V> sdp;
  wire::StringOf<V> media;
  // Memberwise, so it is usable only if the vocabulary's string and secret types can themselves be
  // compared.
  bool operator==(const CallOfferOf&) const = default;
  static constexpr auto fields() {
    using R = CallOfferOf;
    return std::tuple{&R::call_id, &R::key, &R::sdp, &R::media};
  }
};

template <class V>
struct CallAnswerOf {
  wire::StringOf<V> call_id;
  wire::StringOf<V> sdp;
  bool operator==(const CallAnswerOf&) const = default;
  static constexpr auto fields() {
    using R = CallAnswerOf;
    return std::tuple{&R::call_id, &R::sdp};
  }
};

template <class V>
struct CallEndOf {
  wire::StringOf<V> call_id;
  wire::StringOf<V> reason;
  // Fixed four bytes on the wire; 90000 ms is written as 90 5F 01 00. The range ends at 4294967295
  // ms, about 49.7 days.
  std::uint32_t duration_ms = 0;
  bool operator==(const CallEndOf&) const = default;
  static constexpr auto fields() {
    using R = CallEndOf;
    return std::tuple{&R::call_id, &R::reason, &R::duration_ms};
  }
};

template <class V>
struct CallIceOf {
  wire::StringOf<V> call_id;
  // Written as a count followed by the items, so an empty list is valid and leaves just a zero
  // count.
  wire::ListOf<V, wire::StringOf<V>> candidates;
  bool operator==(const CallIceOf&) const = default;
  static constexpr auto fields() {
    using R = CallIceOf;
    return std::tuple{&R::call_id, &R::candidates};
  }
};

template <class V>
struct CallFrameKeysOf {
  wire::SecretOf<V> caller_key;
  wire::SecretOf<V> callee_key;
  bool operator==(const CallFrameKeysOf&) const = default;
  static constexpr auto fields() {
    using R = CallFrameKeysOf;
    // Both keys have the same type, so exchanging them here would still compile but hand each side
    // the other direction's key.
    return std::tuple{&R::caller_key, &R::callee_key};
  }
};

using CallOffer = CallOfferOf<CoreVocabulary>;
using CallAnswer = CallAnswerOf<CoreVocabulary>;
using CallEnd = CallEndOf<CoreVocabulary>;
using CallIce = CallIceOf<CoreVocabulary>;
using CallFrameKeys = CallFrameKeysOf<CoreVocabulary>;

}  // namespace velaro
