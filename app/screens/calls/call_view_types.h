/*
 * Registers C++ classes with the QML module from outside, so that the classes need no QML macros
 * of their own. Each struct is only a carrier for such a registration and holds no data. QML knows
 * a class by its QML_NAMED_ELEMENT name, here the class name without its namespace, and never by
 * the struct's name. The QML_UNCREATABLE text is the error a QML document gets when it tries to
 * make the type itself.
 */
#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "call_screens/call_page.h"
#include "call_screens/call_screen.h"
#include "call_screens/call_speaker_model.h"
#include "call_screens/group_call_members.h"
#include "call_screens/group_call_screen.h"
#include "call_screens/group_call_tile_list_model.h"
#include "screens/calls/call_member_picker_model.h"
#include "screens/calls/call_page_layer.h"
#include "screens/calls/calls_pane_list_model.h"
#include "screens/calls/group_call_pick_model.h"
#include "screens/calls/window_call_pages.h"
#include "screens/calls/window_group_call_layer.h"

// The call layers', the call pages' and the calls pane's view models as
// types of the module (see view_model_types.h); QML never makes one.
namespace velaro::app::call_view_types {

struct AnyCall {
  // Needed in each struct: moc skips a struct without it, and the registration below would be
  // lost.
  Q_GADGET
  QML_FOREIGN(velaro::app::calls::CallPage)
  QML_NAMED_ELEMENT(CallPage)
  QML_UNCREATABLE("a 1:1 or group call's page")
};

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

struct CallSpeaker {
  Q_GADGET
  QML_FOREIGN(velaro::app::calls::CallSpeakerModel)
  QML_NAMED_ELEMENT(CallSpeakerModel)
  QML_UNCREATABLE("made by its call's screen")
};

struct GroupCallTiles {
  Q_GADGET
  QML_FOREIGN(velaro::app::calls::GroupCallTileListModel)
  QML_NAMED_ELEMENT(GroupCallTileListModel)
  QML_UNCREATABLE("made by its call's screen")
};

// The class is abstract and its constructor protected, so QML can only be given a finished layer.
// Its page property has the CallPage type registered above.
struct CallPages {
  Q_GADGET
  QML_FOREIGN(velaro::app::CallPageLayer)
  QML_NAMED_ELEMENT(CallPageLayer)
  QML_UNCREATABLE("the 1:1 or group call layer of the window")
};

struct DirectCallPages {
  Q_GADGET
  QML_FOREIGN(velaro::app::WindowCallPages)
  QML_NAMED_ELEMENT(WindowCallPages)
  QML_UNCREATABLE("made by the application root for the window")
};

struct GroupCallPages {
  Q_GADGET
  QML_FOREIGN(velaro::app::WindowGroupCallLayer)
  QML_NAMED_ELEMENT(WindowGroupCallLayer)
  QML_UNCREATABLE("made by the application root for the window")
};

// The constructor takes the candidates and a function that names them, so the model is made in
// C++; QML then drives it through toggle, scrolled, jump and confirm.
struct CallMemberPicker {
  Q_GADGET
  QML_FOREIGN(velaro::app::CallMemberPickerModel)
  QML_NAMED_ELEMENT(CallMemberPickerModel)
  QML_UNCREATABLE("opened through the dialog layer")
};

struct GroupCallPick {
  Q_GADGET
  QML_FOREIGN(velaro::app::GroupCallPickModel)
  QML_NAMED_ELEMENT(GroupCallPickModel)
  QML_UNCREATABLE("opened through the phone's page stack")
};

// The constructor takes references to the application's state, dialogs, clock and call launcher,
// which must outlive the model and which QML cannot pass.
struct CallsPane {
  Q_GADGET
  QML_FOREIGN(velaro::app::CallsPaneListModel)
  QML_NAMED_ELEMENT(CallsPaneListModel)
  QML_UNCREATABLE("made by the application root for the column and the phone's call pages")
};

}  // namespace velaro::app::call_view_types
