#pragma once

#include <QList>
#include <QString>

#include "ui/keyed_list_model.h"

// The tiles of a group call page: the own one first, then one per seat in
// the call's order, each with the name under it and whether its video
// shows. Keyed, so that a tile keeps its video output while others come
// and go.
namespace velaro::app::calls {

struct GroupCallTile {
  QString key;  // "own", else the seat's pid
  QString sid;  // the seat's SID, its pid while unknown
  QString name;
  bool mirror = false;
  bool showsVideo = false;
  bool operator==(const GroupCallTile&) const = default;
};

inline const QString kOwnTileKey = QStringLiteral("own");

class GroupCallTileListModel : public KeyedListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

 public:
  enum Role { KeyRole = Qt::UserRole + 1, SidRole, NameRole, MirrorRole, ShowsVideoRole };
  using KeyedListModel::KeyedListModel;

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  const QList<GroupCallTile>& rows() const { return rows_; }
  void setRows(QList<GroupCallTile> rows);

 signals:
  void countChanged();

 private:
  QList<GroupCallTile> rows_;
};

}  // namespace velaro::app::calls
