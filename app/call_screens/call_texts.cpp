/*
 * Turns a call snapshot into the texts of a call page and its bubble, keeping no state of its own.
 * The caller passes the present time in milliseconds, so a running time moves on only when its
 * text is asked for again. callStatusText picks by phase and hands the active phase to
 * callTalkTime and the ended one to callEndText.
 */
#include "call_screens/call_texts.h"

#include "l10n/localisation.h"
#include "voice/voice_files.h"

namespace velaro::app::calls {
namespace {

qint64 callTextsSecondsSince(const std::optional<models::Time>& at, qint64 nowMs) {
  // A start ahead of nowMs, as after the clock was set back, counts as 0. Fractions are dropped:
  // 1999 ms gives 1.
  if (!at) return 0;
  const qint64 since = nowMs - models::unixMilliseconds(*at);
  return since > 0 ? since / 1000 : 0;
}

}  // namespace

QString callStatusText(const std::optional<CallInfo>& call, qint64 nowMs) {
  if (!call) return t(QStringLiteral("正在呼叫…"));
  switch (call->phase) {
    case CallPhase::outgoing:
      return t(QStringLiteral("正在呼叫…"));
    case CallPhase::ringing:
      return call->video ? t(QStringLiteral("视频来电")) : t(QStringLiteral("语音来电"));
    case CallPhase::connecting:
      return t(QStringLiteral("正在接通…"));
    case CallPhase::active:
      return callTalkTime(*call, nowMs);
    case CallPhase::reconnecting:
      return t(QStringLiteral("网络不稳定，正在重连…"));
    case CallPhase::ended:
      return callEndText(call->endReason, call->outgoing);
  }
  return {};
}

QString callEndText(std::optional<CallEndReason> reason, bool outgoing) {
  // An end without a reason reads as a plain hang-up, which leaves the switch for the common text
  // below.
  switch (reason.value_or(CallEndReason::hangup)) {
    case CallEndReason::decline:
      return outgoing ? t(QStringLiteral("对方未接通")) : t(QStringLiteral("已拒绝来电"));
    case CallEndReason::timeout:
      return outgoing ? t(QStringLiteral("对方未接通")) : t(QStringLiteral("来电未接听"));
    case CallEndReason::busy:
      return t(QStringLiteral("对方正忙"));
    case CallEndReason::cancel:
      return outgoing ? t(QStringLiteral("呼叫已取消")) : t(QStringLiteral("对方已取消"));
    case CallEndReason::failed:
      return t(QStringLiteral("连接失败"));
    case CallEndReason::hangup:
      break;
  }
  return t(QStringLiteral("通话已结束"));
}

QString callTalkTime(const CallInfo& call, qint64 nowMs) {
  // The time is cut to whole seconds first, so 65,900 ms is passed on as 65,000.
  return voice::formatVoiceDuration(callTextsSecondsSince(call.connectedAt, nowMs) * 1000);
}

QString formatCallTimer(qint64 seconds) {
  const qint64 whole = seconds > 0 ? seconds : 0;
  const auto two = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
  // For 3725 this gives 02:05, and the hour in front makes it 1:02:05.
  const QString minutesAndSeconds = two(whole / 60 % 60) + QLatin1Char(':') + two(whole % 60);
  if (whole < 3600) return minutesAndSeconds;
  return QString::number(whole / 3600) + QLatin1Char(':') + minutesAndSeconds;
}

QString callBubbleLabel(const CallInfo& call, qint64 nowMs) {
  const bool running = call.phase == CallPhase::active || call.phase == CallPhase::reconnecting;
  // A reconnecting call keeps counting from the same connection time.
  if (!running || !call.connectedAt) return t(QStringLiteral("等待接听"));
  return formatCallTimer(callTextsSecondsSince(call.connectedAt, nowMs));
}

QString microphoneNotice(std::optional<CaptureProblem> problem) {
  if (!problem) return {};
  return *problem == CaptureProblem::absent ? t(QStringLiteral("没有找到麦克风，对方听不到你的声音"))
                                            : t(QStringLiteral("麦克风无法打开，对方听不到你的声音"));
}

}  // namespace velaro::app::calls
