#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "screens/contacts/contact_list_model.h"
#include "screens/contacts/friend_info_model.h"

// The contact list's and the friend page's view models as types of the
// module (see view_model_types.h); QML never makes one.
namespace velaro::app::contact_view_types {

struct ContactList {
  Q_GADGET
  QML_FOREIGN(velaro::app::ContactListModel)
  QML_NAMED_ELEMENT(ContactListModel)
  QML_UNCREATABLE("made by the application root for the column")
};

struct FriendInfo {
  Q_GADGET
  QML_FOREIGN(velaro::app::FriendInfoModel)
  QML_NAMED_ELEMENT(FriendInfoModel)
  QML_UNCREATABLE("made by the application root for the page")
};

}  // namespace velaro::app::contact_view_types
