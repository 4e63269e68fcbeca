/*
 * Puts the state of a multi-send into words for its bubble and its delivery details. The Chinese
 * strings are keys that t translates, with counts filled in for {p0}. Tones stay an enum until
 * toneName turns them into the names QML knows.
 */
#include "screens/broadcast/multi_send_lines.h"

#include "chat/message_summaries.h"
#include "l10n/localisation.h"
#include "screens/chat/broadcast_lines.h"

namespace velaro::app {
namespace {

QString counted(const char16_t* key, qsizetype count) {
  return t(QString::fromUtf16(key), {{QStringLiteral("p0"), QString::number(count)}});
}

}  // namespace

QString multiSendSummary(const models::MultiSend& job) { return chat::messageSummary(multiSendMessage(job)); }

QString multiSendProgress(const models::MultiSend& job) {
  using models::MultiSendStatus;
  // Pending recipients are not named, only left as the gap between the numbers: five targets with
  // three sent and two pending give "共 5 人 · 已发送 3".
  QString line = counted(u"共 {p0} 人", job.targets.size()) + QStringLiteral(" · ") +
                 counted(u"已发送 {p0}", job.count(MultiSendStatus::sent));
  const qsizetype failed = job.count(MultiSendStatus::failed);
  if (failed > 0) line += QStringLiteral(" · ") + counted(u"失败 {p0}", failed);
  return line;
}

QString multiSendSendingText() { return t(QStringLiteral("发送中…")); }

RecipientStatus recipientStatus(const models::MultiSendTarget& target) {
  using models::MultiSendStatus;
  using Tone = RecipientStatus::Tone;
  switch (target.status) {
    case MultiSendStatus::sent:
      // The recall mark counts only for a copy that was sent; a pending or failed one keeps its
      // own status.
      if (target.recalled) return {t(QStringLiteral("已撤回")), Tone::outline, QStringLiteral("↶")};
      return {t(QStringLiteral("已发送")), Tone::primary, QStringLiteral("✓")};
    case MultiSendStatus::pending:
      return {t(QStringLiteral("等待发送")), Tone::outline, QStringLiteral("◷")};
    case MultiSendStatus::failed:
      // An error stored already translated is no key: t leaves it as it is.
      return {t(target.error.isEmpty() ? QStringLiteral("未发送") : target.error), Tone::error, QStringLiteral("✕")};
  }
  // Reached only by a value outside the enum. Without a default case, compilers can warn when a
  // new status is not handled.
  return {};
}

QString toneName(RecipientStatus::Tone tone) {
  switch (tone) {
    case RecipientStatus::Tone::primary: return QStringLiteral("primary");
    case RecipientStatus::Tone::error: return QStringLiteral("error");
    case RecipientStatus::Tone::outline: break;
  }
  return QStringLiteral("outline");
}

}  // namespace velaro::app
