#include "desktop/contacts/friend_page_seams.h"

#include <QDebug>

namespace velaro::app {

QCoro::Task<bool> NoUserReporter::reportUser(AccountPtr, QString, QString) {
  qInfo() << "no report screen to open";
  co_return false;
}

void NoFriendAvatarEditor::editAvatar(AccountPtr, FriendPtr) { qInfo() << "no avatar dialog to open"; }

}  // namespace velaro::app
