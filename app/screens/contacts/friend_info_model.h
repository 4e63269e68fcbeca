#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

#include "group_info/friend_page_seams.h"
#include "screens/contacts/friend_actions.h"
#include "screens/home/home_model.h"
#include "state/app_state.h"
#include "state/state_subscription.h"

namespace velaro::app {

struct FriendInfoServices {
  FriendActionServices actions;
  FriendAvatarEditor& avatars;
  HomeModel& home;
};

// Where the page stands: the right pane (the defaults), or the side panel
// of a conversation, which it can close.
struct FriendInfoPlace {
  // Opened beside the chat with this friend: "发消息" goes back to it.
  bool fromChat = false;
  // Closes the side panel; none in the right pane.
  std::function<void()> onClose;
  // Leaves the page once the friend is gone; none: the right pane closes.
  std::function<void()> leave;
};

// The right-pane page of one friend ("联系人信息"): avatar, names, the chat
// and call buttons, the private note, the mute switch, and report, block
// and delete. It shows the friend it was opened with, re-read at every
// change of the state, even once that friend is gone elsewhere; after a
// block or a delete the right pane closes, even from a conversation's side
// panel. Owned by its QML page.
class FriendInfoModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  // "ID: " and the user name, or empty when it would repeat the name.
  Q_PROPERTY(QString usernameLine READ usernameLine NOTIFY changed)
  Q_PROPERTY(QVariantMap avatar READ avatar NOTIFY changed)
  // The button row, each: key, label, icon.
  Q_PROPERTY(QVariantList actions READ actions NOTIFY changed)
  Q_PROPERTY(QString noteValue READ noteValue NOTIFY changed)
  Q_PROPERTY(bool muted READ muted NOTIFY changed)
  // The rows in the error colour, each: key, label, icon.
  Q_PROPERTY(QVariantList dangerRows READ dangerRows NOTIFY changed)
  // The header shows "关闭".
  Q_PROPERTY(bool closable READ closable CONSTANT)

 public:
  FriendInfoModel(FriendInfoServices services, AccountPtr account, FriendPtr contact, FriendInfoPlace place = {},
                  QObject* parent = nullptr);

  static QString title();
  QString name() const;
  QString usernameLine() const;
  QVariantMap avatar() const;
  QVariantList actions() const;
  QString noteValue() const;
  bool muted() const;
  static QVariantList dangerRows();
  bool closable() const { return static_cast<bool>(onClose_); }

  // The key of a button or row: "chat", "voice", "video", "note",
  // "report", "block", "remove", "avatar".
  Q_INVOKABLE void run(const QString& key);
  Q_INVOKABLE void setMuted(bool muted);
  Q_INVOKABLE void close();

 signals:
  void changed();

 private:
  const models::Friend& contact() const { return *actions_.contact(); }

  FriendAvatarEditor& avatars_;
  QPointer<HomeModel> home_;
  std::function<void()> onClose_;
  AccountPtr account_;
  FriendActions actions_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app
