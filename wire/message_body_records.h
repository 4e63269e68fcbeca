#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "wire/messaging_records.h"
#include "wire/vocabulary.h"

// Records of the message-body functions: what the app hands to the builders and
// what it reads back from received messages. Fields in wire order.
namespace velaro {

// What every message carries in front of its content. `gid` is empty for 1:1
// messages; group messages get theirs from with_gid. A negative `ts` is
// written as 0.
template <class V>
struct MessageHeaderOf {
  wire::StringOf<V> id;
  wire::StringOf<V> from;
  wire::BytesOf<V> fk_hash;
  wire::BytesOf<V> gid;
  std::int64_t ts = 0;
  bool operator==(const MessageHeaderOf&) const = default;
  static constexpr auto fields() {
    using R = MessageHeaderOf;
    return std::tuple{&R::id, &R::from, &R::fk_hash, &R::gid, &R::ts};
  }
};

// The header of the kinds whose builders take no group id: in a group they get
// it from with_gid.
template <class V>
struct HeaderWithoutGidOf {
  wire::StringOf<V> id;
  wire::StringOf<V> from;
  wire::BytesOf<V> fk_hash;
  std::int64_t ts = 0;
  bool operator==(const HeaderWithoutGidOf&) const = default;
  static constexpr auto fields() {
    using R = HeaderWithoutGidOf;
    return std::tuple{&R::id, &R::from, &R::fk_hash, &R::ts};
  }
};

// An attachment.
template <class V>
struct MediaInfoOf {
  wire::StringOf<V> kind;
  wire::StringOf<V> url;
  wire::BytesOf<V> file_key;
  wire::BytesOf<V> ct_sha256;
  std::int64_t ct_size = 0;
  wire::StringOf<V> name;
  wire::StringOf<V> mime;
  std::int64_t size = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t duration_ms = 0;
  wire::BytesOf<V> thumb;
  std::int64_t expires = 0;
  wire::StringOf<V> caption;
  bool sticker = false;
  bool operator==(const MediaInfoOf&) const = default;
  static constexpr auto fields() {
    using R = MediaInfoOf;
    return std::tuple{&R::kind,        &R::url,   &R::file_key, &R::ct_sha256, &R::ct_size,
                      &R::name,        &R::mime,  &R::size,     &R::width,     &R::height,
                      &R::duration_ms, &R::thumb, &R::expires,  &R::caption,   &R::sticker};
  }
};

// A contact card: the person whose card is shared.
template <class V>
struct CardInfoOf {
  wire::StringOf<V> sid;
  wire::StringOf<V> username;
  wire::StringOf<V> invite;
  wire::StringOf<V> avatar;
  wire::StringOf<V> nickname;
  bool operator==(const CardInfoOf&) const = default;
  static constexpr auto fields() {
    using R = CardInfoOf;
    return std::tuple{&R::sid, &R::username, &R::invite, &R::avatar, &R::nickname};
  }
};

// A shared place.
template <class V>
struct LocationInfoOf {
  double lat = 0;
  double lng = 0;
  double accuracy = 0;
  wire::StringOf<V> name;
  wire::StringOf<V> addr;
  bool operator==(const LocationInfoOf&) const = default;
  static constexpr auto fields() {
    using R = LocationInfoOf;
    return std::tuple{&R::lat, &R::lng, &R::accuracy, &R::name, &R::addr};
  }
};

// The authorisation that goes with a link.
template <class V>
struct LinkAuthInfoOf {
  wire::BytesOf<V> token;
  std::int64_t exp = 0;
  wire::StringOf<V> callback;
  wire::StringOf<V> ext;
  bool operator==(const LinkAuthInfoOf&) const = default;
  static constexpr auto fields() {
    using R = LinkAuthInfoOf;
    return std::tuple{&R::token, &R::exp, &R::callback, &R::ext};
  }
};

// Result of decode_message: one received message, flattened. Only the fields of
// its kind (`op`) are filled; the rest stay empty, 0, false or absent.
template <class V>
struct InboundOf {
  wire::StringOf<V> op;
  wire::StringOf<V> id;
  wire::StringOf<V> from;
  wire::BytesOf<V> fk_hash;
  wire::BytesOf<V> gid;
  std::int64_t ts = 0;
  wire::StringOf<V> text;
  wire::ListOf<V, wire::StringOf<V>> mentions;
  std::optional<LocationInfoOf<V>> location;
  bool link = false;
  std::optional<CardInfoOf<V>> card;
  std::optional<LinkAuthInfoOf<V>> link_auth;
  std::optional<IntroOf<V>> intro;
  wire::BytesOf<V> keybook;
  std::optional<MediaInfoOf<V>> media;
  wire::BytesOf<V> payload;
  wire::StringOf<V> target_id;
  bool pinned = false;
  std::uint32_t burn_ttl = 0;
  wire::StringOf<V> notice_id;
  wire::StringOf<V> sender_name;
  wire::StringOf<V> receipt_kind;
  wire::ListOf<V, wire::StringOf<V>> receipt_ids;
  wire::BytesOf<V> sealed;
  wire::StringOf<V> reply_to;
  wire::StringOf<V> emoji;
  bool remove = false;
  bool operator==(const InboundOf&) const = default;
  static constexpr auto fields() {
    using R = InboundOf;
    return std::tuple{&R::op,          &R::id,           &R::from,        &R::fk_hash,  &R::gid,
                      &R::ts,          &R::text,         &R::mentions,    &R::location, &R::link,
                      &R::card,        &R::link_auth,    &R::intro,       &R::keybook,  &R::media,
                      &R::payload,     &R::target_id,    &R::pinned,      &R::burn_ttl, &R::notice_id,
                      &R::sender_name, &R::receipt_kind, &R::receipt_ids, &R::sealed,   &R::reply_to,
                      &R::emoji,       &R::remove};
  }
};

// Result of open_pin: a text, or an attachment and an empty text.
template <class V>
struct PinOpenedOf {
  wire::StringOf<V> text;
  std::optional<MediaInfoOf<V>> media;
  bool operator==(const PinOpenedOf&) const = default;
  static constexpr auto fields() {
    using R = PinOpenedOf;
    return std::tuple{&R::text, &R::media};
  }
};

using MessageHeader = MessageHeaderOf<CoreVocabulary>;
using HeaderWithoutGid = HeaderWithoutGidOf<CoreVocabulary>;
using MediaInfo = MediaInfoOf<CoreVocabulary>;
using CardInfo = CardInfoOf<CoreVocabulary>;
using LocationInfo = LocationInfoOf<CoreVocabulary>;
using LinkAuthInfo = LinkAuthInfoOf<CoreVocabulary>;
using Inbound = InboundOf<CoreVocabulary>;
using PinOpened = PinOpenedOf<CoreVocabulary>;

}  // namespace velaro
