/*
 * Declares the key material, envelopes and introductions that pass between the messaging functions
 * and their callers. Private seeds use the vocabulary's secret type and public parts its byte
 * type, so the difference is visible in the type of each field. Records about the own device hold
 * seeds, while those about a peer hold public parts and times. The generic code finds fields, and
 * secrets inside lists, through fields().
 */
#pragma once

#include <cstdint>
#include <tuple>

#include "wire/vocabulary.h"

// Records of the messaging functions, fields in wire order, grouped by the
// functions that make and take them.
namespace velaro {

// Envelopes: result of seal_msg and seal_static.
template <class V>
struct SealedOf {
  wire::BytesOf<V> key_id;
  wire::BytesOf<V> eph;
  wire::BytesOf<V> nonce;
  wire::BytesOf<V> ct;
  bool operator==(const SealedOf&) const = default;
  static constexpr auto fields() {
    using R = SealedOf;
    // Four byte strings in a row: the types do not protect this order, so a swap would compile and
    // hand the nonce over as the ciphertext, or the like.
    return std::tuple{&R::key_id, &R::eph, &R::nonce, &R::ct};
  }
};

// Device keys and pre-keys.
template <class V>
struct DeviceKeysOf {
  // Declared as a secret and not as bytes, so that a check with carries can find it in the record.
  // Changing the type to BytesOf would hide it from such a check.
  wire::SecretOf<V> dk_seed;
  wire::BytesOf<V> dk_pub;
  // The dk part has a creation time but no expiry, unlike the ek part below.
  std::int64_t dk_created = 0;
  wire::BytesOf<V> dk_sig;
  wire::SecretOf<V> ek_seed;
  wire::BytesOf<V> ek_pub;
  std::int64_t ek_created = 0;
  std::int64_t ek_expires = 0;
  wire::BytesOf<V> ek_sig;
  bool operator==(const DeviceKeysOf&) const = default;
  static constexpr auto fields() {
    using R = DeviceKeysOf;
    return std::tuple{&R::dk_seed, &R::dk_pub,     &R::dk_created, &R::dk_sig, &R::ek_seed,
                      &R::ek_pub,  &R::ek_created, &R::ek_expires, &R::ek_sig};
  }
};

// The ek part of DeviceKeysOf on its own, with the same five values in the same order, so one can
// be replaced without touching the dk fields.
template <class V>
struct EkKeysOf {
  wire::SecretOf<V> seed;
  wire::BytesOf<V> pub;
  std::int64_t created = 0;
  std::int64_t expires = 0;
  wire::BytesOf<V> sig;
  bool operator==(const EkKeysOf&) const = default;
  static constexpr auto fields() {
    using R = EkKeysOf;
    return std::tuple{&R::seed, &R::pub, &R::created, &R::expires, &R::sig};
  }
};

// Same layout as EkKeysOf but a distinct type, so passing one for the other does not compile. The
// encoded fields carry no such distinction.
template <class V>
struct FkKeysOf {
  wire::SecretOf<V> seed;
  wire::BytesOf<V> pub;
  std::int64_t created = 0;
  std::int64_t expires = 0;
  wire::BytesOf<V> sig;
  bool operator==(const FkKeysOf&) const = default;
  static constexpr auto fields() {
    using R = FkKeysOf;
    return std::tuple{&R::seed, &R::pub, &R::created, &R::expires, &R::sig};
  }
};

// FkKeysOf without seed and signature: whoever holds this record can no longer verify the key from
// it, so that has to happen before it is filled.
template <class V>
struct PeerFkOf {
  wire::BytesOf<V> pub;
  std::int64_t created = 0;
  std::int64_t expires = 0;
  bool operator==(const PeerFkOf&) const = default;
  static constexpr auto fields() {
    using R = PeerFkOf;
    return std::tuple{&R::pub, &R::created, &R::expires};
  }
};

template <class V>
struct PeerBundleOf {
  wire::BytesOf<V> ik_pub;
  wire::BytesOf<V> dk_pub;
  wire::BytesOf<V> ek_pub;
  // The one time in the bundle: the record can tell when ek_pub runs out, but not when any of the
  // keys was made.
  std::int64_t ek_expires = 0;
  bool operator==(const PeerBundleOf&) const = default;
  static constexpr auto fields() {
    using R = PeerBundleOf;
    return std::tuple{&R::ik_pub, &R::dk_pub, &R::ek_pub, &R::ek_expires};
  }
};

// Keybooks.
template <class V>
struct OwnKeybookOf {
  std::int64_t seq = 0;
  std::int64_t created = 0;
  std::int64_t expires = 0;
  // The secrets sit one level down, and carries looks through a vector at its element type to find
  // them. Nothing in the record ties the length of this list to that of pubs, so code that pairs
  // them by index must check both.
  wire::ListOf<V, wire::SecretOf<V>> seeds;
  wire::ListOf<V, wire::BytesOf<V>> pubs;
  wire::BytesOf<V> book;
  bool operator==(const OwnKeybookOf&) const = default;
  static constexpr auto fields() {
    using R = OwnKeybookOf;
    return std::tuple{&R::seq, &R::created, &R::expires, &R::seeds, &R::pubs, &R::book};
  }
};

// OwnKeybookOf reduced to what may be known of a peer: no seeds and no encoded book.
template <class V>
struct PeerKeybookOf {
  std::int64_t seq = 0;
  std::int64_t created = 0;
  std::int64_t expires = 0;
  wire::ListOf<V, wire::BytesOf<V>> pubs;
  bool operator==(const PeerKeybookOf&) const = default;
  static constexpr auto fields() {
    using R = PeerKeybookOf;
    return std::tuple{&R::seq, &R::created, &R::expires, &R::pubs};
  }
};

// Friend introductions.
template <class V>
struct IntroOf {
  // The dk and fk groups below each keep key, times and signature together, and the texts follow
  // at the end. InboundOf embeds this record as an optional, so a change here also changes the
  // layout of decoded messages.
  wire::StringOf<V> ns;
  wire::StringOf<V> sid;
  wire::BytesOf<V> ik;
  wire::BytesOf<V> dk_pub;
  std::int64_t dk_created = 0;
  wire::BytesOf<V> dk_sig;
  wire::BytesOf<V> fk_pub;
  std::int64_t fk_created = 0;
  std::int64_t fk_expires = 0;
  wire::BytesOf<V> fk_sig;
  wire::StringOf<V> invite;
  wire::StringOf<V> req_id;
  wire::StringOf<V> greeting;
  wire::StringOf<V> username;
  wire::StringOf<V> avatar;
  wire::StringOf<V> avatar_ver;
  bool operator==(const IntroOf&) const = default;
  static constexpr auto fields() {
    using R = IntroOf;
    // Sixteen entries in the order of declaration; neighbours such as avatar and avatar_ver share
    // a type, so only their position tells them apart.
    return std::tuple{&R::ns,       &R::sid,        &R::ik,         &R::dk_pub,    &R::dk_created, &R::dk_sig,
                      &R::fk_pub,   &R::fk_created, &R::fk_expires, &R::fk_sig,    &R::invite,     &R::req_id,
                      &R::greeting, &R::username,   &R::avatar,     &R::avatar_ver};
  }
};

using Sealed = SealedOf<CoreVocabulary>;
using DeviceKeys = DeviceKeysOf<CoreVocabulary>;
using EkKeys = EkKeysOf<CoreVocabulary>;
using FkKeys = FkKeysOf<CoreVocabulary>;
using PeerFk = PeerFkOf<CoreVocabulary>;
using PeerBundle = PeerBundleOf<CoreVocabulary>;
using OwnKeybook = OwnKeybookOf<CoreVocabulary>;
using PeerKeybook = PeerKeybookOf<CoreVocabulary>;
using Intro = IntroOf<CoreVocabulary>;

}  // namespace velaro
