#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "call_screens/new_call.h"
#include "models/groups.h"
#include "models/message.h"
#include "screens/home/home_model.h"
#include "screens/kit/window_ui_host.h"
#include "screens/pickers/contact_picking.h"
#include "screens/pickers/pick_item.h"
#include "state/app_state.h"

// The desktop flows that start by picking people or chats: a new call, a
// new notice, a new group and forwarding. Each ends silently when the picker
// is closed, or when its context (the view that started it) is gone after
// any step it waited for.
namespace velaro::app {

struct PickerFlowServices {
  AppState& state;
  WindowUiHost& ui;
  CallLauncher& calls;
  GroupCallLauncher& groupCalls;
  QPointer<HomeModel> home;  // where a new group draft opens; none: it does not open
  ContactPicker pickContacts;  // the phone's picker of the group's invitees; none: the desktop picker
};

QCoro::Task<void> desktopNewCall(PickerFlowServices services, QPointer<QObject> context, AccountPtr account,
                                 bool video);
QCoro::Task<void> desktopNewBroadcast(PickerFlowServices services, QPointer<QObject> context, AccountPtr account);
// single: a single-owner group, offered as a topic group.
QCoro::Task<void> desktopNewGroup(PickerFlowServices services, QPointer<QObject> context, AccountPtr account,
                                  bool single = false);
QCoro::Task<void> desktopForwardAll(PickerFlowServices services, QPointer<QObject> context, AccountPtr account,
                                    QList<models::Message> messages);
QCoro::Task<void> desktopForward(PickerFlowServices services, QPointer<QObject> context, AccountPtr account,
                                 models::Message message);

// The group name question and the start of the draft; none when the name
// dialog was cancelled, the name was empty or the start failed, each shown.
QCoro::Task<std::optional<models::GroupDraft>> createGroupDraft(AppState& state, UiHost& ui,
                                                                QPointer<QObject> context, AccountPtr account,
                                                                QList<FriendPtr> friends, bool single);

// The candidates whose key is among the picked ids, in the candidates'
// order whatever the order of ticking.
template <class Candidate, class KeyOf>
QList<Candidate> pickedFrom(const QList<Candidate>& candidates, const QStringList& ids, KeyOf keyOf) {
  QList<Candidate> picked;
  for (const Candidate& candidate : candidates) {
    if (ids.contains(keyOf(candidate))) picked.append(candidate);
  }
  return picked;
}

inline QList<FriendPtr> pickedFriends(const QList<FriendPtr>& candidates, const QStringList& ids) {
  return pickedFrom(candidates, ids, [](const FriendPtr& contact) { return contact->sid; });
}

}  // namespace velaro::app
