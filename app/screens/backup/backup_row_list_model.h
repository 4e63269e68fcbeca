#pragma once

#include <QList>
#include <QVariantMap>

#include "ui/keyed_list_model.h"

namespace velaro::app {

// One row of a backup page's list: an account a backup can go to, a chat
// it can take, or on the records page a backup's heading or one of its
// chats.
struct BackupRow {
  QString key;
  QString kind;  // "target", "chat", "backup" or "thread"
  QString title;
  QString subtitle;  // empty for none
  QVariantMap avatar;
  bool chosen = false;
  QString backupId;  // records only
  QString peer;      // a backed-up chat's peer
  bool operator==(const BackupRow&) const = default;
};

// The rows of one list of the backup pages. Keyed: a change of the state or
// of a choice changes single rows, never resets.
class BackupRowListModel : public KeyedListModel {
  Q_OBJECT
 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,  // the account's uid, the chat's store key, "backup-" + id, or id + "/" + peer
    KindRole,                    // "target", "chat", "backup" or "thread"
    TitleRole,
    SubtitleRole,  // a target's note, "{p0} 条" of a chat; empty for none
    AvatarRole,    // seed, label, picked, picture
    ChosenRole,    // bool: the chosen target, a chat to back up
    BackupIdRole,
    PeerRole,
  };
  Q_ENUM(Role)
  using KeyedListModel::KeyedListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void setRows(QList<BackupRow> rows) { applyRows(rows_, std::move(rows)); }
  const QList<BackupRow>& rows() const { return rows_; }

 private:
  QList<BackupRow> rows_;
};

}  // namespace velaro::app
