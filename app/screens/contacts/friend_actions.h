#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <functional>

#include "chat_actions/call_launcher.h"
#include "group_info/friend_page_seams.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

namespace velaro::app {

struct FriendActionServices {
  AppState& state;
  UiHost& ui;
  CallLauncher& calls;
  UserReporter& reports;
};

// What the buttons of a friend's page do, however the page is drawn: the
// chat, calls, the private note, the mute switch, reporting, blocking and
// deleting. The page says how it leaves once the friend is gone and how it
// goes back to the chat it was opened from. Owned by its page; work that
// resumes after the page went changes nothing.
class FriendActions : public QObject {
 public:
  FriendActions(FriendActionServices services, AccountPtr account, FriendPtr contact, bool fromChat,
                QObject* parent = nullptr);

  // Leaves the page once the friend is blocked or deleted.
  std::function<void()> leaveAfterGone = [] {};
  // Back to the conversation the page was opened from.
  std::function<void()> backToChat = [] {};

  const FriendPtr& contact() const { return contact_; }
  // The call buttons show: there is a call service and the friend is real.
  bool callsOffered() const;

  void openChat();
  // Only while the call buttons show; a refusal is a snack.
  void callFriend(bool video);
  QCoro::Task<void> editNote();
  void setMuted(bool muted);
  QCoro::Task<void> reportFriend();
  QCoro::Task<void> blockFriend();
  QCoro::Task<void> removeFriend();

 private:
  QString name() const;
  // Asks the destructive question; true only when confirmed.
  QCoro::Task<bool> confirmed(QString title, QString content, QString confirmLabel);

  FriendActionServices services_;
  AccountPtr account_;
  FriendPtr contact_;
  bool fromChat_;
};

}  // namespace velaro::app
