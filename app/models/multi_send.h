#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "bindings/messaging_records.h"
#include "models/enum_texts.h"
#include "models/json_codec.h"
#include "models/link_preset.h"
#include "models/times.h"

namespace velaro::app::models {

enum class MultiSendStatus { pending, sent, failed };

struct MultiSendTarget {
  QString sid;
  MultiSendStatus status = MultiSendStatus::pending;
  QString error;  // the failure's table key, or its text where it has none (translated when shown)
  QString msg;    // id of the message sent to this target
  bool recalled = false;
};

// One job that sends the same content to several targets, one at a time.
struct MultiSend {
  bool link = false;
  std::optional<LinkAuthDraft> linkAuth;
  QString id;
  // The broadcast list the job serves; its messages carry this notice id, or
  // the job's own id when it is empty.
  QString broadcast;
  Time at{};
  QString text;
  std::optional<MediaInfo> media;
  std::optional<LocationInfo> loc;
  std::optional<CardInfo> card;
  bool recalled = false;
  bool pin = false;
  QList<MultiSendTarget> targets;
  bool running = false;  // memory only

  qsizetype count(MultiSendStatus status) const;
  QString noticeId() const { return broadcast.isEmpty() ? id : broadcast; }
};

// A target saved while it was still pending reads back as failed.
Json multiSendToJson(const MultiSend& job);
MultiSend multiSendFromJson(const Json& json);

template <>
struct EnumTexts<MultiSendStatus> {
  static constexpr std::array values{std::pair{MultiSendStatus::pending, "pending"},
                                     std::pair{MultiSendStatus::sent, "sent"},
                                     std::pair{MultiSendStatus::failed, "failed"}};
};

template <>
struct Codec<MultiSend> : FunctionCodec<MultiSend, multiSendToJson, multiSendFromJson> {};

}  // namespace velaro::app::models
