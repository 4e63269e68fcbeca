#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include "desktop/contacts/friend_actions.h"
#include "desktop/contacts/friend_page_seams.h"
#include "desktop/home/home_model.h"
#include "state/app_state.h"
#include "state/state_subscription.h"

namespace velaro::app {

struct FriendInfoServices {
  FriendActionServices actions;
  FriendAvatarEditor& avatars;
  HomeModel& home;
};

// The right-pane page of one friend ("联系人信息"): avatar, names, the chat
// and call buttons, the private note, the mute switch, and report, block
// and delete. It shows the friend it was opened with, re-read at every
// change of the state, even once that friend is gone elsewhere; after a
// block or a delete the pane closes. Owned by its QML page.
class FriendInfoModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  // "ID: " and the user name, or empty when it would repeat the name.
  Q_PROPERTY(QString usernameLine READ usernameLine NOTIFY changed)
  Q_PROPERTY(QVariantMap avatar READ avatar NOTIFY changed)
  // The button row, each: key, label, icon.
  Q_PROPERTY(QVariantList actions READ actions NOTIFY changed)
  Q_PROPERTY(QString noteValue READ noteValue NOTIFY changed)
  Q_PROPERTY(bool muted READ muted NOTIFY changed)
  // The rows in the error colour, each: key, label, icon.
  Q_PROPERTY(QVariantList dangerRows READ dangerRows CONSTANT)

 public:
  FriendInfoModel(FriendInfoServices services, AccountPtr account, FriendPtr contact, QObject* parent = nullptr);

  static QString title();
  QString name() const;
  QString usernameLine() const;
  QVariantMap avatar() const;
  QVariantList actions() const;
  QString noteValue() const;
  bool muted() const;
  static QVariantList dangerRows();

  // The key of a button or row: "chat", "voice", "video", "note",
  // "report", "block", "remove", "avatar".
  Q_INVOKABLE void run(const QString& key);
  Q_INVOKABLE void setMuted(bool muted);

 signals:
  void changed();

 private:
  const models::Friend& contact() const { return *actions_.contact(); }

  FriendAvatarEditor& avatars_;
  QPointer<HomeModel> home_;
  AccountPtr account_;
  FriendActions actions_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app
