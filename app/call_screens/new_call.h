#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QSet>
#include <functional>

#include "call_screens/call_rules.h"
#include "call_screens/group_call_launcher.h"
#include "chat_actions/call_launcher.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

// Placing a new call to contacts picked from a list: one contact gets a 1:1
// call, several a room call.
namespace velaro::app {

using calls::kVideoRoomPeople;
using calls::kVoiceRoomPeople;

struct CallPageLaunchers {
  CallLauncher& direct;
  GroupCallLauncher& group;
};

// Whether the device has a network or, failing that, the relay socket of the
// account's identity is connected; shows "当前无网络" when neither.
QCoro::Task<bool> checkCallNetwork(AppState& state, UiHost& ui, AccountPtr account);

// Who a new call can go to: the connected, unblocked friends that are
// neither demo friends nor accounts of this device, by lower-cased name.
QList<FriendPtr> newCallContacts(const AppState& state, const models::SubAccount& account);

// The contacts ticked on the new call page, by SID. Kept to the contacts
// still offered; a search hides contacts without unticking them.
class NewCallSelection {
 public:
  void keepTo(const QList<FriendPtr>& contacts);
  bool contains(const QString& sid) const { return sids_.contains(sid); }
  // The ticked contacts in contact order, not in ticking order.
  QList<FriendPtr> chosen(const QList<FriendPtr>& contacts) const;
  // At least one shown and every shown one ticked.
  bool allShownSelected(const QList<FriendPtr>& shown) const;
  void toggle(const QString& sid);
  // Unticks the shown ones when all are ticked, else ticks them; the hidden
  // ones keep their state.
  void toggleAll(const QList<FriendPtr>& shown);

 private:
  QSet<QString> sids_;
};

// The contacts whose lower-cased display name holds the trimmed, lower-cased
// search; all of them for an empty search.
QList<FriendPtr> newCallShown(const QList<FriendPtr>& contacts, const QString& search);

// Opens the call page for the friends (never empty): a 1:1 call for one, a
// room call for several; beforeOpen runs just before the page opens. False
// when none opened: no call service (silently), a call already running, no
// network, no group call service for several (silently), or more people
// than a room call holds.
QCoro::Task<bool> startNewCall(AppState& state, UiHost& ui, CallPageLaunchers pages, AccountPtr account,
                               QList<FriendPtr> friends, bool video, std::function<void()> beforeOpen = {});

}  // namespace velaro::app
