#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "screens/group_info/group_info_model.h"
#include "screens/group_info/group_invite_model.h"
#include "screens/group_info/member_info_model.h"

// The group and member info panels' view models as types of the module (see
// view_model_types.h); QML never makes one.
namespace velaro::app::group_info_view_types {

struct GroupInfo {
  Q_GADGET
  QML_FOREIGN(velaro::app::GroupInfoModel)
  QML_NAMED_ELEMENT(GroupInfoModel)
  QML_UNCREATABLE("made by the application root for the panel")
};

struct MemberInfo {
  Q_GADGET
  QML_FOREIGN(velaro::app::MemberInfoModel)
  QML_NAMED_ELEMENT(MemberInfoModel)
  QML_UNCREATABLE("made by the application root for the panel")
};

struct GroupInvite {
  Q_GADGET
  QML_FOREIGN(velaro::app::GroupInviteModel)
  QML_NAMED_ELEMENT(GroupInviteModel)
  QML_UNCREATABLE("made by the application root for the page")
};

}  // namespace velaro::app::group_info_view_types
