#include "screens/contacts/request_notices.h"

#include "l10n/localisation.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

// A newer request of the same person replaces the older one under a new id.
QString requestKey(const models::FriendRequest& request) {
  return request.sid + u'\n' + request.reqId.value_or(QString());
}

}  // namespace

RequestNotices::RequestNotices(AppState& state, UiHost& ui, QObject* parent)
    : QObject(parent), state_(state), ui_(ui), subscription_(state, [this] { onStateChanged(); }) {
  onStateChanged();
}

void RequestNotices::onStateChanged() {
  const models::SubAccount* current = state_.current().get();
  QSet<QString> keys;
  QList<const models::FriendRequest*> arrived;
  if (current) {
    for (const models::FriendRequest& request : current->requests) {
      const QString key = requestKey(request);
      keys.insert(key);
      if (!known_.contains(key)) arrived.append(&request);
    }
  }
  const bool sameAccount = current == account_;
  account_ = current;
  known_ = std::move(keys);
  if (!sameAccount || arrived.isEmpty()) return;
  // The tone a message plays says it to whoever is away from the window too.
  state_.ding(*current, IncomingKind::privateMessage);
  if (arrived.size() == 1) {
    const QString name = arrived.front()->displayName(t(QStringLiteral("未知用户")));
    showSnack(ui_, t(QStringLiteral("{p0} 请求添加你为好友"), {{QStringLiteral("p0"), name}}));
  } else {
    showSnack(ui_, t(QStringLiteral("收到 {p0} 个新的好友申请"), {{QStringLiteral("p0"), QString::number(arrived.size())}}));
  }
}

}  // namespace velaro::app
