#include "desktop/moments/moment_rows.h"

#include "chat/avatars.h"
#include "desktop/chat/avatar_map.h"
#include "services/moments/moment_presentation.h"

namespace velaro::app {

QString momentThumbUrl(const QByteArray& thumb) {
  return thumb.isEmpty() ? QString()
                         : QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(thumb.toBase64());
}

QVariantMap momentAvatar(const models::SubAccount& account, const QString& sid) {
  if (sid == account.sid()) return avatarMap(chat::accountAvatar(account));
  for (const FriendPtr& contact : account.friends) {
    if (contact->sid == sid) return avatarMap(chat::friendAvatar(*contact));
  }
  return avatarMap({.seed = sid, .label = moments::momentPersonName(account, sid)});
}

}  // namespace velaro::app
