#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "screens/add_friend/add_friend_pane_model.h"

// The add friend pane's model as a type of the module (see
// view_model_types.h); QML never makes one.
namespace velaro::app::add_friend_view_types {

struct AddFriendPane {
  Q_GADGET
  QML_FOREIGN(velaro::app::AddFriendPaneModel)
  QML_NAMED_ELEMENT(AddFriendPaneModel)
  QML_UNCREATABLE("made by the application root for the pane")
};

}  // namespace velaro::app::add_friend_view_types
