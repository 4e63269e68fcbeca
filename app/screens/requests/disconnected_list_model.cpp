/*
 * Lists an account's disconnected friends with their status and a note. The owner pushes data in
 * through setRows, and the view reads it back by role; nothing here subscribes to the state, so
 * rows stay as they are until the next call.
 */
#include "screens/requests/disconnected_list_model.h"

#include "chat/avatar_map.h"
#include "l10n/localisation.h"
#include "screens/requests/disconnected_status.h"

namespace velaro::app {

void DisconnectedListModel::setRows(const models::SubAccount& account, models::Time now) {
  const QString unknown = t(QStringLiteral("未知用户"));
  QList<DisconnectedRow> next;
  // Rows follow the order in which the account returns the friends. The sid serves as the row key
  // and is also what the view gets as "sid".
  for (const auto& contact : account.disconnectedFriends()) {
    // An empty reapply note is replaced by the translated prompt to apply again, so the note comes
    // from one of the two.
    next.append({.key = contact->sid,
                 .name = contact->displayName(unknown),
                 .avatar = chat::friendAvatar(*contact),
                 .status = disconnectedStatus(account, *contact, now),
                 .note = contact->reapplyNote.isEmpty() ? t(QStringLiteral("点击重新申请")) : contact->reapplyNote});
  }
  applyRows(rows_, std::move(next));
}

int DisconnectedListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant DisconnectedListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const DisconnectedRow& row = rows_[index.row()];
  switch (role) {
    case SidRole: return row.key;
    case NameRole: return row.name;
    case AvatarRole: return avatarMap(row.avatar);
    case StatusRole: return row.status;
    case NoteRole: return row.note;
    default: return {};
  }
}

QHash<int, QByteArray> DisconnectedListModel::roleNames() const {
  return {{SidRole, "sid"}, {NameRole, "name"}, {AvatarRole, "avatar"}, {StatusRole, "status"}, {NoteRole, "note"}};
}

}  // namespace velaro::app

#include "moc_disconnected_list_model.cpp"
