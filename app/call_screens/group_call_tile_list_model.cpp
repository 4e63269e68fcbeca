/*
 * Hands the tiles of a call page to the view role by role and takes each new list whole through
 * setRows, where the keyed base's applyRows carries the change into the held rows.
 */
#include "call_screens/group_call_tile_list_model.h"

namespace velaro::app::calls {

QVariant GroupCallTileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const GroupCallTile& tile = rows_[index.row()];
  switch (role) {
    case KeyRole: return tile.key;
    case SidRole: return tile.sid;
    case NameRole: return tile.name;
    case MirrorRole: return tile.mirror;
    case ShowsVideoRole: return tile.showsVideo;
    default: return {};
  }
}

QHash<int, QByteArray> GroupCallTileListModel::roleNames() const {
  return {{KeyRole, "key"}, {SidRole, "sid"}, {NameRole, "name"}, {MirrorRole, "mirror"},
          {ShowsVideoRole, "showsVideo"}};
}

void GroupCallTileListModel::setRows(QList<GroupCallTile> rows) {
  // Read before applyRows alters rows_: replacing one tile by another leaves the count equal and
  // emits no countChanged.
  const qsizetype before = rows_.size();
  applyRows(rows_, std::move(rows));
  if (rows_.size() != before) emit countChanged();
}

}  // namespace velaro::app::calls

#include "moc_group_call_tile_list_model.cpp"
