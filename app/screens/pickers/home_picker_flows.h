#pragma once

#include <QObject>

#include "screens/pickers/picker_flows.h"

namespace velaro::app {

// While it lives (a child of the home), the chat list's new-conversation
// menu starts the picker flows and "forward" opens the forward picker; it
// restores the defaults when destroyed.
class HomePickerFlows : public QObject {
 public:
  // pickContacts: the page a new group's invitees are picked on; none: the desktop picker.
  HomePickerFlows(HomeModel& home, AppState& state, WindowUiHost& ui, CallLauncher& calls,
                  GroupCallLauncher& groupCalls, ContactPicker pickContacts = {});
  ~HomePickerFlows() override;
};

}  // namespace velaro::app
