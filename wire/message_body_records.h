#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wire/messaging_records.h"
#include "wire/types.h"

// Records of the message-body functions: what the app hands to the builders and
// what it reads back from received messages. Fields in wire order.
namespace velaro {

// An attachment.
struct MediaInfo {
  std::string kind;
  std::string url;
  Bytes file_key;
  Bytes ct_sha256;
  std::int64_t ct_size = 0;
  std::string name;
  std::string mime;
  std::int64_t size = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t duration_ms = 0;
  Bytes thumb;
  std::int64_t expires = 0;
  std::string caption;
  bool sticker = false;
  bool operator==(const MediaInfo&) const = default;
};

// A contact card: the person whose card is shared.
struct CardInfo {
  std::string sid;
  std::string username;
  std::string invite;
  std::string avatar;
  std::string nickname;
  bool operator==(const CardInfo&) const = default;
};

// A shared place.
struct LocationInfo {
  double lat = 0;
  double lng = 0;
  double accuracy = 0;
  std::string name;
  std::string addr;
  bool operator==(const LocationInfo&) const = default;
};

// The authorisation that goes with a link.
struct LinkAuthInfo {
  Bytes token;
  std::int64_t exp = 0;
  std::string callback;
  std::string ext;
  bool operator==(const LinkAuthInfo&) const = default;
};

// Result of decode_message: one received message, flattened. Only the fields of
// its kind (`op`) are filled; the rest stay empty, 0, false or absent.
struct Inbound {
  std::string op;
  std::string id;
  std::string from;
  Bytes fk_hash;
  Bytes gid;
  std::int64_t ts = 0;
  std::string text;
  std::vector<std::string> mentions;
  std::optional<LocationInfo> location;
  bool link = false;
  std::optional<CardInfo> card;
  std::optional<LinkAuthInfo> link_auth;
  std::optional<Intro> intro;
  Bytes keybook;
  std::optional<MediaInfo> media;
  Bytes payload;
  std::string target_id;
  bool pinned = false;
  std::uint32_t burn_ttl = 0;
  std::string notice_id;
  std::string sender_name;
  std::string receipt_kind;
  std::vector<std::string> receipt_ids;
  Bytes sealed;
  std::string reply_to;
  std::string emoji;
  bool remove = false;
  bool operator==(const Inbound&) const = default;
};

// Result of open_pin: a text, or an attachment and an empty text.
struct PinOpened {
  std::string text;
  std::optional<MediaInfo> media;
  bool operator==(const PinOpened&) const = default;
};

}  // namespace velaro
