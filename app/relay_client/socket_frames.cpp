/*
 * Reads fields out of relay frames without trusting their shape, and builds the log line for a
 * received frame from them. A missing key or a wrong type yields an empty text or list instead of
 * an exception, so callers can compare the result directly. Log lines pass SIDs and group ids
 * through logSid.
 */
#include "relay_client/socket_frames.h"

#include "runtime/log.h"

namespace velaro::app {

QString frameText(const nlohmann::json& frame, const char* key) {
  const auto value = frame.find(key);
  // The type check comes before get, which would throw on a number or null.
  return value != frame.end() && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
}

QStringList frameSids(const nlohmann::json& frame, const char* key) {
  QStringList out;
  const auto list = frame.find(key);
  if (list == frame.end() || !list->is_array()) return out;
  for (const auto& entry : *list) {
    // An object without a text "sid" still adds an empty string; entries that are not objects are
    // skipped.
    if (entry.is_object()) out.push_back(frameText(entry, "sid"));
  }
  return out;
}

QString logList(const QStringList& items) { return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']'); }

QString frameLogLine(const QString& type, const nlohmann::json& frame) {
  const auto shortText = [&](const char* key) { return logSid(frameText(frame, key)); };
  if (type == QLatin1String("msg")) return QStringLiteral("WS <- msg to=%1 id=%2").arg(shortText("to"), frameText(frame, "id"));
  if (type == QLatin1String("ready")) {
    QStringList subs;
    for (const QString& sid : frameSids(frame, "subs")) subs.push_back(logSid(sid));
    QStringList failed;
    if (const auto list = frame.find("failed"); list != frame.end() && list->is_array()) {
      for (const auto& entry : *list) {
        if (entry.is_object()) failed.push_back(logSid(frameText(entry, "sid")) + QLatin1Char(':') + frameText(entry, "code"));
      }
    }
    return QStringLiteral("WS <- ready subs=%1 failed=%2").arg(logList(subs), logList(failed));
  }
  if (type == QLatin1String("error")) {
    // The multi-argument arg fills all places in one pass, so a "%1" inside the relay's message is
    // not taken for a placeholder.
    return QStringLiteral("WS <- error code=%1 sid=%2 gid=%3 %4")
        .arg(frameText(frame, "code"), shortText("sid"), shortText("gid"), frameText(frame, "message"));
  }
  // Must stand before the "group_" prefix test below, which would match it too and lose seq and
  // kind.
  if (type == QLatin1String("group_msg")) {
    const auto seq = frame.find("seq");
    const QString seqText = seq != frame.end() && seq->is_number_integer() ? QString::number(seq->get<qint64>())
                                                                          : QStringLiteral("-");
    return QStringLiteral("WS <- group_msg gid=%1 seq=%2 kind=%3").arg(shortText("gid"), seqText, frameText(frame, "kind"));
  }
  if (type.startsWith(QLatin1String("group_")) || type == QLatin1String("cursor_expired")) {
    return QStringLiteral("WS <- %1 gid=%2").arg(type, shortText("gid"));
  }
  // The empty line tells onFrame to log nothing for the regular ping answers.
  if (type == QLatin1String("pong")) return {};
  return QStringLiteral("WS <- ") + type;
}

}  // namespace velaro::app
