#pragma once

#include <QString>

#include "chat/avatars.h"
#include "ui/keyed_list_model.h"
#include "models/accounts.h"

namespace velaro::app {

struct DisconnectedRow {
  QString key;  // the friend's SID
  QString name;
  chat::AvatarFace avatar;
  QString status;
  QString note;  // the last re-apply greeting, else "点击重新申请"
  bool operator==(const DisconnectedRow&) const = default;
};

// The disconnected friends of an account in list order, each with where a
// re-application stands; keyed by SID.
class DisconnectedListModel : public KeyedListModel {
  Q_OBJECT

 public:
  enum Role {
    SidRole = Qt::UserRole + 1,
    NameRole,    // the display name, else "未知用户"
    AvatarRole,  // the ChatAvatar sources
    StatusRole,  // "已断联", "已申请" or "已过期"
    NoteRole,    // the phone's second line
  };

  using KeyedListModel::KeyedListModel;

  void setRows(const models::SubAccount& account, models::Time now);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  QList<DisconnectedRow> rows_;
};

}  // namespace velaro::app
