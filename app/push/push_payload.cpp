/*
 * Reads the type and send time out of a push's data and picks the notification text for them. Data
 * that does not parse becomes none, which pushNotificationText answers with a general text.
 */
#include "push/push_payload.h"

#include "l10n/localisation.h"

namespace velaro::app {
namespace {

constexpr qint64 kCallFreshMs = 60'000;

std::optional<qint64> millisecondsOf(const QVariant& value) {
  bool ok = false;
  qint64 ms = 0;
  switch (value.typeId()) {
    case QMetaType::QString: ms = value.toString().toLongLong(&ok); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: ms = value.toLongLong(&ok); break;
    case QMetaType::Double: {
      const double number = value.toDouble();
      // Refuses fractions: 1.5 casts to 1, which differs, while 2000.0 passes as 2000.
      ok = number == static_cast<double>(static_cast<qint64>(number));
      ms = static_cast<qint64>(number);
      break;
    }
    // Any other type leaves ok false, as does the invalid variant of a missing key.
    default: break;
  }
  return ok ? std::optional(ms) : std::nullopt;
}

}  // namespace

std::optional<PushPayload> pushFromData(const QVariantMap& data) {
  const QString kind = data.value(QStringLiteral("kind")).toString();
  std::optional<PushType> type;
  if (kind == QLatin1String("msg")) type = PushType::msg;
  if (kind == QLatin1String("voice")) type = PushType::voice;
  if (kind == QLatin1String("video")) type = PushType::video;
  const std::optional<qint64> time = millisecondsOf(data.value(QStringLiteral("ts")));
  if (!type || !time) return std::nullopt;
  return PushPayload{*type, *time};
}

PushNotificationText pushNotificationText(const std::optional<PushPayload>& payload, qint64 nowMs) {
  if (!payload) return {t(QStringLiteral("你有一条新通知")), false};
  if (payload->type == PushType::msg) return {t(QStringLiteral("你收到一条新消息")), false};
  // Messages never age, but calls do: at 60000 ms a call still counts as incoming, at 60001 ms it
  // is missed. A send time ahead of this clock gives a negative age and counts as fresh.
  if (nowMs - payload->timeMs > kCallFreshMs) return {t(QStringLiteral("未接来电")), false};
  return {payload->type == PushType::voice ? t(QStringLiteral("语音来电")) : t(QStringLiteral("视频来电")), true};
}

}  // namespace velaro::app
