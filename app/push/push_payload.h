#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

// The data of a push from the push delivery service and the texts of the
// local notification it becomes.
namespace velaro::app {

enum class PushType { msg, voice, video };

struct PushPayload {
  PushType type = PushType::msg;
  qint64 timeMs = 0;  // when it was sent, Unix milliseconds
  bool operator==(const PushPayload&) const = default;
};

// "kind" msg, voice or video and "ts" in milliseconds (text or number);
// none when either is missing or invalid.
std::optional<PushPayload> pushFromData(const QVariantMap& data);

struct PushNotificationText {
  QString text;
  bool isCall = false;  // a voice or video push at most 60 s old
  bool operator==(const PushNotificationText&) const = default;
};

PushNotificationText pushNotificationText(const std::optional<PushPayload>& payload, qint64 nowMs);

}  // namespace velaro::app
