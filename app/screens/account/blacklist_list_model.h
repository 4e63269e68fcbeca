#pragma once

#include <QObject>
#include <QString>

#include "chat/avatars.h"
#include "screens/account/account_pages.h"
#include "state/state_subscription.h"
#include "ui/keyed_list_model.h"

namespace velaro::app {

struct BlockedRow {
  QString key;  // the blocked SID
  QString name;
  chat::AvatarFace avatar;
  bool operator==(const BlockedRow&) const = default;
};

// The SIDs one sub-account has blocked, in the order they were blocked,
// keyed by SID; "移除" takes one off the list. Owned by its QML page.
class BlacklistListModel : public KeyedListModel {
  Q_OBJECT
  Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)

 public:
  enum Role {
    SidRole = Qt::UserRole + 1,
    NameRole,    // the friend's display name, else the name kept when blocked
    AvatarRole,  // the ChatAvatar sources
  };

  BlacklistListModel(AccountPageServices services, AccountPtr account, QObject* parent = nullptr);

  bool empty() const { return rows_.isEmpty(); }
  Q_INVOKABLE void remove(const QString& sid);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void emptyChanged();

 private:
  void refresh();

  AppState& state_;
  UiHost& ui_;
  AccountPtr account_;
  QList<BlockedRow> rows_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app
