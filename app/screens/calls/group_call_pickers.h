#pragma once

#include <qcoro/qcorotask.h>

#include <QStringList>
#include <functional>
#include <optional>

#include "call_screens/call_member_picker.h"
#include "call_screens/group_call_launcher.h"
#include "group_actions/group_call_pages.h"
#include "screens/kit/window_ui_host.h"

// The pickers of group calls: whom of a group to ring before its call
// starts, and whom to invite into a running call; the desktop's dialogs or
// the phone's pages.
namespace velaro::app {

// The picked SIDs in the order of sids; none when the dialog was left.
// asPage: the phone's page.
QCoro::Task<std::optional<QStringList>> showCallPicker(WindowUiHost& ui, QStringList sids, CallPickNameOf nameOf,
                                                       QStringList joined = {}, bool asPage = false);

// The group conversation's call pages: the network check, the picker of
// members (at most 8 others with video, 11 without: the desktop's dialog,
// or the phone's page while onPhone says so) and the group call page of
// the launcher.
class WindowGroupCallPages final : public GroupCallPages {
 public:
  WindowGroupCallPages(AppState& state, WindowUiHost& ui, GroupCallLauncher& pages,
                       std::function<bool()> onPhone = {})
      : state_(state), ui_(ui), pages_(pages), onPhone_(std::move(onPhone)) {}

  QCoro::Task<bool> checkNetwork(AppState& state, AccountPtr account) override;
  QCoro::Task<std::optional<QList<QString>>> pickMembers(QList<QString> candidates, NameOf nameOf,
                                                         bool video) override;
  void start(AccountPtr account, GroupPtr group, QList<QString> picked, bool video) override;
  void join(AccountPtr account, GroupPtr group) override;

 private:
  AppState& state_;
  WindowUiHost& ui_;
  GroupCallLauncher& pages_;
  std::function<bool()> onPhone_;
};

}  // namespace velaro::app
