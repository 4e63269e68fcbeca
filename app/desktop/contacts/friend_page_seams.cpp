/*
 * Answers a request to edit an avatar with a log line only.
 */
#include "desktop/contacts/friend_page_seams.h"

#include <QDebug>

namespace velaro::app {

void NoFriendAvatarEditor::editAvatar(AccountPtr, FriendPtr) { qInfo() << "no avatar dialog to open"; }

}  // namespace velaro::app
