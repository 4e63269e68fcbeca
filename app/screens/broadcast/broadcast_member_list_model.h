#pragma once

#include <QString>
#include <QVariantMap>

#include "chat/avatars.h"
#include "ui/keyed_list_model.h"
#include "models/broadcast.h"
#include "state/app_state.h"
#include "state/state_subscription.h"

namespace velaro::app {

// One recipient of a broadcast as the panels list them.
struct RecipientRow {
  QString key;  // the SID
  QString name;  // the friend's display name, or "未知用户"
  chat::AvatarFace avatar;  // the friend's, or the one generated from the SID
  FriendPtr contact;  // none for a SID that is no friend now
  bool operator==(const RecipientRow& other) const {
    return key == other.key && name == other.name && avatar == other.avatar && contact == other.contact;
  }
};
RecipientRow recipientRow(const models::SubAccount& account, const QString& sid);

// The members panel of a broadcast pane: the recipients in order; a click
// on a friend opens the private chat with them.
class BroadcastMemberListModel : public KeyedListModel {
  Q_OBJECT
  Q_PROPERTY(QString heading READ heading NOTIFY textsChanged)

 public:
  enum Role {
    SidRole = Qt::UserRole + 1,
    NameRole,
    AvatarRole,    // see avatarMap
    OpenableRole,  // bool: a friend, whose row opens the chat
  };
  Q_ENUM(Role)

  BroadcastMemberListModel(AppState& state, AccountPtr account, models::Broadcast broadcast,
                           QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  const QList<RecipientRow>& rows() const { return rows_; }

  // "成员（3）".
  QString heading() const;
  // Through the chat-page hook, which replaces this pane; nothing for a non-friend.
  Q_INVOKABLE void open(int row);

 signals:
  void textsChanged();

 private:
  void refresh();

  AccountPtr account_;
  models::Broadcast broadcast_;
  QList<RecipientRow> rows_;
  StateSubscription subscription_;  // last: it goes first
};

}  // namespace velaro::app
