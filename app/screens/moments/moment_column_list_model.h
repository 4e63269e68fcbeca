#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include "models/accounts.h"
#include "ui/keyed_list_model.h"

// The rows of the desktop moments column, keyed by author and id, so that a
// like or a new moment changes one row and the list keeps its place.
namespace velaro::app {

struct MomentColumnRow {
  QString key;      // author, "/", id
  QVariantMap row;  // as momentRow gives it
  bool operator==(const MomentColumnRow&) const = default;
};

class MomentColumnListModel : public KeyedListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,  // author, "/", id
    RowRole,                     // the summary MomentRow draws
  };
  Q_ENUM(Role)

  using KeyedListModel::KeyedListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const QList<MomentColumnRow>& rows() const { return rows_; }
  int count() const { return static_cast<int>(rows_.size()); }
  // The account's timeline as it stands now.
  void show(const models::SubAccount& account, models::Time now);

 signals:
  void countChanged();

 private:
  QList<MomentColumnRow> rows_;
};

}  // namespace velaro::app
