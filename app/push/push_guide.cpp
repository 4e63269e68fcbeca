/*
 * Decides when to ask the user to turn on notifications or full-screen calls, and opens the
 * matching system settings on consent. Permission is queried over a host channel, where a failure
 * is logged and becomes "unknown", which does not lead to a prompt. The time of the last prompt is
 * kept in a file, so that unforced prompts stay a fixed gap apart.
 */
#include "push/push_guide.h"

#include <QFile>
#include <QSaveFile>

#include "l10n/localisation.h"
#include "runtime/log.h"

namespace velaro::app {
namespace {

const QString kPushChannel = QStringLiteral("sorvani/push");
// Seven days: 7 × 24 × 3600 × 1000 ms.
constexpr qint64 kPromptGapMs = 604'800'000;

}  // namespace

QCoro::Task<std::optional<bool>> ChannelNotificationPermission::enabled() {
  try {
    const QVariant answer =
        co_await channels_.channel(kPushChannel).invokeMethod(QStringLiteral("notificationsEnabled"), QVariant());
    // An answer that is not a boolean counts as unknown rather than as off.
    if (answer.typeId() != QMetaType::Bool) co_return std::nullopt;
    co_return answer.toBool();
  } catch (...) {
    relayLog(QStringLiteral("notifications enabled check failed: ") + logType(std::current_exception()));
    co_return std::nullopt;
  }
}

// With no answer, check() ends just as it does when full screen is allowed.
QCoro::Task<std::optional<bool>> ChannelNotificationPermission::fullScreenAllowed() { co_return std::nullopt; }

QCoro::Task<void> ChannelNotificationPermission::openSettings() {
  try {
    co_await channels_.channel(kPushChannel).invokeMethod(QStringLiteral("openNotificationSettings"), QVariant());
  } catch (...) {
    relayLog(QStringLiteral("open notification settings failed: ") + logType(std::current_exception()));
  }
}

QCoro::Task<void> ChannelNotificationPermission::openFullScreenSettings() {
  try {
    co_await channels_.channel(kPushChannel).invokeMethod(QStringLiteral("openFullScreenSettings"), QVariant());
  } catch (...) {
    relayLog(QStringLiteral("open full screen settings failed: ") + logType(std::current_exception()));
  }
}

std::optional<qint64> FilePushGuideStore::last() const {
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  bool ok = false;
  const qint64 ms = file.readAll().trimmed().toLongLong(&ok);
  // Empty or non-numeric content gives none, which check() treats as no earlier prompt.
  return ok ? std::optional(ms) : std::nullopt;
}

void FilePushGuideStore::save(qint64 timeMs) const {
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(QByteArray::number(timeMs));
  file.commit();
}

QCoro::Task<void> PushGuide::check(UiHost& ui, std::function<bool()> stillShown, bool force, bool firstTime) {
  // After the waits the coroutine uses these references instead of its members; what they refer to
  // must outlive it.
  NotificationPermission& permission = permission_;
  FilePushGuideStore& store = store_;
  Clock& clock = clock_;
  // The first run only starts the gap, so an unforced prompt can come seven days later at the
  // earliest.
  if (firstTime || force) store.save(clock.nowMs());
  if (firstTime) co_return;
  const std::optional<bool> enabled = co_await permission.enabled();
  // True only for a definite "off"; an unknown state moves on to the full-screen question.
  bool notificationsOff = enabled == false;
  if (!notificationsOff) {
    const std::optional<bool> fullScreen = co_await permission.fullScreenAllowed();
    if (fullScreen != false) co_return;
  }
  if (!force) {
    const std::optional<qint64> last = store.last();
    // Six days after the last prompt this ends the check; at exactly seven days it goes on.
    if (last && clock.nowMs() - *last < kPromptGapMs) co_return;
    // Saved before the dialog opens, so a refused prompt starts a new gap too.
    store.save(clock.nowMs());
  }
  // The screen may have been left during the queries above. An empty callback skips this test.
  if (stillShown && !stillShown()) co_return;
  ConfirmRequest request;
  request.icon = notificationsOff ? QStringLiteral("notifications_off") : QStringLiteral("fullscreen_exit");
  request.title = notificationsOff ? t(QStringLiteral("开启通知")) : t(QStringLiteral("开启全屏来电"));
  request.content =
      notificationsOff
          ? t(QStringLiteral("通知没有打开，收不到离线消息和来电提醒。请到系统设置里打开通知。"))
          : t(QStringLiteral("全屏通知没有打开，来电时横幅几秒就收起，锁屏时也不会亮屏显示来电。请到系统设置里允许本 App 使用全屏通知。"));
  request.confirmLabel = t(QStringLiteral("去设置"));
  const std::optional<bool> confirmed = co_await ui.confirm(request);
  // A dialog that returns no answer is treated like a refusal.
  if (confirmed != true) co_return;
  if (notificationsOff) {
    co_await permission.openSettings();
  } else {
    co_await permission.openFullScreenSettings();
  }
}

}  // namespace velaro::app
