/*
 * Serves the picker's rows to the view by role name. The rows are replaced through show, and these
 * methods only read what it stored.
 */
#include "screens/pickers/pick_row_list_model.h"

#include "chat/avatar_map.h"

namespace velaro::app {

int PickRowListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat, so a valid parent, meaning a row, has no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant PickRowListModel::data(const QModelIndex& index, int role) const {
  // A valid index has no negative row, so only the upper end is tested.
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const Row& row = rows_[index.row()];
  switch (role) {
    case IdRole: return row.key;
    case LabelRole: return row.label;
    case AvatarRole: return avatarMap(row.avatar);
    case NoteRole: return row.note;
    case ChosenRole: return row.chosen;
    case EnabledRole: return row.enabled;
    default: return {};
  }
}

QHash<int, QByteArray> PickRowListModel::roleNames() const {
  return {{IdRole, "itemId"},   {LabelRole, "label"},     {AvatarRole, "avatar"},
          {NoteRole, "note"},   {ChosenRole, "chosen"},   {EnabledRole, "pickable"}};
}

}  // namespace velaro::app

#include "moc_pick_row_list_model.cpp"
