/*
 * Turns a call note into the localised texts shown for it: a title by kind, a detail by status,
 * and a summary that joins the two.
 */
#include "services/calls/call_notes.h"

#include "l10n/localisation.h"

namespace velaro::app {

using models::CallNoteStatus;

QString callNoteTitle(const models::CallNote& call) {
  return t(call.video ? QStringLiteral("视频通话") : QStringLiteral("语音通话"));
}

// Most statuses map to a fixed text. A declined outgoing call reads the same as an unanswered one,
// so the caller is not told of the refusal.
QString callNoteDetail(const models::CallNote& call) {
  switch (call.status) {
    case CallNoteStatus::talked:
      return formatCallDuration(call.ms);
    case CallNoteStatus::noAnswer:
      return t(QStringLiteral("对方未接通"));
    case CallNoteStatus::canceled:
      return t(QStringLiteral("已取消"));
    case CallNoteStatus::peerCanceled:
      return t(QStringLiteral("对方已取消"));
    case CallNoteStatus::missed:
      return t(QStringLiteral("未接来电"));
    case CallNoteStatus::declined:
      return t(call.out ? QStringLiteral("对方未接通") : QStringLiteral("已拒绝"));
    case CallNoteStatus::busy:
      return t(QStringLiteral("对方忙"));
    case CallNoteStatus::failed:
      return t(QStringLiteral("通话失败"));
  }
  return {};
}

QString callNoteSummary(const models::CallNote& call) {
  return callNoteTitle(call) + QLatin1Char(' ') + callNoteDetail(call);
}

// Cuts to whole seconds and counts negative input as 0. 65500 ms is 65 s and gives "1:05"; 3661000
// ms gives "1:01:01".
QString formatCallDuration(std::int64_t ms) {
  const std::int64_t total = std::max<std::int64_t>(ms, 0) / 1000;
  const auto two = [](std::int64_t value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
  };
  if (total < 3600) return QStringLiteral("%1:%2").arg(total / 60).arg(two(total % 60));
  return QStringLiteral("%1:%2:%3").arg(total / 3600).arg(two(total / 60 % 60)).arg(two(total % 60));
}

bool isMissedCall(const models::CallNote& call) { return !call.out && call.status == CallNoteStatus::missed; }

}  // namespace velaro::app
