/*
 * Words a received friend request once, at construction, from the request and the time passed in.
 * The line joins how long ago the request was sent with how long it still holds. The button labels
 * are translated again at each read, whereas the title and the line keep the language the dialog
 * opened in.
 */
#include "screens/cards/request_dialog_model.h"

#include "chat/avatar_map.h"
#include "l10n/localisation.h"
#include "screens/cards/request_times.h"

namespace velaro::app {

RequestDialogModel::RequestDialogModel(const models::FriendRequest& request, models::Time now, QObject* parent)
    : DialogModel(parent),
      sid_(request.sid),
      title_(request.displayName(t(QStringLiteral("未知用户")))),
      greeting_(request.greeting) {
  // A request sent 6 days and 2 hours ago has 22 hours left, which truncates to 0 days and is
  // worded as today.
  const qint64 days = requestDaysLeft(request.at, now);
  const QString expiry = days < 1 ? t(QStringLiteral("今天内没回应会过期"))
                                  : t(QStringLiteral("{p0} 天内没回应会过期"),
                                      {{QStringLiteral("p0"), QString::number(days)}});
  line_ = t(QStringLiteral("{p0}送出申请 · {p1}"),
            {{QStringLiteral("p0"), timeAgo(request.at, now)}, {QStringLiteral("p1"), expiry}});
}

QVariantMap RequestDialogModel::avatar() const {
  return avatarMap({.seed = sid_, .label = title_, .picked = {}, .picture = std::nullopt});
}

QString RequestDialogModel::greetingLabel() { return t(QStringLiteral("对方的招呼")); }

QString RequestDialogModel::laterLabel() { return t(QStringLiteral("稍后")); }

QString RequestDialogModel::declineLabel() { return t(QStringLiteral("拒绝")); }

QString RequestDialogModel::acceptLabel() { return t(QStringLiteral("接受")); }

QString RequestDialogModel::reportLabel() { return t(QStringLiteral("举报")); }

QString RequestDialogModel::blockLabel() { return t(QStringLiteral("拒绝并加入黑名单")); }

QString RequestDialogModel::closeLabel() { return t(QStringLiteral("关闭")); }

}  // namespace velaro::app

#include "moc_request_dialog_model.cpp"
