/*
 * Text becomes a checked invite, the invite becomes a friend request, and an expiry becomes a line
 * of text. checkInviteLink runs its tests in order and stops with a snack at the first that ends
 * the matter. An invite that passes leaves with its username lookup already under way, carried in
 * the ScannedInvite. sendInviteRequest awaits that same lookup later, so the check can run while
 * the greeting is being written.
 */
#include "screens/add_friend/invite_checks.h"

#include <QDateTime>

#include "l10n/localisation.h"
#include "network/error_text.h"
#include "ui/feedback.h"

namespace velaro::app {

namespace {

const auto kDefaultNamespace = QStringLiteral("default");

QString number(std::int64_t value) { return QString::number(value); }

QString padded(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// Null when no connected friend has this sid, which is what lets checkInviteLink use the result as
// its test.
FriendPtr connectedFriend(const models::SubAccount& account, const QString& sid) {
  for (const FriendPtr& contact : account.connectedFriends()) {
    if (contact->sid == sid) return contact;
  }
  return nullptr;
}

// The arguments are taken by value because the coroutine can outlive the call that starts it. The
// card's username steps in only when the check ends with none; an exception from the check passes
// through and is caught in sendInviteRequest.
QCoro::Task<std::optional<QString>> usernameOf(Pending<std::optional<QString>> verifying,
                                               std::optional<QString> cardUsername) {
  std::optional<QString> username = co_await verifying.result();
  if (!username) username = std::move(cardUsername);
  co_return username;
}

// The text of the remaining time, counts truncated.
QString remainingText(models::Duration left) {
  // An expiry already past gives a negative duration, which the clamp turns into 0 minutes. For
  // example, 1559 minutes are 25 hours, so the text has 1 day and 1 hour and the other 59 minutes
  // are dropped; 90 minutes give 1 hour and 30 minutes.
  const std::int64_t minutes = std::max<std::int64_t>(0, std::chrono::floor<std::chrono::minutes>(left).count());
  const std::int64_t hours = minutes / 60;
  const std::int64_t days = hours / 24;
  if (days >= 1) {
    return t(QStringLiteral("{p0} 天 {p1} 小时"), {{QStringLiteral("p0"), number(days)},
                                                {QStringLiteral("p1"), number(hours % 24)}});
  }
  if (hours >= 1) {
    return t(QStringLiteral("{p0} 小时 {p1} 分"), {{QStringLiteral("p0"), number(hours)},
                                                {QStringLiteral("p1"), number(minutes % 60)}});
  }
  return t(QStringLiteral("{p0} 分钟"), {{QStringLiteral("p0"), number(minutes)}});
}

}  // namespace

std::optional<ScannedInvite> checkInviteLink(AppState& state, UiHost& ui, const AccountPtr& account,
                                             const QString& text, const std::optional<QString>& cardUsername,
                                             bool fromCamera, models::Time now) {
  const std::optional<invites::InviteLink> link = invites::InviteLink::tryParse(text);
  if (!link) {
    showSnack(ui, t(QStringLiteral("不是有效的好友二维码")));
    return std::nullopt;
  }
  // A link that names no namespace belongs to the default one.
  const QString ns = link->ns.value_or(kDefaultNamespace);
  if (ns != kDefaultNamespace) {
    showSnack(ui, t(QStringLiteral("对方在私域\"{p0}\"里，当前版本还不支持私域，请升级 App 后再添加"),
                    {{QStringLiteral("p0"), ns}}));
    return std::nullopt;
  }
  if (link->isExpired(now)) {
    showSnack(ui, t(QStringLiteral("二维码已过期")));
    return std::nullopt;
  }
  if (link->h == account->sid()) {
    showSnack(ui, fromCamera ? t(QStringLiteral("不是有效的好友二维码"))
                             : t(QStringLiteral("无法识别这张图片，请换一张试试")));
    return std::nullopt;
  }
  // This comes after the expiry test, so an expired code of a friend does not mark that friend
  // verified. Both branches end with none, as there is no request left to send.
  if (const FriendPtr contact = connectedFriend(*account, link->h)) {
    const QString name = contact->displayName(t(QStringLiteral("未知用户")));
    if (fromCamera) {
      state.setVerified(contact);
      showSnack(ui, t(QStringLiteral("已验证 {p0}"), {{QStringLiteral("p0"), name}}));
    } else {
      showSnack(ui, t(QStringLiteral("{p0} 已经是你的好友"), {{QStringLiteral("p0"), name}}));
    }
    return std::nullopt;
  }
  const Pending<std::optional<QString>> verifying = Pending<std::optional<QString>>::of(state.verifyInvite(*link));
  QCoro::Task<std::optional<QString>> username = usernameOf(verifying, cardUsername);
  return ScannedInvite{.link = *link,
                       .scannedByCamera = fromCamera,
                       .username = Pending<std::optional<QString>>::of(std::move(username))};
}

QCoro::Task<bool> sendInviteRequest(AppState& state, UiHost& ui, QPointer<QObject> screen, AccountPtr account,
                                    ScannedInvite scanned, QString greeting) {
  std::optional<QString> username;
  try {
    username = co_await scanned.username.result();
  } catch (...) {
    username.reset();
  }
  if (!screen) co_return false;
  std::exception_ptr failure;
  try {
    QCoro::Task<void> sending =
        state.sendFriendRequest(account, scanned.link, greeting.trimmed(), username, scanned.scannedByCamera);
    co_await std::move(sending);
  } catch (...) {
    failure = std::current_exception();
  }
  // A request that went out counts as true even when the screen is gone by now; the screen only
  // decides whether a failure is shown.
  if (!failure) co_return true;
  if (screen) {
    showSnack(ui, t(QStringLiteral("发送好友请求失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}}));
  }
  co_return false;
}

QString inviteValidity(models::Time expiry, models::Time now) {
  // Only the printed date needs local time; the remaining time is the difference of two instants
  // and does not depend on the zone. Month and day stay unpadded while hour and minute get two
  // digits, so 5 March, 9:07 reads "3-5 09:07".
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(models::unixMilliseconds(expiry)).toLocalTime();
  return t(QStringLiteral("二维码有效期至 {p0}-{p1} {p2}:{p3}（还剩 {p4}）"),
           {{QStringLiteral("p0"), number(local.date().month())},
            {QStringLiteral("p1"), number(local.date().day())},
            {QStringLiteral("p2"), padded(local.time().hour())},
            {QStringLiteral("p3"), padded(local.time().minute())},
            {QStringLiteral("p4"), remainingText(expiry - now)}});
}

}  // namespace velaro::app
