/*
 * Serves the rows of a backup list to QML, one role for each field of BackupRow. data() answers by
 * role number and roleNames() gives QML the matching names, so a new field needs the enum and both
 * methods.
 */
#include "screens/backup/backup_row_list_model.h"

namespace velaro::app {

int BackupRowListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a row, and the rows of a flat list have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant BackupRowListModel::data(const QModelIndex& index, int role) const {
  // An index past the end gets an invalid QVariant instead of an out-of-range read.
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const BackupRow& row = rows_[index.row()];
  switch (role) {
    case KeyRole: return row.key;
    case KindRole: return row.kind;
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case AvatarRole: return row.avatar;
    case ChosenRole: return row.chosen;
    case BackupIdRole: return row.backupId;
    case PeerRole: return row.peer;
    default: return {};
  }
}

QHash<int, QByteArray> BackupRowListModel::roleNames() const {
  return {{KeyRole, "rowKey"},       {KindRole, "kind"},         {TitleRole, "title"},
          {SubtitleRole, "subtitle"}, {AvatarRole, "avatar"},     {ChosenRole, "chosen"},
          {BackupIdRole, "backupId"}, {PeerRole, "peer"}};
}

}  // namespace velaro::app

#include "moc_backup_row_list_model.cpp"
