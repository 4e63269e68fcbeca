/*
 * Registers existing C++ model classes with the QML module through small foreign gadgets. QML can
 * then name the types and read their properties and enums, while the objects themselves come from
 * C++.
 */
#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "call_screens/call_screen.h"
#include "call_screens/group_call_members.h"
#include "call_screens/group_call_screen.h"
#include "desktop/calls/call_member_picker_model.h"
#include "desktop/calls/calls_pane_model.h"

// The call pages' and the calls pane's view models as types of the module
// (see view_model_types.h); QML never makes one.
namespace velaro::app::call_view_types {

// An empty carrier for the macros: QML_FOREIGN points the registration at the real class. The text
// in QML_UNCREATABLE is the error QML reports when it tries to create one.
struct Call {
  Q_GADGET
  QML_FOREIGN(velaro::app::calls::CallScreen)
  QML_NAMED_ELEMENT(CallScreen)
  QML_UNCREATABLE("made by the call pages for a call")
};

struct GroupCall {
  Q_GADGET
  QML_FOREIGN(velaro::app::calls::GroupCallScreen)
  QML_NAMED_ELEMENT(GroupCallScreen)
  QML_UNCREATABLE("made by the group call layer for a call")
};

struct GroupCallMemberList {
  Q_GADGET
  QML_FOREIGN(velaro::app::calls::GroupCallMembers)
  QML_NAMED_ELEMENT(GroupCallMembers)
  QML_UNCREATABLE("made by its call's screen")
};

struct CallMemberPicker {
  Q_GADGET
  QML_FOREIGN(velaro::app::CallMemberPickerModel)
  QML_NAMED_ELEMENT(CallMemberPickerModel)
  QML_UNCREATABLE("opened through the dialog layer")
};

// The registration also lets QML read the model's roles by name, such as CallsPaneModel.PeerRole.
struct CallsPane {
  Q_GADGET
  QML_FOREIGN(velaro::app::CallsPaneModel)
  QML_NAMED_ELEMENT(CallsPaneModel)
  QML_UNCREATABLE("made by the application root for the column")
};

}  // namespace velaro::app::call_view_types
