#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "bindings/messaging_records.h"
#include "models/link_preset.h"

// The optional parts of the 1:1 sends.
namespace velaro::app {

struct TextSendOptions {
  std::int64_t burnTtl = 0;  // seconds; 0 is off
  std::optional<CardInfo> card;
  // The authorisation of a link passed on as it is; only with link set.
  std::optional<LinkAuthInfo> granted;
  bool link = false;
  // A new authorisation to make for the recipient; only with link set.
  std::optional<models::LinkAuthDraft> linkAuth;
  std::optional<LocationInfo> location;
  QString noticeId;
  bool pin = false;  // ignored for burning messages
  QString replyTo;
};

struct MediaSendOptions {
  std::int64_t burnTtl = 0;
  bool pin = false;
  QString replyTo;
};

struct FileSendOptions {
  std::int64_t burnTtl = 0;
  std::int64_t durationMs = 0;
  QString noticeId;
  bool pin = false;
  QString replyTo;
  bool sticker = false;
};

}  // namespace velaro::app
